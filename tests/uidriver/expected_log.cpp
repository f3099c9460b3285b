/*
 * Builds the entries a run log or a port scan log is expected to hold and compares them with the
 * entries read, one by one. A run log is its fixed preparation lines, then a leading part of the
 * transcript of between shape.min_copied and shape.max_copied lines, then shape.tail. The length
 * of that part is derived from the log's own size. Mismatches are written to why as the first
 * differing entry, or as the allowed count range.
 */
#include "tests/uidriver/expected_log.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace {

std::wstring Number(long long value) {
    wchar_t text[32];
    // 32 wide characters hold any long long in decimal, including its sign.
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%lld", value);
    return text;
}

// "m_hPort = " and the handle's value, a decimal that is not the failed open's -1.
bool IsOpenedHandleLine(const std::wstring& entry) {
    const std::wstring prefix = L"m_hPort = ";
    if (entry.compare(0, prefix.size(), prefix) != 0 || entry.size() == prefix.size()) {
        return false;
    }
    const std::wstring value = entry.substr(prefix.size());
    // An optional leading minus must be followed by at least one digit and nothing else. For
    // example, "m_hPort = -1" is rejected at the end, and "m_hPort = 0x1c" at the 'x'.
    const size_t digits_from = value[0] == L'-' ? 1 : 0;
    if (digits_from == value.size()) {
        return false;
    }
    for (size_t i = digits_from; i < value.size(); ++i) {
        if (!std::iswdigit(value[i])) {
            return false;
        }
    }
    return value != L"-1";
}

std::vector<std::wstring> PreparationLines(const std::wstring& port, const ImageSizes& sizes) {
    std::vector<std::wstring> lines = {
        L"Выбран порт '" + port + L"'",
        L"",  // the handle line, matched on its own
        L"Открыли '" + port + L"'",
        L"COM порт настроили",
    };
    // Four fixed lines and three pairs follow each other, giving ten preparation lines in all.
    for (int k = 0; k < 3; ++k) {
        lines.push_back(L" " + Number(k + 1) + L" file num = " + Number(k + 1));
        lines.push_back(L"Загрузили len = " + Number(sizes.segment[k]));
    }
    return lines;
}

// The index of the empty placeholder in PreparationLines, which is matched by pattern instead of
// by text.
constexpr size_t kHandleLine = 1;

bool SameEntries(const std::vector<std::wstring>& log, const std::vector<std::wstring>& expected,
                 std::wstring* why) {
    // The loop runs to the longer of the two lists, so a missing or extra entry fails as
    // "(nothing)". For example, a log of 5 entries against 6 expected fails at entry 5.
    for (size_t i = 0; i < std::max(log.size(), expected.size()); ++i) {
        const std::wstring seen = i < log.size() ? log[i] : L"(nothing)";
        const std::wstring wanted = i < expected.size() ? expected[i] : L"(nothing)";
        const bool same =
            i < log.size() && i < expected.size() &&
            (i == kHandleLine && wanted.empty() ? IsOpenedHandleLine(seen) : seen == wanted);
        if (!same) {
            *why = L"entry " + Number(static_cast<long long>(i)) + L": expected \"" +
                   (wanted.empty() ? L"m_hPort = <handle>" : wanted) + L"\", seen \"" + seen +
                   L"\"";
            return false;
        }
    }
    return true;
}

// Reads the first run of digits, so "\\.\COM21" gives 21. A name with no digit gives -1 and sorts
// first.
long PortNumber(const std::wstring& name) {
    const size_t digits = name.find_first_of(L"0123456789");
    return digits == std::wstring::npos ? -1 : std::wcstol(name.c_str() + digits, nullptr, 10);
}

}  // namespace

std::vector<std::wstring> TranscriptLines(const ImageSizes& sizes) {
    return {
        L"Found '5'",
        L"Sending 'A'",
        L"Found '5'",
        L"Sending 'U3'",
        L"Found 'R'",
        L"Sending start adress = 0",
        L"Sending size = " + Number(sizes.segment[0]),
        L"Sending First Loader",
        L"Found 'X'",
        L"Sending 'p'",
        L"Sending start adress = 80000004",
        L"Sending size = " + Number(sizes.segment[1]),
        L"Found 'o'",
        L"Found 't'",
        L"Found 't'",
        L"Sending 'FILL'",
        L"Sending start adress = 80000004",
        L"Sending size = " + Number(sizes.segment[2]),
        L"Found 'Z'",
        L"Found 'O'",
    };
}

size_t TranscriptLinesBeforePrompt(int prompt) {
    static const size_t kLines[kPromptCount] = {0, 2, 4, 8, 12, 13, 14, 18, 19};
    // The prompt is clamped into 1..kPromptCount. For example, prompt 3 gives kLines[2] = 4
    // transcript lines, and prompt 0 is read as 1, giving 0.
    return kLines[std::min(std::max(prompt, 1), kPromptCount) - 1];
}

size_t TranscriptLinesThroughPrompt(int prompt) {
    return TranscriptLinesBeforePrompt(prompt) + 1;
}

bool MatchRunLog(const std::vector<std::wstring>& log, const RunLogShape& shape,
                 std::wstring* why) {
    const std::vector<std::wstring> preparation = PreparationLines(shape.port, shape.sizes);
    const size_t fixed = preparation.size() + shape.tail.size();
    // Whatever lies beyond the preparation lines and the tail is taken as copied transcript. For
    // example, with 10 preparation lines, a tail of 2 and 15 entries, copied is 3.
    const size_t copied = log.size() >= fixed ? log.size() - fixed : 0;
    if (log.size() < fixed + shape.min_copied || copied > shape.max_copied) {
        *why = Number(static_cast<long long>(log.size())) + L" entries; expected " +
               Number(static_cast<long long>(fixed + shape.min_copied)) + L" to " +
               Number(static_cast<long long>(fixed + shape.max_copied));
        return false;
    }
    std::vector<std::wstring> expected = preparation;
    expected.insert(expected.end(), shape.transcript.begin(),
                    shape.transcript.begin() + static_cast<std::ptrdiff_t>(copied));
    expected.insert(expected.end(), shape.tail.begin(), shape.tail.end());
    return SameEntries(log, expected, why);
}

bool MatchScanLog(const std::vector<std::wstring>& log, const std::vector<std::wstring>& ports,
                  std::wstring* why) {
    std::vector<std::wstring> probe_order = ports;
    // Stable, so ports with the same number keep their given order. The closing count line uses
    // all of the ports given.
    std::stable_sort(
        probe_order.begin(), probe_order.end(),
        [](const std::wstring& a, const std::wstring& b) { return PortNumber(a) < PortNumber(b); });
    std::vector<std::wstring> expected;
    for (const std::wstring& port : probe_order) {
        expected.push_back(L"'" + port + L"'");
    }
    expected.push_back(L"Найдено " + Number(static_cast<long long>(ports.size())) + L" портов");
    return SameEntries(log, expected, why);
}

std::wstring JoinEntries(const std::vector<std::wstring>& entries) {
    std::wstring joined;
    for (const std::wstring& entry : entries) {
        // Each entry starts on its own indented line, so an empty list gives an empty string.
        joined += L"\n       | " + entry;
    }
    return joined;
}
