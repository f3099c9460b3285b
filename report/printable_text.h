// Recorded texts as a person may be shown them, on a terminal or a page: whatever bytes a
// records file holds (a file's name from the command line need not even be UTF-8), the text
// shown is well-formed UTF-8 with no control in it, so that no record can move a terminal's
// cursor, change its title, turn a text round or break a page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text on one line: line breaks and other controls (C0, DEL and C1, which some terminals
// take as CSI and its kin; the bidirectional embeddings, overrides and isolates, which show
// text in another order than it is) as spaces, and bytes that are not UTF-8 as '?'.
std::string PrintableLine(std::string_view text);

// Each line of the text as PrintableLine makes it, the line breaks ('\n') kept.
std::string PrintableLines(std::string_view text);
