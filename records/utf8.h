// UTF-8 as Unicode's table of well-formed sequences allows it (no overlong forms, no
// surrogates, nothing beyond U+10FFFF): the one reading of it for the records' JSON and for
// the texts shown of records.
#pragma once

// A character that would be whole but for the end of the text.
constexpr int kUtf8CutShort = -1;

// The length of the well-formed character at `at` (1 to 4), its bytes read in order; 0 when
// they are not one, kUtf8CutShort when the text ends before it does. at < end.
inline int Utf8CharacterLength(const char* at, const char* end) {
    const unsigned char lead = static_cast<unsigned char>(*at);
    int length = 0;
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
    for (int i = 1; i < length; ++i) {
        if (end - at <= i) {
            return kUtf8CutShort;
        }
        const unsigned char byte = static_cast<unsigned char>(at[i]);
        if (byte < low || byte > high) {
            return 0;
        }
        low = 0x80;
        high = 0xBF;
    }
    return length;
}
