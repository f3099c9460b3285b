// What the operator saw: one line per check on standard output, in UTF-8, and the verdict.
#pragma once

#include <string>

std::string Utf8(const std::wstring& text);

class OperatorReport {
public:
    // Prints "ok" or "FAIL" with what was checked; on failure also `seen`, what was there.
    bool Check(bool passed, const std::wstring& what, const std::wstring& seen = std::wstring());
    void Note(const std::wstring& text);
    bool Passed() const { return failures_ == 0; }
    int Failures() const { return failures_; }

private:
    int failures_ = 0;
};
