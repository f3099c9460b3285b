/*
 * Parses command-line text for the board simulator without exceptions: ParseUnsignedArg wraps
 * strtoull and adds checks it lacks, DecodeEscapes copies text byte by byte and hands each
 * backslash to DecodeOneEscape, and DescribeBytes formats bytes for reports. DecodeOneEscape
 * advances the caller's position past the last character of the escape it reads, so
 * DecodeEscapes's loop increment moves on to the character after it. On failure, each reader
 * returns false and fills the error text; the output bytes may already hold a partial result.
 */
#include "tools/boardsim/arg_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

bool ParseUnsignedArg(const std::string& text, uint64_t max, uint64_t& value, std::string& error) {
    // These are rejected explicitly because strtoull would skip leading spaces and accept a sign,
    // turning "-1" into the largest value.
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') {
        error = "not a number: '" + text + "'";
        return false;
    }
    errno = 0;
    char* end = nullptr;
    // Base 0 also reads a leading 0 as octal, so "010" gives 8.
    unsigned long long parsed = std::strtoull(text.c_str(), &end, 0);
    // errno reports an overflow of unsigned long long; end still at the start means no digits were
    // read; any character left over after the number makes the text invalid.
    if (errno != 0 || end == text.c_str() || *end != '\0') {
        error = "not a number: '" + text + "'";
        return false;
    }
    if (parsed > max) {
        error = "number out of range: '" + text + "' (at most " + std::to_string(max) + ")";
        return false;
    }
    value = parsed;
    return true;
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool IsOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// The byte of a one-letter escape such as \n, or -1 when the letter makes none.
int SimpleEscape(char letter) {
    switch (letter) {
        case 'a':
            return '\a';
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'v':
            return '\v';
        case '\\':
            return '\\';
        case '\'':
            return '\'';
        case '"':
            return '"';
        case '?':
            return '?';
        default:
            return -1;
    }
}

// Decodes the escape whose backslash is at text[pos]; pos ends on its last character.
bool DecodeOneEscape(const std::string& text, size_t& pos, std::string& bytes, std::string& error) {
    if (pos + 1 >= text.size()) {
        error = "a backslash ends the text";
        return false;
    }
    char letter = text[++pos];
    int simple = SimpleEscape(letter);
    if (simple >= 0) {
        bytes.push_back(static_cast<char>(simple));
        return true;
    }
    if (letter == 'x') {
        int value = 0;
        int digits = 0;
        // At most two hex digits are read, so "\x41B" decodes to the byte 0x41 followed by a plain
        // 'B'.
        while (digits < 2 && pos + 1 < text.size() && HexDigit(text[pos + 1]) >= 0) {
            value = value * 16 + HexDigit(text[++pos]);
            ++digits;
        }
        if (digits == 0) {
            error = "\\x without hexadecimal digits";
            return false;
        }
        bytes.push_back(static_cast<char>(value));
        return true;
    }
    if (IsOctalDigit(letter)) {
        int value = letter - '0';
        // Up to three octal digits are read; "\400" comes to 256 and is rejected below, while "\0"
        // yields a zero byte.
        for (int digits = 1; digits < 3 && pos + 1 < text.size() && IsOctalDigit(text[pos + 1]);
             ++digits) {
            value = value * 8 + (text[++pos] - '0');
        }
        if (value > 0xFF) {
            error = "octal escape above \\377";
            return false;
        }
        bytes.push_back(static_cast<char>(value));
        return true;
    }
    error = std::string("unknown escape \\") + letter;
    return false;
}

}  // namespace

bool DecodeEscapes(const std::string& text, std::string& bytes, std::string& error) {
    bytes.clear();
    for (size_t pos = 0; pos < text.size(); ++pos) {
        if (text[pos] != '\\') {
            bytes.push_back(text[pos]);
        } else if (!DecodeOneEscape(text, pos, bytes, error)) {
            return false;
        }
    }
    return true;
}

std::string DescribeBytes(const uint8_t* bytes, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        char item[16];
        // Only bytes 0x20 through 0x7E print as themselves; for example, a carriage return prints
        // as 0x0D.
        if (bytes[i] >= 0x20 && bytes[i] < 0x7F) {
            std::snprintf(item, sizeof item, "'%c'", bytes[i]);
        } else {
            std::snprintf(item, sizeof item, "0x%02X", bytes[i]);
        }
        if (!text.empty()) {
            text += ' ';
        }
        text += item;
    }
    return text;
}
