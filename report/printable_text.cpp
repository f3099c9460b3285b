#include "report/printable_text.h"

#include <algorithm>

size_t Utf8Length(std::string_view text, size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        const unsigned char byte = at + i < text.size() ? text[at + i] : 0;
        if (byte < low || byte > high) {
            return 0;
        }
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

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
        const size_t length = Utf8Length(text, at);
        const unsigned char lead = static_cast<unsigned char>(text[at]);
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
