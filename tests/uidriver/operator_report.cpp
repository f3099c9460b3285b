/*
 * Prints each check as an "ok" or "FAIL" line in UTF-8 and counts the failures that decide Passed.
 * A failure also shows what was seen, notes are indented, and every line is flushed at once so it
 * stays in order with the driver's other output.
 */
#include "tests/uidriver/operator_report.h"

#include <windows.h>

#include <cstdio>

std::string Utf8(const std::wstring& text) {
    if (text.empty()) {
        return std::string();
    }
    // The first call, given no buffer, returns the number of bytes needed. The second fills a
    // string of exactly that size.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], length,
                        nullptr, nullptr);
    return bytes;
}

bool OperatorReport::Check(bool passed, const std::wstring& what, const std::wstring& seen) {
    if (passed) {
        std::printf("ok   %s\n", Utf8(what).c_str());
    } else {
        ++failures_;
        std::printf("FAIL %s\n", Utf8(what).c_str());
        if (!seen.empty()) {
            std::printf("     seen: %s\n", Utf8(seen).c_str());
        }
    }
    std::fflush(stdout);
    return passed;
}

void OperatorReport::Note(const std::wstring& text) {
    std::printf("     %s\n", Utf8(text).c_str());
    std::fflush(stdout);
}
