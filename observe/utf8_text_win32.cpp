// Windows-1251 and the ANSI code page to UTF-8 through UTF-16.
#include "observe/utf8_text.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace {

std::string CodePageToUtf8(UINT codePage, const char* text) {
    const int length = static_cast<int>(std::strlen(text));
    if (length == 0) {
        return std::string();
    }
    // A vector rather than a std::wstring: the 32-bit programs need no wide strings' code.
    std::vector<wchar_t> wide(static_cast<size_t>(length));
    const int wideLength = MultiByteToWideChar(codePage, 0, text, length, wide.data(), length);
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, &out[0], size, nullptr, nullptr);
    return out;
}

}  // namespace

std::string ToUtf8(const char* cp1251) {
    return CodePageToUtf8(1251, cp1251);
}

std::string NativeToUtf8(const char* text) {
    return CodePageToUtf8(CP_ACP, text);
}
