/*
 * Reads the computer name through GetComputerNameW and converts the UTF-16 result to UTF-8; a
 * failed name query gives empty text.
 */
#include "records/host_name.h"

#include <windows.h>

std::string HostName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &length)) {
        return std::string();
    }
    // The first call only measures; on success length counts no terminator, so the string built
    // from it holds no trailing nul.
    const int size = WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    std::string text(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(length), &text[0], size, nullptr,
                        nullptr);
    return text;
}
