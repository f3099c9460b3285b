/*
 * Plays scripted operator sessions against the bench program. It starts the program through
 * AppProcess, waits for its main window, then polls each slot's row of controls and the totals
 * with WaitFor. It answers prompts by key, button or Enter, opens logs and the report and save
 * dialogs, and checks exit codes. Each expectation goes to report_.Check together with what was
 * actually seen, and most methods return false as soon as a check fails, so a scenario stops
 * early. Open must come first: it sets main_, and every later lookup of a row's controls, the
 * focus and the dialogs depends on it.
 */
#include "tests/uidriver/bench_session.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>

#include "tests/uidriver/app_windows.h"

namespace {

// FindDialog matches this caption exactly, so any change to the program's title makes Open fail.
const wchar_t kBenchCaption[] = L"Стенд: восстановление загрузчика";
// Only the start of the caption is compared; CheckLog appends the slot number.
const wchar_t kLogCaptionStart[] = L"Журнал: слот ";
const wchar_t kKeyPrompt[] = L"Отпустите клавишу POWER и SA2";
const wchar_t kWaiting[] = L"Ждёт плату";
const wchar_t kNoAdapter[] = L"Нет адаптера";
const wchar_t kPassed[] = L"PASS";
const wchar_t kTimedOut[] = L"FAIL: Timeout error";
// Outcomes, like row states, are matched by prefix, so anything the program adds after these words
// is ignored.
const wchar_t kWrongByte[] = L"FAIL: Error BootID receive = '?'";
const wchar_t kNotConfigured[] = L"Стенд не настроен";
// Between what a row says to do and the outcome of its last board.
const wchar_t kSeparator[] = L" · ";
// What a row says first, before the outcome of its last board.
const wchar_t* const kInstructions[] = {L"Снимите плату", L"Ждёт плату",
                                        L"Нет адаптера",  L"Порт занят другой программой",
                                        L"Остановлен",    L"Проверка порта"};

// The bench window's controls, as its resource numbers give them.
constexpr int kTotals = 1000;
constexpr int kNotice = 1001;
// Row n's controls have ids kRowFirst + kPartsPerRow * (n - 1) + part. For example, row 3's state
// is 1100 + 20 + 3 = 1123.
constexpr int kRowFirst = 1100;
constexpr int kPartsPerRow = 10;
constexpr int kKeyPart = 0;
constexpr int kPortPart = 1;
constexpr int kStatePart = 3;
constexpr int kBarPart = 4;
constexpr int kAnswerPart = 6;
constexpr int kLogPart = 7;
constexpr int kLogList = 1500;
constexpr int kLogWords = 1501;
constexpr int kGiveUpButton = 1402;
constexpr int kReportPageButton = 1014;
constexpr int kMessageBoxText = 0xFFFF;
constexpr int kSaveReportButton = 1012;
// The common file dialog's file name and its filters.
constexpr int kFileNameEdit = 0x480;
constexpr int kFileTypeCombo = 0x470;
constexpr int kFileNameCombo = 0x47c;

// Opening gets up to two minutes for the window and again for its rows, and each board step gets
// the same. Reactions to a click or a key get 15 s.
constexpr DWORD kWindowOpenMs = 120000;
constexpr DWORD kBoardStepMs = 120000;
constexpr DWORD kUiReactionMs = 15000;
// Long enough for a dialog to open after a key, on a busy machine.
constexpr DWORD kNothingOpensMs = 1500;

// A start longer than `text` compares unequal, and an empty start matches any text.
bool StartsWith(const std::wstring& text, const std::wstring& start) {
    return text.compare(0, start.size(), start) == 0;
}

std::wstring Slot(int slot) {
    return L"row " + std::to_wstring(slot);
}

// {1, 2, 3} gives "rows 1, 2 and 3" and {4} gives "row 4". An empty list gives "rows " with no
// numbers.
std::wstring Rows(const std::vector<int>& slots) {
    std::wstring text = slots.size() == 1 ? L"row " : L"rows ";
    for (size_t i = 0; i < slots.size(); ++i) {
        text += (i == 0                  ? L""
                 : i + 1 == slots.size() ? L" and "
                                         : L", ") +
                std::to_wstring(slots[i]);
    }
    return text;
}

// The lines of a records file whole so far.
int RecordLines(const std::wstring& path) {
    // Counts newline bytes, so a last line not yet ended by '\n' is not counted, and a missing
    // file counts as 0. Sharing write access lets the file be read while the program still holds
    // it open for writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    int lines = 0;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        for (DWORD i = 0; i < read; ++i) {
            lines += buffer[i] == '\n' ? 1 : 0;
        }
    }
    CloseHandle(file);
    return lines;
}

// The whole of a file, or empty.
std::string FileBytes(const std::wstring& path) {
    // Opened with the same sharing as RecordLines, so the file can be read while the program still
    // has it open.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::string();
    }
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    CloseHandle(file);
    return bytes;
}

// The pages of the bench's records file in the temporary folder: folder and the first found.
std::wstring FindPage(const std::wstring& pattern, const std::wstring& folder) {
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return std::wstring();
    }
    // Only the first match's name is kept and the search handle is closed at once. The folder is
    // put in front because cFileName carries no path.
    FindClose(search);
    return folder + found.cFileName;
}

}  // namespace

BenchSession::BenchSession(const BenchDriverOptions& options, OperatorReport& report)
    : options_(options), report_(report), points_(options.snapshot_dir) {}

HWND BenchSession::Control(int slot, int part) const {
    // Rows count from 1, so row 1's key control is 1100 and row 2's is 1110. The result is nullptr
    // while the row has not been created yet, and Open waits on that.
    return GetDlgItem(main_, kRowFirst + kPartsPerRow * (slot - 1) + part);
}

bool BenchSession::Open(const std::vector<std::wstring>& extra, bool without_ports) {
    std::vector<std::wstring> arguments;
    // Without ports, the program gets no /ports argument. The records argument and the extras
    // always follow.
    if (!without_ports) {
        arguments = {L"/ports", options_.ports};
    }
    arguments.insert(arguments.end(), {L"/records", options_.records});
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    if (!report_.Check(app_.Start(options_.app_path, arguments), L"the bench starts",
                       options_.app_path)) {
        return false;
    }
    const DWORD id = app_.Id();
    const bool found = WaitFor(
        [this, id] {
            // main_ is set inside the poll, so after the wait it holds either the window or
            // nullptr.
            main_ = FindDialog(id, kBenchCaption);
            // The poll also stops when the program exits, so a crash at start does not cost a
            // two-minute wait.
            return main_ != nullptr || !app_.Running();
        },
        kWindowOpenMs);
    if (!report_.Check(found && main_ != nullptr,
                       std::wstring(L"the bench window \"") + kBenchCaption + L"\" opens")) {
        return false;
    }
    // The station starts on a thread of its own: its rows come once it has, a few at a time.
    const int rows =
        1 + static_cast<int>(std::count(options_.ports.begin(), options_.ports.end(), L','));
    // Without ports no rows are expected, so that wait is skipped.
    return without_ports ||
           report_.Check(
               WaitFor([this, rows] { return Control(rows, kKeyPart) != nullptr; }, kWindowOpenMs),
               L"the rows of the bench's ports appear");
}

bool BenchSession::ReadRow(int slot, BenchRow* row) {
    BarState bar;
    // Fails when any part cannot be read, including when the row's controls do not exist yet.
    if (!ReadText(Control(slot, kKeyPart), &row->key) ||
        !ReadText(Control(slot, kPortPart), &row->port) ||
        !ReadText(Control(slot, kStatePart), &row->state) ||
        !ReadBar(Control(slot, kBarPart), &bar)) {
        return false;
    }
    row->bar = bar.position;
    // The answer button's visibility is the row's asking flag, and reading it needs no message to
    // the program.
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
    // The last state read is reported whether or not the wait succeeded.
    return report_.Check(reached, Slot(slot) + L": " + what + L" (\"" + state + L"\")", row.state);
}

bool BenchSession::AwaitOutcome(int slot, const std::wstring& outcome, DWORD timeout_ms,
                                const std::wstring& what) {
    BenchRow row;
    const auto shows = [&] {
        if (!ReadRow(slot, &row)) {
            return false;
        }
        // An outcome is shown as instruction, separator, outcome. "Снимите плату · PASS" matches
        // kPassed; "PASS" alone, or with first words not in kInstructions, does not.
        const size_t separator = row.state.find(kSeparator);
        if (separator == std::wstring::npos) {
            return false;
        }
        const std::wstring first = row.state.substr(0, separator);
        bool instruction = false;
        for (const wchar_t* words : kInstructions) {
            // The first words must equal one instruction exactly; merely starting with one is not
            // enough.
            instruction = instruction || first == words;
        }
        return instruction &&
               StartsWith(row.state.substr(separator + std::wcslen(kSeparator)), outcome);
    };
    return report_.Check(
        WaitFor(shows, timeout_ms),
        Slot(slot) + L": " + what + L", said after what to do (\"… · " + outcome + L"\")",
        row.state);
}

bool BenchSession::AwaitAsking(const std::vector<int>& slots) {
    bool all = false;
    std::wstring seen;
    // The result of WaitFor is not used: `all` keeps the last round's verdict and `seen` keeps
    // that round's row states.
    WaitFor(
        [&] {
            all = true;
            seen.clear();
            for (int slot : slots) {
                BenchRow row;
                // A row counts as asking only when its button is shown and its state equals the
                // key prompt in full.
                const bool asking = ReadRow(slot, &row) && row.asking && row.state == kKeyPrompt;
                all = all && asking;
                seen += Slot(slot) + L": " + row.state + L"; ";
            }
            return all;
        },
        kBoardStepMs);
    return report_.Check(all, Rows(slots) + L" ask to release the keys, each with its button",
                         seen);
}

HWND BenchSession::FocusWindow() const {
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    // Falls back to main_ when the thread reports no focused window or the lookup fails.
    if (GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &info) &&
        info.hwndFocus != nullptr) {
        return info.hwndFocus;
    }
    return main_;
}

// Keys go to the window's thread as the keyboard sends them, by their place on it.
void BenchSession::PressKey(WPARAM key) {
    const HWND target = FocusWindow();
    const UINT scan_code = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    // Key-down and key-up are posted together, so the program handles them in order after anything
    // already in its queue. The lParam bits are laid out as in PressEscape.
    PostMessageW(target, WM_KEYDOWN, key, 1 | (scan_code << 16));
    PostMessageW(target, WM_KEYUP, key, 1 | (scan_code << 16) | 0xC0000000u);
}

bool BenchSession::NothingOpensWithin(DWORD ms) {
    HWND opened = nullptr;
    const DWORD id = app_.Id();
    WaitFor(
        [&] {
            // The poll stops at the first other dialog of the process or when the program has
            // ended.
            opened = FindOtherDialog(id, main_);
            return opened != nullptr || !app_.Running();
        },
        ms);
    if (opened != nullptr) {
        PressEscape(opened);  // so that the scenario can go on after the failure
        WaitFor([opened] { return IsWindow(opened) == FALSE; }, kUiReactionMs);
    }
    // True only if the whole time passed with no dialog opening and the program still running. A
    // dialog that did open has already been escaped by then.
    return opened == nullptr && app_.Running();
}

HWND BenchSession::AwaitDialog(const std::wstring& what) {
    HWND dialog = nullptr;
    const DWORD id = app_.Id();
    WaitFor(
        [&] {
            dialog = FindOtherDialog(id, main_);
            return dialog != nullptr || !app_.Running();
        },
        kUiReactionMs);
    // A missing dialog is reported here, so callers only need to stop when they get nullptr.
    report_.Check(dialog != nullptr, what);
    return dialog;
}

void BenchSession::CheckCentredOnWorkArea(HWND dialog, const std::wstring& what) {
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(main_, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    RECT rect = {};
    GetWindowRect(dialog, &rect);
    // Doubled centres are compared, which avoids halving. A dialog from 100 to 500 on a work area
    // from 0 to 600 gives 600 - 600 = 0. The allowance of 3 on doubled values is 1.5 pixels of
    // real offset.
    const int dx = (rect.left + rect.right) - (work.left + work.right);
    const int dy = (rect.top + rect.bottom) - (work.top + work.bottom);
    const auto text = [](const RECT& r) {
        return std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L" to " +
               std::to_wstring(r.right) + L"," + std::to_wstring(r.bottom);
    };
    report_.Check(dx >= -3 && dx <= 3 && dy >= -3 && dy <= 3,
                  what + L" open centred on the work area of the bench window's monitor (" +
                      text(work) + L")",
                  text(rect));
}

bool BenchSession::EnterOpensNothing(const std::vector<int>& asking) {
    report_.Note(L"-- Enter with the focus on row 1's «Журнал», while " + Rows(asking) + L" ask");
    const HWND log_button = Control(1, kLogPart);
    // WM_NEXTDLGCTL with lParam TRUE makes the dialog move its focus to the given control handle.
    PostMessageW(main_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(log_button), TRUE);
    report_.Check(WaitFor([&] { return FocusWindow() == log_button; }, kUiReactionMs),
                  L"row 1's «Журнал» has the focus");
    PressKey(VK_RETURN);
    // Any dialog that opens here fails the step, and NothingOpensWithin closes it again.
    const bool quiet = NothingOpensWithin(kNothingOpensMs);
    report_.Check(quiet, L"Enter opens nothing while rows ask");
    bool still = true;
    std::wstring seen;
    for (int slot : asking) {
        BenchRow row;
        still = still && ReadRow(slot, &row) && row.asking;
        seen += Slot(slot) + L": " + row.state + L"; ";
    }
    // Both must hold: the rows still asking and nothing having opened. The rows are read once
    // here, not polled.
    return report_.Check(still, Rows(asking) + L" still ask", seen) && quiet;
}

bool BenchSession::CheckTooltip(int slot) {
    report_.Note(L"-- the mouse over the state of " + Slot(slot));
    BenchRow row;
    ReadRow(slot, &row);
    RECT rect = {};
    GetWindowRect(Control(slot, kStatePart), &rect);
    // The cursor rests 12 pixels inside the state control's left edge, at mid-height. It is moved
    // to 0,0 after the check.
    SetCursorPos(rect.left + 12, (rect.top + rect.bottom) / 2);
    HWND tip = nullptr;
    std::wstring text;
    const DWORD id = app_.Id();
    const bool shown = WaitFor(
        [&] {
            // Any visible tooltip window of the process counts. Its text must equal the row state
            // read before the mouse moved.
            tip = FindVisibleWindow(id, L"tooltips_class32");
            return tip != nullptr && ReadText(tip, &text) && !text.empty();
        },
        kUiReactionMs);
    report_.Check(shown && text == row.state, Slot(slot) + L": its tooltip holds its words whole",
                  text);
    points_.Take(L"bench-tooltip");
    SetCursorPos(0, 0);
    return shown;
}

bool BenchSession::AnswerByKey(int slot) {
    report_.Note(L"-- key " + std::to_wstring(slot) + L" answers " + Slot(slot));
    // Row n is answered by digit key n; '0' + 1 is the virtual key of the digit 1.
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
    // Enter goes to the focused control, and with one row asking it must answer that row.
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
            // The log is taken to be the first other dialog of the process, so no other dialog may
            // be open at this point.
            log = FindOtherDialog(id, main_);
            return log != nullptr;
        },
        kUiReactionMs);
    if (!report_.Check(log != nullptr, Slot(slot) + L": its log opens")) {
        return false;
    }
    std::wstring caption;
    ReadText(log, &caption);
    // For slot 3, the caption must start with "Журнал: слот 3".
    report_.Check(StartsWith(caption, kLogCaptionStart + std::to_wstring(slot)),
                  Slot(slot) + L": the log names its slot", caption);
    BenchRow row;
    std::wstring words;
    report_.Check(
        ReadRow(slot, &row) && ReadText(GetDlgItem(log, kLogWords), &words) && words == row.state,
        Slot(slot) + L": the log shows the row's words whole", words);
    DWORD_PTR extent = 0;
    // A horizontal extent of 0 means the list cannot scroll sideways. A time-out also leaves 0 and
    // so fails the check.
    SendMessageTimeoutW(GetDlgItem(log, kLogList), LB_GETHORIZONTALEXTENT, 0, 0, SMTO_NORMAL,
                        kUiReactionMs, &extent);
    report_.Check(extent > 0, Slot(slot) + L": the log's lines can be scrolled to their ends",
                  L"horizontal extent " + std::to_wstring(extent));
    std::vector<std::wstring> lines;
    const bool read = ReadListBox(GetDlgItem(log, kLogList), &lines);
    // The second-to-last line must be the run's last line and the last line the port closing. With
    // fewer than two lines the check fails and the first line, if any, is reported.
    report_.Check(read && lines.size() >= 2 && lines[lines.size() - 2] == last_line &&
                      lines.back() == L"Закрыли порт",
                  Slot(slot) + L": the log ends with \"" + last_line + L"\", then the port closed",
                  lines.empty() ? std::wstring() : lines[lines.size() > 1 ? lines.size() - 2 : 0]);
    points_.Take(L"bench-log");
    PressEscape(log);
    // The earlier checks only report. Whether Escape closes the log alone decides the return
    // value.
    return report_.Check(WaitFor([log] { return IsWindow(log) == FALSE; }, kUiReactionMs),
                         Slot(slot) + L": Escape closes its log");
}

bool BenchSession::PlayFourBoards() {
    // Row n must have key n and port COM2n; row 3, for example, has "3" and "COM23".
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
    // Its result is not used: what it finds is reported, and the scenario still goes on to answer
    // the rows.
    EnterOpensNothing({1, 2, 3});
    if (!AnswerByKey(1) || !AnswerByButton(2) || !AnswerByEnter(3)) {
        return false;
    }
    points_.Take(L"bench-running");
    // Single & rather than && waits on every row even after one fails, so all four outcomes are
    // reported.
    const bool ended = AwaitOutcome(1, kPassed, kBoardStepMs, L"repaired") &
                       AwaitOutcome(2, kPassed, kBoardStepMs, L"repaired") &
                       AwaitOutcome(3, kTimedOut, kBoardStepMs, L"failed, the board silent") &
                       AwaitOutcome(4, kWrongByte, kBoardStepMs, L"failed, a wrong byte");
    if (!ended) {
        return false;
    }
    CheckTooltip(4);
    std::wstring totals;
    // Only the prefix is compared, so whatever follows the second separator is ignored.
    std::wstring expected = L"Исправлено: 2 · Ошибок: 2 · ";
    report_.Check(ReadTotals(&totals) && StartsWith(totals, expected),
                  L"the totals read 2 repaired and 2 failed", totals);
    BenchRow row;
    // 1000 is taken as a full bar; the bar's range is not read here.
    report_.Check(ReadRow(1, &row) && row.bar == 1000, L"row 1: the bar is full",
                  std::to_wstring(row.bar));
    points_.Take(L"bench-end");
    // The log is checked first but its result is combined last. A failing log therefore still lets
    // the report steps run, while a failing CheckReportPage skips SaveReportPage.
    const bool log = CheckLog(3, L"Timeout error");
    return CheckReportPage(4) && SaveReportPage(4) && log;
}

// «Сохранить отчёт…»: the name typed without an extension and «Страница отчёта (*.html)»
// chosen, the page is saved under the name with .html.
bool BenchSession::SaveReportPage(int runs) {
    report_.Note(L"-- «Сохранить отчёт…» as «Страница отчёта (*.html)»");
    const std::wstring folder =
        options_.records.substr(0, options_.records.find_last_of(L"\\/") + 1);
    const std::wstring saved = folder + L"saved-report.html";
    // A file left by an earlier session is removed, so only a fresh write can pass.
    DeleteFileW(saved.c_str());
    Press(GetDlgItem(main_, kSaveReportButton));
    const HWND dialog = AwaitDialog(L"«Сохранить отчёт…» opens the save dialog");
    if (dialog == nullptr) {
        return false;
    }
    std::vector<std::wstring> filters;
    int selected = CB_ERR;
    const HWND types = GetDlgItem(dialog, kFileTypeCombo);
    // Entry 1 must be the page filter. The value reported is that entry, or empty when there are
    // fewer than two entries.
    report_.Check(ReadComboBox(types, &filters, &selected) && filters.size() >= 2 &&
                      filters[1] == L"Страница отчёта (*.html)",
                  L"the save dialog offers the page beside the CSV",
                  filters.size() >= 2 ? filters[1] : std::wstring());
    // The choice as the list tells it when it closes on an entry.
    SelectComboEntry(types, 1);
    // Both notices go to the dialog carrying the combo's id and handle, as WM_COMMAND from the
    // combo itself would. Selecting the entry sends neither notice.
    for (WORD notice : {CBN_SELCHANGE, CBN_SELENDOK}) {
        SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(kFileTypeCombo, notice),
                            reinterpret_cast<LPARAM>(types), SMTO_NORMAL, kUiReactionMs, nullptr);
    }
    // The name field is an edit in older dialogs, a combo box in newer ones.
    const std::wstring typed = folder + L"saved-report";
    for (int field : {kFileNameEdit, kFileNameCombo}) {
        // Whichever name field exists gets the typed name, which has no extension.
        if (GetDlgItem(dialog, field) != nullptr) {
            SendMessageTimeoutW(GetDlgItem(dialog, field), WM_SETTEXT, 0,
                                reinterpret_cast<LPARAM>(typed.c_str()), SMTO_NORMAL, kUiReactionMs,
                                nullptr);
        }
    }
    Press(GetDlgItem(dialog, IDOK));
    std::string text;
    const bool written = WaitFor(
        [&] {
            text = FileBytes(saved);
            // The page counts as written once its closing tag is there and the save button is
            // enabled again.
            return text.find("</html>") != std::string::npos &&
                   IsWindowEnabled(GetDlgItem(main_, kSaveReportButton));
        },
        kBoardStepMs);
    const std::string count = std::to_string(runs);
    return report_.Check(
        written && text.find("id=\"report-data\"") != std::string::npos &&
            (text.find("\"runs\":" + count) != std::string::npos ||
             text.find("\"runs\": " + count) != std::string::npos),
        L"the page of the " + std::to_wstring(runs) + L" runs is saved as " + saved,
        std::to_wstring(text.size()) + L" bytes");
}

bool BenchSession::CheckReportPage(int runs) {
    report_.Note(L"-- «Отчёт…»");
    // The records file must hold every run, one line each, before the page is asked for. The check
    // only reports, and the step goes on either way.
    report_.Check(WaitFor([&] { return RecordLines(options_.records) >= runs; }, kBoardStepMs),
                  L"the records file holds " + std::to_wstring(runs) + L" runs");
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring folder = temp;
    std::wstring name = options_.records.substr(options_.records.find_last_of(L"\\/") + 1);
    // Strips the extension: "runs.csv" gives "runs", and a name with no dot stays whole.
    name = name.substr(0, name.find_last_of(L'.'));
    const std::wstring pattern = folder + L"RepairVELDBench-" + name + L"-*.html";
    // Earlier pages matching the pattern are deleted one at a time. The loop stops when none is
    // left or one cannot be deleted.
    for (std::wstring old = FindPage(pattern, folder); !old.empty() && DeleteFileW(old.c_str());
         old = FindPage(pattern, folder)) {
    }
    Press(GetDlgItem(main_, kReportPageButton));
    std::wstring page;
    const bool written = WaitFor(
        [&] {
            page = FindPage(pattern, folder);
            // The button being enabled again is taken as the writing having ended.
            return !page.empty() && IsWindowEnabled(GetDlgItem(main_, kReportPageButton));
        },
        kBoardStepMs);
    if (!report_.Check(written, L"«Отчёт…» writes the page " + pattern)) {
        return false;
    }
    HWND box = nullptr;
    const DWORD id = app_.Id();
    // A short wait for a message box. If one appears, its text is kept for the report and Escape
    // closes it so the session can go on.
    WaitFor(
        [&] {
            box = FindOtherDialog(id, main_);
            return box != nullptr;
        },
        kNothingOpensMs);
    std::wstring said;
    if (box != nullptr) {
        ReadText(GetDlgItem(box, kMessageBoxText), &said);
        PressEscape(box);
        WaitFor([box] { return IsWindow(box) == FALSE; }, kUiReactionMs);
    }
    const bool quiet = box == nullptr;
    report_.Check(quiet, L"«Отчёт…» opens no message box", said);
    const std::string text = FileBytes(page);
    const std::string count = std::to_string(runs);
    // The page must carry lang="ru", the data block and the run count.
    const bool holds = text.find("<html lang=\"ru\">") != std::string::npos &&
                       text.find("id=\"report-data\"") != std::string::npos &&
                       (text.find("\"runs\":" + count) != std::string::npos ||
                        text.find("\"runs\": " + count) != std::string::npos);
    return report_.Check(holds,
                         L"the page is the report of the " + std::to_wstring(runs) + L" runs",
                         page + L", " + std::to_wstring(text.size()) + L" bytes") &&
           quiet;
}

// The next board comes on its own as soon as the last has gone: the totals tell when this
// one has ended, and how.
bool BenchSession::RepairInTurn(int number, bool fails) {
    // failed_ counts across calls, so calls must come in order of `number`. If repairs 1 and 2
    // pass and 3 fails, repair 3 expects "Исправлено: 2 · Ошибок: 1 · ".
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
    // ExitCode is read only after the wait has shown that the process ended.
    return report_.Check(app_.ExitCode() == code, L"the exit code is " + std::to_wstring(code),
                         std::to_wstring(app_.ExitCode()));
}

bool BenchSession::EscapeAsTheLastRunEnds(DWORD code) {
    if (!AwaitRow(1, L"Основной образ", kBoardStepMs, L"sends the main image")) {
        return false;
    }
    // Suspending the window's thread keeps the Escape queued while the slot's run goes on in its
    // own thread.
    HANDLE thread =
        OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetWindowThreadProcessId(main_, nullptr));
    if (!report_.Check(thread != nullptr && SuspendThread(thread) != static_cast<DWORD>(-1),
                       L"the window's thread is held")) {
        return false;
    }
    report_.Note(L"-- Escape, waiting in the window's queue while the last run ends");
    PressEscape(main_);
    // The run's record is written as it ends; the slot's thread ends a moment later.
    const bool recorded = WaitFor([&] { return RecordLines(options_.records) >= 1; }, kBoardStepMs);
    // The window's thread is then let go to handle the queued Escape.
    Sleep(1500);
    // The thread is resumed whatever the wait gave, so the program can still exit.
    ResumeThread(thread);
    CloseHandle(thread);
    report_.Check(recorded, L"the run ended and was recorded while the window was held");
    if (!report_.Check(app_.WaitForExit(kUiReactionMs), L"the bench closes")) {
        return false;
    }
    return report_.Check(app_.ExitCode() == code, L"the exit code is " + std::to_wstring(code),
                         std::to_wstring(app_.ExitCode()));
}

bool BenchSession::GiveUpAndCloseAgain() {
    if (!AwaitRow(1, L"Основной образ", kBoardStepMs, L"sends the main image")) {
        return false;
    }
    report_.Note(L"-- Escape while the board runs: the question");
    PressEscape(main_);
    const HWND question = AwaitDialog(L"the bench asks what to do with the board in progress");
    if (question == nullptr) {
        return false;
    }
    // The second Escape waits in the window's queue behind the click: it comes while the run
    // is being given up.
    report_.Note(L"-- «Прервать и закрыть», then Escape again at once");
    Press(GetDlgItem(question, kGiveUpButton));
    const UINT scan_code = MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC);
    // Unlike PressEscape, this goes to main_ itself rather than to its focused control.
    PostMessageW(main_, WM_KEYDOWN, VK_ESCAPE, 1 | (scan_code << 16));
    PostMessageW(main_, WM_KEYUP, VK_ESCAPE, 1 | (scan_code << 16) | 0xC0000000u);
    report_.Check(WaitFor([question] { return IsWindowVisible(question) == FALSE; }, kUiReactionMs),
                  L"the question closes");
    // Any dialog that opens here fails the check and is closed, so the wait for exit can still
    // succeed.
    report_.Check(NothingOpensWithin(kNothingOpensMs),
                  L"a second Close while giving up asks nothing again");
    if (!report_.Check(app_.WaitForExit(kBoardStepMs), L"the bench closes")) {
        return false;
    }
    // The expected code is fixed at 1 here, while the other endings take it as an argument.
    return report_.Check(app_.ExitCode() == 1, L"the exit code is 1: the board was given up",
                         std::to_wstring(app_.ExitCode()));
}

bool BenchSession::CancelledSettingsEndWithTwo() {
    // Expected to open by itself soon after Open, when the program was started without slots.
    const HWND settings = AwaitDialog(L"without slots or kept settings the settings open");
    if (settings == nullptr) {
        return false;
    }
    Press(GetDlgItem(settings, IDCANCEL));
    if (!report_.Check(WaitFor([settings] { return IsWindow(settings) == FALSE; }, kUiReactionMs),
                       L"«Отмена» closes the settings")) {
        return false;
    }
    std::wstring notice;
    // The notice is only reported; the session closes the bench whatever it says.
    report_.Check(
        ReadText(GetDlgItem(main_, kNotice), &notice) && StartsWith(notice, kNotConfigured),
        std::wstring(L"the window says \"") + kNotConfigured + L"…\"", notice);
    return CloseWithExitCode(2);
}

bool BenchSession::CloseWithExitCode(DWORD code) {
    report_.Note(L"-- Escape closes the bench");
    // Escape on the main window must end the program within 15 s.
    PressEscape(main_);
    if (!report_.Check(app_.WaitForExit(kUiReactionMs), L"Escape ends the bench")) {
        return false;
    }
    return report_.Check(app_.ExitCode() == code, L"the exit code is " + std::to_wstring(code),
                         std::to_wstring(app_.ExitCode()));
}
