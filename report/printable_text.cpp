/*
 * Makes recorded text fit to show. PrintableLine walks the text one UTF-8 character at a time,
 * using Utf8CharacterLength to tell a valid character from a bad byte. PrintableLines applies it
 * to each stretch between '\n' breaks and keeps the breaks.
 */
#include "report/printable_text.h"

#include <algorithm>

#include "records/utf8.h"

namespace {

// U+202A to U+202E and U+2066 to U+2069: the embeddings, overrides and isolates of
// bidirectional text, which turn what follows them round on a terminal or a page.
bool IsBidiControl(std::string_view text, size_t at, size_t length) {
    if (length != 3 || text[at] != '\xE2') {
        return false;
    }
    const unsigned char second = static_cast<unsigned char>(text[at + 1]);
    const unsigned char third = static_cast<unsigned char>(text[at + 2]);
    return (second == 0x80 && third >= 0xAA && third <= 0xAE) ||
           (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}

}  // namespace

std::string PrintableLine(std::string_view text) {
    std::string line;
    for (size_t at = 0; at < text.size();) {
        const int read = Utf8CharacterLength(text.data() + at, text.data() + text.size());
        // A non-positive result marks a byte that starts no valid character. It becomes '?', and
        // only that one byte is skipped, so reading resumes at the next byte.
        const size_t length = read > 0 ? static_cast<size_t>(read) : 0;
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        // The C1 controls U+0080 to U+009F are the two-byte characters with lead 0xC2 and a second
        // byte below 0xA0.
        const bool c1 =
            length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
        if (length == 0) {
            line += '?';
            ++at;
        } else if (lead < 0x20 || lead == 0x7F || c1 || IsBidiControl(text, at, length)) {
            line += ' ';
            at += length;
        } else {
            line.append(text, at, length);
            at += length;
        }
    }
    return line;
}

std::string PrintableLines(std::string_view text) {
    std::string lines;
    // '<=' lets a final empty stretch run too. A text ending in '\n' therefore keeps that break,
    // and an empty text gives an empty result.
    for (size_t from = 0; from <= text.size();) {
        const size_t to = std::min(text.find('\n', from), text.size());
        lines += PrintableLine(text.substr(from, to - from));
        if (to < text.size()) {
            lines += '\n';
        }
        from = to + 1;
    }
    return lines;
}
