/*
 * Converts strings both ways through UTF-8 or the ANSI code page. Each direction shares one helper
 * that measures with the platform call and then converts into a string of exactly that size.
 */
#include "winframe/wide_text.h"

#include <windows.h>

namespace {

std::wstring Widen(UINT codePage, const std::string& text) {
    // Empty input returns at once, since the platform call fails on a zero length.
    if (text.empty()) {
        return std::wstring();
    }
    // The explicit length, not -1, means no terminator is counted. No trim is needed, and embedded
    // zeros are kept.
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, &wide[0], length);
    return wide;
}

std::string Narrow(UINT codePage, const std::wstring& text) {
    if (text.empty()) {
        return std::string();
    }
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), size, &narrow[0], length, nullptr, nullptr);
    return narrow;
}

}  // namespace

std::wstring WideFromUtf8(const std::string& text) {
    return Widen(CP_UTF8, text);
}

std::string Utf8FromWide(const std::wstring& text) {
    return Narrow(CP_UTF8, text);
}

std::wstring WideFromAnsi(const std::string& text) {
    return Widen(CP_ACP, text);
}

std::string AnsiFromWide(const std::wstring& text) {
    return Narrow(CP_ACP, text);
}
