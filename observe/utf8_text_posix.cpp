// Windows-1251 to UTF-8 through iconv; the platform's own texts are UTF-8 already.
#include "observe/utf8_text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

std::string ToUtf8(const char* cp1251) {
    std::string out;
    iconv_t convert = iconv_open("UTF-8", "CP1251");
    if (convert == reinterpret_cast<iconv_t>(-1)) {
        return cp1251;
    }
    char* in = const_cast<char*>(cp1251);
    size_t inLeft = std::strlen(cp1251);
    char buffer[512];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        const size_t result = iconv(convert, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, sizeof(buffer) - outLeft);
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            // Windows-1251 leaves 0x98 unassigned: show it as a replacement mark and go on.
            out += "\xEF\xBF\xBD";
            ++in;
            --inLeft;
        }
    }
    iconv_close(convert);
    return out;
}

std::string NativeToUtf8(const char* text) {
    return text;
}
