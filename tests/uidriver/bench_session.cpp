#include "tests/uidriver/bench_session.h"

#include <commctrl.h>

#include "tests/uidriver/app_windows.h"

namespace {

const wchar_t kBenchCaption[] = L"Стенд: восстановление загрузчика";
const wchar_t kLogCaptionStart[] = L"Журнал: слот ";
const wchar_t kKeyPrompt[] = L"Отпустите клавишу POWER и SA2";
const wchar_t kWaiting[] = L"Ждёт плату";
const wchar_t kNoAdapter[] = L"Нет адаптера";
const wchar_t kPassed[] = L"PASS";
const wchar_t kTimedOut[] = L"FAIL: Timeout error";
const wchar_t kWrongByte[] = L"FAIL: Error BootID receive = '?'";

// The bench window's controls, as its resource numbers give them.
constexpr int kTotals = 1000;
constexpr int kRowFirst = 1100;
constexpr int kPartsPerRow = 10;
constexpr int kKeyPart = 0;
constexpr int kPortPart = 1;
constexpr int kStatePart = 3;
constexpr int kBarPart = 4;
constexpr int kAnswerPart = 6;
constexpr int kLogPart = 7;
constexpr int kLogList = 1500;

constexpr DWORD kWindowOpenMs = 120000;
constexpr DWORD kBoardStepMs = 120000;
constexpr DWORD kUiReactionMs = 15000;

bool StartsWith(const std::wstring& text, const std::wstring& start) {
    return text.compare(0, start.size(), start) == 0;
}

std::wstring Slot(int slot) {
    return L"row " + std::to_wstring(slot);
}

}  // namespace

BenchSession::BenchSession(const BenchDriverOptions& options, OperatorReport& report)
    : options_(options), report_(report), points_(options.snapshot_dir) {}

HWND BenchSession::Control(int slot, int part) const {
    return GetDlgItem(main_, kRowFirst + kPartsPerRow * (slot - 1) + part);
}

bool BenchSession::Open(const std::vector<std::wstring>& extra) {
    std::vector<std::wstring> arguments = {L"/ports", options_.ports, L"/records",
                                           options_.records};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    if (!report_.Check(app_.Start(options_.app_path, arguments), L"the bench starts",
                       options_.app_path)) {
        return false;
    }
    const DWORD id = app_.Id();
    const bool found = WaitFor(
        [this, id] {
            main_ = FindDialog(id, kBenchCaption);
            return main_ != nullptr || !app_.Running();
        },
        kWindowOpenMs);
    return report_.Check(found && main_ != nullptr,
                         std::wstring(L"the bench window \"") + kBenchCaption + L"\" opens");
}

bool BenchSession::ReadRow(int slot, BenchRow* row) {
    BarState bar;
    if (!ReadText(Control(slot, kKeyPart), &row->key) ||
        !ReadText(Control(slot, kPortPart), &row->port) ||
        !ReadText(Control(slot, kStatePart), &row->state) ||
        !ReadBar(Control(slot, kBarPart), &bar)) {
        return false;
    }
    row->bar = bar.position;
    row->asking = IsWindowVisible(Control(slot, kAnswerPart)) != FALSE;
    return true;
}

bool BenchSession::ReadTotals(std::wstring* totals) {
    return ReadText(GetDlgItem(main_, kTotals), totals);
}

bool BenchSession::AwaitRow(int slot, const std::wstring& state, DWORD timeout_ms,
                            const std::wstring& what) {
    BenchRow row;
    const bool reached =
        WaitFor([&] { return ReadRow(slot, &row) && StartsWith(row.state, state); }, timeout_ms);
    return report_.Check(reached, Slot(slot) + L": " + what + L" (\"" + state + L"\")", row.state);
}

bool BenchSession::AwaitAsking(const std::vector<int>& slots) {
    bool all = false;
    std::wstring seen;
    WaitFor(
        [&] {
            all = true;
            seen.clear();
            for (int slot : slots) {
                BenchRow row;
                const bool asking = ReadRow(slot, &row) && row.asking && row.state == kKeyPrompt;
                all = all && asking;
                seen += Slot(slot) + L": " + row.state + L"; ";
            }
            return all;
        },
        kBoardStepMs);
    return report_.Check(all, L"rows 1, 2 and 3 ask to release the keys, each with its button",
                         seen);
}

// Keys go to the window's thread as the keyboard sends them, by their place on it.
void BenchSession::PressKey(WPARAM key) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    HWND target = main_;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &info) &&
        info.hwndFocus != nullptr) {
        target = info.hwndFocus;
    }
    const UINT scan_code = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    PostMessageW(target, WM_KEYDOWN, key, 1 | (scan_code << 16));
    PostMessageW(target, WM_KEYUP, key, 1 | (scan_code << 16) | 0xC0000000u);
}

bool BenchSession::AnswerByKey(int slot) {
    report_.Note(L"-- key " + std::to_wstring(slot) + L" answers " + Slot(slot));
    PressKey(static_cast<WPARAM>('0' + slot));
    BenchRow row;
    return report_.Check(WaitFor([&] { return ReadRow(slot, &row) && !row.asking; }, kUiReactionMs),
                         Slot(slot) + L": its key answers it", row.state);
}

bool BenchSession::AnswerByButton(int slot) {
    report_.Note(L"-- the button of " + Slot(slot));
    Press(Control(slot, kAnswerPart));
    BenchRow row;
    return report_.Check(WaitFor([&] { return ReadRow(slot, &row) && !row.asking; }, kUiReactionMs),
                         Slot(slot) + L": its button answers it", row.state);
}

bool BenchSession::AnswerByEnter(int slot) {
    report_.Note(L"-- Enter, with only " + Slot(slot) + L" asking");
    PressKey(VK_RETURN);
    BenchRow row;
    return report_.Check(WaitFor([&] { return ReadRow(slot, &row) && !row.asking; }, kUiReactionMs),
                         Slot(slot) + L": Enter answers the one row that asks", row.state);
}

// The row's log opens from its button, ends as the run's log ends, and Escape closes it.
bool BenchSession::CheckLog(int slot, const std::wstring& last_line) {
    report_.Note(L"-- the log of " + Slot(slot));
    Press(Control(slot, kLogPart));
    HWND log = nullptr;
    const DWORD id = app_.Id();
    WaitFor(
        [&] {
            log = FindOtherDialog(id, main_);
            return log != nullptr;
        },
        kUiReactionMs);
    if (!report_.Check(log != nullptr, Slot(slot) + L": its log opens")) {
        return false;
    }
    std::wstring caption;
    ReadText(log, &caption);
    report_.Check(StartsWith(caption, kLogCaptionStart + std::to_wstring(slot)),
                  Slot(slot) + L": the log names its slot", caption);
    std::vector<std::wstring> lines;
    const bool read = ReadListBox(GetDlgItem(log, kLogList), &lines);
    report_.Check(read && lines.size() >= 2 && lines[lines.size() - 2] == last_line &&
                      lines.back() == L"Закрыли порт",
                  Slot(slot) + L": the log ends with \"" + last_line + L"\", then the port closed",
                  lines.empty() ? std::wstring() : lines[lines.size() > 1 ? lines.size() - 2 : 0]);
    points_.Take(L"bench-log");
    PressEscape(log);
    return report_.Check(WaitFor([log] { return IsWindow(log) == FALSE; }, kUiReactionMs),
                         Slot(slot) + L": Escape closes its log");
}

bool BenchSession::PlayFourBoards() {
    for (int slot = 1; slot <= 4; ++slot) {
        BenchRow row;
        if (!report_.Check(ReadRow(slot, &row), Slot(slot) + L" can be read")) {
            return false;
        }
        report_.Check(
            row.key == std::to_wstring(slot) && row.port == L"COM2" + std::to_wstring(slot),
            Slot(slot) + L": key " + std::to_wstring(slot) + L" and port COM2" +
                std::to_wstring(slot),
            row.key + L" " + row.port);
    }
    // The fourth adapter waits quietly, is pulled out and comes back with its board.
    if (!AwaitRow(4, kWaiting, kBoardStepMs, L"waits for a board") || !points_.Take(L"pull-4") ||
        !AwaitRow(4, kNoAdapter, kBoardStepMs, L"says its adapter is pulled out") ||
        !points_.Take(L"plug-4")) {
        return false;
    }
    if (!AwaitAsking({1, 2, 3})) {
        return false;
    }
    points_.Take(L"bench-asking");
    if (!AnswerByKey(1) || !AnswerByButton(2) || !AnswerByEnter(3)) {
        return false;
    }
    points_.Take(L"bench-running");
    const bool ended = AwaitRow(1, kPassed, kBoardStepMs, L"repaired") &
                       AwaitRow(2, kPassed, kBoardStepMs, L"repaired") &
                       AwaitRow(3, kTimedOut, kBoardStepMs, L"failed, the board silent") &
                       AwaitRow(4, kWrongByte, kBoardStepMs, L"failed, a wrong byte");
    if (!ended) {
        return false;
    }
    std::wstring totals;
    std::wstring expected = L"Исправлено: 2 · Ошибок: 2 · ";
    report_.Check(ReadTotals(&totals) && StartsWith(totals, expected),
                  L"the totals read 2 repaired and 2 failed", totals);
    BenchRow row;
    report_.Check(ReadRow(1, &row) && row.bar == 1000, L"row 1: the bar is full",
                  std::to_wstring(row.bar));
    points_.Take(L"bench-end");
    return CheckLog(3, L"Timeout error");
}

// The next board comes on its own as soon as the last has gone: the totals tell when this
// one has ended, and how.
bool BenchSession::RepairInTurn(int number, bool fails) {
    failed_ += fails ? 1 : 0;
    const std::wstring expected = L"Исправлено: " + std::to_wstring(number - failed_) +
                                  L" · Ошибок: " + std::to_wstring(failed_) + L" · ";
    std::wstring totals;
    const bool counted =
        WaitFor([&] { return ReadTotals(&totals) && StartsWith(totals, expected); }, kBoardStepMs);
    return report_.Check(counted,
                         L"repair " + std::to_wstring(number) +
                             (fails ? L", a board that fails" : L"") + L": the totals count it",
                         totals);
}

bool BenchSession::EndsByItselfWithExitCode(DWORD code) {
    if (!report_.Check(app_.WaitForExit(kBoardStepMs),
                       L"the bench closes by itself once its boards have ended")) {
        return false;
    }
    return report_.Check(app_.ExitCode() == code, L"the exit code is " + std::to_wstring(code),
                         std::to_wstring(app_.ExitCode()));
}

bool BenchSession::CloseWithExitCode(DWORD code) {
    report_.Note(L"-- Escape closes the bench");
    PressEscape(main_);
    if (!report_.Check(app_.WaitForExit(kUiReactionMs), L"Escape ends the bench")) {
        return false;
    }
    return report_.Check(app_.ExitCode() == code, L"the exit code is " + std::to_wstring(code),
                         std::to_wstring(app_.ExitCode()));
}
