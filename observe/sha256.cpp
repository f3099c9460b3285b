/*
 * Hex rendering used by both platform digests: each byte becomes two lower-case digits, high
 * nibble first.
 */
#include "observe/sha256.h"

namespace {
constexpr char kDigits[] = "0123456789abcdef";
}

std::string HexDigits(const uint8_t* bytes, size_t count) {
    std::string text;
    text.reserve(2 * count);
    for (size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}
