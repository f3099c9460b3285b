/*
 * Converts zero-terminated texts between code page 1251 and UTF-16 by measuring the needed length
 * first, terminator included, and then converting.
 */
#include "winframe/text_1251.h"

#include <windows.h>

std::wstring WideFrom1251(const char* text) {
    const int length = MultiByteToWideChar(kProgramCodePage, 0, text, -1, nullptr, 0);
    // The length counts the terminator, so 1 is an empty text and 0 a failed conversion.
    if (length <= 1) {
        return std::wstring();
    }
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(kProgramCodePage, 0, text, -1, &wide[0], length);
    // Drops the converted terminator.
    wide.resize(static_cast<size_t>(length) - 1);
    return wide;
}

bool CopyWideTo1251(const wchar_t* text, char* buffer, size_t size) {
    if (size == 0) {
        return false;
    }
    buffer[0] = '\0';
    const int length =
        WideCharToMultiByte(kProgramCodePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // For example, "abc" needs 4 bytes, so a size of 3 is refused.
    if (length <= 0 || static_cast<size_t>(length) > size) {
        return false;
    }
    WideCharToMultiByte(kProgramCodePage, 0, text, -1, buffer, length, nullptr, nullptr);
    return true;
}
