// Texts on the report's page: a recorded text (any bytes) as HTML text or an attribute's
// value, well-formed UTF-8 with no control and the markup's characters escaped, so that
// nothing of a record becomes markup.
#pragma once

#include <string>
#include <string_view>

std::string HtmlText(std::string_view text);
