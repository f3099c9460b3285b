// JSON as text for standard output and files: compact on one line unless an indent is
// given. Texts that are not valid UTF-8 (a device's strings, a path) are written with
// replacement marks instead of making the library throw. C1 controls (U+0080 to U+009F),
// which the library writes as they are and some terminals take as CSI and its kin, are
// written as \u0080 to \u009f.
#pragma once

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

template <typename Json>
std::string JsonText(const Json& value, int indent = -1) {
    const std::string text = value.dump(indent, ' ', false, Json::error_handler_t::replace);
    if (text.find('\xC2') == std::string::npos) {
        return text;
    }
    // The text is well-formed UTF-8 now, so C2 is always the lead of a character of two bytes.
    std::string escaped;
    escaped.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        const unsigned char next = at + 1 < text.size() ? text[at + 1] : 0;
        if (text[at] == '\xC2' && next >= 0x80 && next <= 0x9F) {
            char control[8];
            std::snprintf(control, sizeof(control), "\\u%04x", next);
            escaped += control;
            ++at;
        } else {
            escaped += text[at];
        }
    }
    return escaped;
}
