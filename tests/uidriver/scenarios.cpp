/*
 * Drives the repair program's main window as an operator would: each scenario presses controls,
 * waits for message boxes of the program's process, and compares captions, texts, the log list,
 * the progress bars and the repair button's state through OperatorReport. OpenProgram must come
 * first, because it finds the main window (main_) that Control and every later lookup go through.
 * A board run goes StartRun, then AnswerKeyPrompt or a plain prompt close, then the outcome box,
 * then EndRun or CloseDialog. A false return means the window is in no state for the next step;
 * most checks only record a failure and let the scenario go on.
 */
#include "tests/uidriver/scenarios.h"

#include <algorithm>
#include <cstdio>

#include "tests/uidriver/app_windows.h"

namespace {

const wchar_t kMainCaption[] = L"RepairVELDLoader v1.00";
const wchar_t kBoxCaption[] = L"RepairVELDLoader";
const wchar_t kAboutCaption[] = L"О проекте FlasherOrviTerminal";
const wchar_t kAboutVersion[] = L"FlasherOrviTerminal, версия 1.0";
const wchar_t kNoPortText[] = L"ВЫБЕРИТЕ COM ПОРТ!!!";
const wchar_t kKeyPromptText[] = L"Отпустите клавишу POWER и SA2";
const wchar_t kSuccessText[] = L"Прошика ПО ОК";
const wchar_t kFailureText[] = L"Ошибка записи данных";
const wchar_t kPortClosed[] = L"Закрыли порт";
const wchar_t kTimeoutError[] = L"Timeout error";

constexpr int kRepairButton = 1000;
constexpr int kLogList = 1001;
constexpr int kStageBar = 1002;
constexpr int kChunkBar = 1003;
constexpr int kPortCombo = 1008;
constexpr int kMessageText = 0xFFFF;
constexpr WPARAM kAboutCommand = 0x0010;
constexpr int kStages = 3;

// The scan probes 255 ports before the window shows; a board answers within its own
// time-outs; a silent prompt costs the program about 5.6 s.
constexpr DWORD kWindowOpenMs = 120000;
constexpr DWORD kBoardStepMs = 60000;
constexpr DWORD kUiReactionMs = 15000;

std::wstring Number(int value) {
    return std::to_wstring(value);
}

// Compares each pair of neighbours case-insensitively in the user's locale and fails only on a
// strictly greater pair, so equal neighbours pass and a list of zero or one entry is sorted;
// digits compare as characters, so COM1, COM10, COM2 passes while COM1, COM2, COM10 fails.
bool InOrderOfTheList(const std::vector<std::wstring>& entries) {
    for (size_t i = 1; i < entries.size(); ++i) {
        if (CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, entries[i - 1].c_str(), -1,
                           entries[i].c_str(), -1) == CSTR_GREATER_THAN) {
            return false;
        }
    }
    return true;
}

// Exact, case-sensitive match against the whole entry.
bool Contains(const std::vector<std::wstring>& entries, const std::wstring& entry) {
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

}  // namespace

// The options are held by reference, so they must outlive the session; the snapshot folder comes
// from them.
OperatorSession::OperatorSession(const DriverOptions& options, OperatorReport& report)
    : options_(options), report_(report), snapshots_(options.snapshot_dir) {}

bool OperatorSession::ProgramRunning() {
    return report_.Check(app_.Running(), L"the program is running");
}

// Goes through Control, so it needs the main window found by OpenProgram; a failed read counts as
// a failed check.
bool OperatorSession::ReadLog(std::vector<std::wstring>* log) {
    return report_.Check(ReadListBox(Control(kLogList), log), L"the log list can be read");
}

bool OperatorSession::OpenProgram() {
    if (!report_.Check(app_.Start(options_.app_path), L"the program starts", options_.app_path)) {
        return false;
    }
    const DWORD id = app_.Id();
    // The wait also ends when the program exits, so a program that dies during its scan does not
    // cost the full two minutes; that is why the check below needs main_ as well as found.
    const bool found = WaitFor(
        [this, id] {
            main_ = FindDialog(id, kMainCaption);
            return main_ != nullptr || !app_.Running();
        },
        kWindowOpenMs);
    if (!report_.Check(found && main_ != nullptr,
                       std::wstring(L"the main window \"") + kMainCaption + L"\" opens")) {
        return false;
    }
    std::vector<std::wstring> ports;
    int selected = 0;
    std::wstring field;
    // Both the list with its selection and the combo's own field text must be read, or the
    // scenario stops here.
    if (!report_.Check(ReadComboBox(Control(kPortCombo), &ports, &selected) &&
                           ReadText(Control(kPortCombo), &field),
                       L"the port list can be read")) {
        return false;
    }
    report_.Note(L"port list:" + JoinEntries(ports));
    // Empty port names are skipped, so a run configured without a silent board does not check for
    // one.
    for (const std::wstring& port : {options_.board_port, options_.silent_port}) {
        if (!port.empty()) {
            report_.Check(Contains(ports, port), L"the port list holds " + port);
        }
    }
    report_.Check(InOrderOfTheList(ports), L"the port list is sorted");
    // CB_ERR is the combo's answer when nothing is selected; the field text is shown in the report
    // when it is not empty.
    report_.Check(selected == CB_ERR && field.empty(),
                  L"no port is selected and the port field is empty", field);
    std::vector<std::wstring> log;
    std::wstring why;
    if (ReadLog(&log)) {
        // why carries MatchScanLog's reason for a mismatch and is reported ahead of the log
        // itself.
        const bool matched = MatchScanLog(log, ports, &why);
        report_.Check(matched,
                      L"the log holds the scan: one line per port in probe order, then the count",
                      why + JoinEntries(log));
    }
    // True even when the checks above failed, because the window exists and the next scenarios can
    // still use it.
    return true;
}

bool OperatorSession::SelectPort(const std::wstring& port) {
    std::vector<std::wstring> ports;
    int selected = 0;
    if (!ReadComboBox(Control(kPortCombo), &ports, &selected)) {
        return report_.Check(false, L"the port list can be read");
    }
    const auto place = std::find(ports.begin(), ports.end(), port);
    // A port not in the list gives -1, and the && below then skips SelectComboEntry, so no bad
    // index is ever sent.
    const int index = place == ports.end() ? -1 : static_cast<int>(place - ports.begin());
    return report_.Check(index >= 0 && SelectComboEntry(Control(kPortCombo), index),
                         L"the operator selects " + port);
}

// The button turning disabled after the press is taken as the sign that the run began; a button
// already disabled stops the scenario before any press.
bool OperatorSession::StartRun(const std::wstring& what) {
    if (!ProgramRunning()) {
        return false;
    }
    report_.Note(L"-- " + what);
    HWND button = Control(kRepairButton);
    if (!report_.Check(IsWindowEnabled(button) != FALSE, L"the repair button is enabled")) {
        return false;
    }
    Press(button);
    return report_.Check(
        WaitFor([button] { return IsWindowEnabled(button) == FALSE; }, kUiReactionMs),
        L"the repair button is disabled once pressed");
}

// Finds any dialog of the process other than the main window, so a box is recognised by its owner
// process, not by caption; the wait gives up early if the program exits, and a null result is both
// reported and returned.
HWND OperatorSession::WaitForMessageBox(DWORD timeout_ms, const std::wstring& what) {
    HWND box = nullptr;
    const DWORD id = app_.Id();
    WaitFor(
        [this, id, &box] {
            box = FindOtherDialog(id, main_);
            return box != nullptr || !app_.Running();
        },
        timeout_ms);
    report_.Check(box != nullptr, what + L": a message box opens");
    return box;
}

// Polls every 250 ms instead of the driver's usual wait; unsigned GetTickCount differences stay
// right across the counter's wrap. The time reported is when the box was seen, up to one poll
// after it opened: a box opening at 3.10 s may be seen at about 3.25 s.
HWND OperatorSession::AwaitMessageBoxSlowly(DWORD timeout_ms, const std::wstring& what,
                                            DWORD* waited_ms) {
    constexpr DWORD kSlowPollMs = 250;
    const DWORD start = GetTickCount();
    HWND box = nullptr;
    while ((box = FindOtherDialog(app_.Id(), main_)) == nullptr && app_.Running() &&
           GetTickCount() - start < timeout_ms) {
        Sleep(kSlowPollMs);
    }
    *waited_ms = GetTickCount() - start;
    report_.Check(box != nullptr, what + L": a message box opens");
    return box;
}

void OperatorSession::CheckMessageBox(HWND box, const std::wstring& text) {
    wchar_t caption[256] = {};
    // A caption longer than 255 characters is cut off here and would then fail the comparison.
    GetWindowTextW(box, caption, static_cast<int>(sizeof(caption) / sizeof(caption[0])));
    report_.Check(std::wstring(caption) == kBoxCaption,
                  std::wstring(L"the box's caption is \"") + kBoxCaption + L"\"", caption);
    std::wstring shown;
    const bool read = ReadText(GetDlgItem(box, kMessageText), &shown);
    report_.Check(read && shown == text, L"the box says \"" + text + L"\"", shown);
    // Ownership by the main window together with the main window being disabled shows the box is
    // modal to it.
    report_.Check(GetWindow(box, GW_OWNER) == main_ && IsWindowEnabled(main_) == FALSE,
                  L"the box is owned by the main window, which is disabled meanwhile");
}

// Presses the first push button found and waits until the handle is no longer a window, so the box
// must really be destroyed, not only hidden.
bool OperatorSession::CloseDialog(HWND dialog, const std::wstring& what) {
    HWND ok = FindPushButton(dialog);
    if (!report_.Check(ok != nullptr, what + L": the box has a button")) {
        return false;
    }
    Press(ok);
    return report_.Check(WaitFor([dialog] { return IsWindow(dialog) == FALSE; }, kUiReactionMs),
                         what + L": the box closes on its button");
}

void OperatorSession::CheckRunLog(const std::wstring& what, const RunLogShape& shape,
                                  std::vector<std::wstring>* log) {
    std::wstring why;
    if (ReadLog(log)) {
        const bool matched = MatchRunLog(*log, shape, &why);
        report_.Check(matched, what, why + JoinEntries(*log));
    }
}

void OperatorSession::CheckBar(int id, const std::wstring& what, int upper, int lowest_position,
                               int position) {
    BarState bar;
    const bool read = ReadBar(Control(id), &bar);
    // Example: lowest 1 and position 1 are shown as "1"; lowest 0 and position 2 as "0 to 2"; the
    // check accepts any position in that inclusive range.
    const std::wstring shown = lowest_position == position
                                   ? Number(position)
                                   : Number(lowest_position) + L" to " + Number(position);
    report_.Check(read && bar.lower == 0 && bar.upper == upper && bar.position >= lowest_position &&
                      bar.position <= position,
                  what + L" shows " + shown + L" of 0.." + Number(upper),
                  Number(bar.position) + L" of " + Number(bar.lower) + L".." + Number(bar.upper));
}

// Every check runs while the prompt is still open, because closing it lets the run go on and the
// log and bars would move under the reading.
bool OperatorSession::AnswerKeyPrompt(const RunLogShape& shape, bool take_snapshot) {
    HWND prompt = WaitForMessageBox(kBoardStepMs, L"key prompt");
    if (prompt == nullptr) {
        return false;
    }
    CheckMessageBox(prompt, kKeyPromptText);
    report_.Check(IsWindowEnabled(Control(kRepairButton)) == FALSE,
                  L"the repair button stays disabled at the key prompt");
    std::vector<std::wstring> log;
    CheckRunLog(L"at the key prompt the log holds the preparation and the transcript so far", shape,
                &log);
    // The stage moves to 1 together with the prompt; the run brings the bars up to date
    // before it asks, even when the wait loop dropped that progress signal.
    CheckBar(kStageBar, L"at the key prompt the stage bar", kStages, 1, 1);
    // The snapshot is taken before the prompt closes, so the picture shows the run paused at the
    // prompt.
    if (take_snapshot) {
        report_.Check(snapshots_.Take(L"screenshot-run"), L"screenshot of the run taken");
    }
    return CloseDialog(prompt, L"key prompt");
}

// The button must stay disabled while the outcome box is up and come back only after the box
// closes; the log is then compared entry for entry with log_after.
bool OperatorSession::EndRun(HWND outcome, const std::vector<std::wstring>& log_after,
                             const std::wstring& what_after) {
    report_.Check(IsWindowEnabled(Control(kRepairButton)) == FALSE,
                  L"the repair button stays disabled while the outcome is shown");
    if (!CloseDialog(outcome, L"outcome")) {
        return false;
    }
    HWND button = Control(kRepairButton);
    if (!report_.Check(
            WaitFor([button] { return IsWindowEnabled(button) != FALSE; }, kUiReactionMs),
            L"the repair button is enabled again after the run")) {
        return false;
    }
    std::vector<std::wstring> log;
    if (ReadLog(&log)) {
        report_.Check(log == log_after, what_after, JoinEntries(log));
    }
    return true;
}

bool OperatorSession::RunWithoutPort() {
    if (!StartRun(L"repair with no port selected")) {
        return false;
    }
    // The short UI timeout suffices because no board is involved: the program answers at once.
    HWND box = WaitForMessageBox(kUiReactionMs, L"no port");
    if (box == nullptr) {
        return false;
    }
    CheckMessageBox(box, kNoPortText);
    std::vector<std::wstring> log;
    if (ReadLog(&log)) {
        // While the box is open the log must be empty; the same text appears in it only after the
        // box closes, which EndRun checks.
        report_.Check(log.empty(), L"the run cleared the log; the text is logged after the box",
                      JoinEntries(log));
    }
    return EndRun(box, {kNoPortText}, L"after the box the log holds the text");
}

bool OperatorSession::RunWithBoard() {
    if (!SelectPort(options_.board_port) || !StartRun(L"repair with the board")) {
        return false;
    }
    const std::vector<std::wstring> transcript = TranscriptLines(options_.sizes);
    // The tail is empty at the key prompt: nothing is expected after the transcript lines copied
    // so far.
    RunLogShape shape{options_.board_port,
                      options_.sizes,
                      transcript,
                      TranscriptLinesBeforePrompt(kKeyPromptAfter),
                      TranscriptLinesThroughPrompt(kKeyPromptAfter),
                      {}};
    if (!AnswerKeyPrompt(shape, true)) {
        return false;
    }
    HWND outcome = WaitForMessageBox(kBoardStepMs, L"outcome");
    if (outcome == nullptr) {
        return false;
    }
    CheckMessageBox(outcome, kSuccessText);
    // By the end every transcript line may have been copied, and the whole transcript followed by
    // the port-closed line must close the log.
    shape.max_copied = transcript.size();
    shape.tail = transcript;
    shape.tail.push_back(kPortClosed);
    std::vector<std::wstring> log;
    CheckRunLog(L"the log: preparation, transcript as copied, whole transcript, port closed", shape,
                &log);
    CheckBar(kStageBar, L"at the end the stage bar", kStages, kStages, kStages);
    // The chunk bar's upper end is the third segment size divided by 100 with integer division,
    // e.g. 12345 gives 123; its position must be back at 0.
    CheckBar(kChunkBar, L"at the end the chunk bar", options_.sizes.segment[2] / 100, 0, 0);
    return EndRun(outcome, log, L"the log is unchanged after the outcome box");
}

bool OperatorSession::RunWithSilentBoard() {
    const int silent = options_.silent_prompt;
    if (!SelectPort(options_.silent_port) ||
        !StartRun(L"repair with a board silent at prompt " + Number(silent))) {
        return false;
    }
    const std::vector<std::wstring> transcript = TranscriptLines(options_.sizes);
    // Only the lines before the silent prompt can appear, so the expected transcript is cut to
    // that count below.
    const size_t written = TranscriptLinesBeforePrompt(silent);
    RunLogShape shape{options_.silent_port,
                      options_.sizes,
                      transcript,
                      TranscriptLinesBeforePrompt(kKeyPromptAfter),
                      TranscriptLinesThroughPrompt(kKeyPromptAfter),
                      {}};
    // The key prompt is shown only when the board falls silent after it; a board silent at or
    // before that prompt fails the run before the program asks.
    if (silent > kKeyPromptAfter && !AnswerKeyPrompt(shape, false)) {
        return false;
    }
    HWND outcome = WaitForMessageBox(kBoardStepMs, L"outcome");
    if (outcome == nullptr) {
        return false;
    }
    CheckMessageBox(outcome, kFailureText);
    shape.transcript.resize(written);
    // Without the key prompt no copied lines are guaranteed, so the minimum drops to 0; otherwise
    // the minimum from the key prompt stays.
    shape.min_copied = silent > kKeyPromptAfter ? shape.min_copied : 0;
    shape.max_copied = written;
    shape.tail = shape.transcript;
    shape.tail.push_back(kTimeoutError);
    shape.tail.push_back(kPortClosed);
    std::vector<std::wstring> log;
    CheckRunLog(L"the log ends with the transcript, \"Timeout error\" and \"Закрыли порт\"", shape,
                &log);
    return EndRun(outcome, log, L"the log is unchanged after the outcome box");
}

bool OperatorSession::AboutBox() {
    if (!ProgramRunning()) {
        return false;
    }
    report_.Note(L"-- About box from the system menu");
    // The platform's low four bits of the command are set: the window must ignore them.
    PostMessageW(main_, WM_SYSCOMMAND, kAboutCommand | 0x3, 0);
    HWND about = nullptr;
    const DWORD id = app_.Id();
    // Unlike WaitForMessageBox this wait does not stop when the program exits; it runs the full
    // timeout then.
    WaitFor(
        [&about, id] {
            about = FindDialog(id, kAboutCaption);
            return about != nullptr;
        },
        kUiReactionMs);
    // The posted value is 0x0010 | 0x3, which is 0x0013, the command named in this check.
    if (!report_.Check(about != nullptr, std::wstring(L"the About box \"") + kAboutCaption +
                                             L"\" opens for command 0x0013")) {
        return false;
    }
    const std::vector<std::wstring> texts = StaticTexts(about);
    report_.Check(std::find(texts.begin(), texts.end(), kAboutVersion) != texts.end(),
                  std::wstring(L"the About box says \"") + kAboutVersion + L"\"",
                  JoinEntries(texts));
    report_.Check(IsWindowEnabled(main_) == FALSE, L"the main window is disabled meanwhile");
    report_.Check(snapshots_.Take(L"screenshot-about"), L"screenshot of the About box taken");
    if (!CloseDialog(about, L"About")) {
        return false;
    }
    // The main window must both be enabled again within the UI timeout and still be visible.
    return report_.Check(
        WaitFor([this] { return IsWindowEnabled(main_) != FALSE; }, kUiReactionMs) &&
            IsWindowVisible(main_) != FALSE,
        L"the main window is back, enabled");
}

bool OperatorSession::EscapeCloses() {
    if (!ProgramRunning()) {
        return false;
    }
    report_.Note(L"-- Escape");
    PressEscape(main_);
    return report_.Check(app_.WaitForExit(kUiReactionMs), L"Escape ends the program");
}

// Only the two boxes are checked, without log or bar readings, so the driver polls slowly and
// disturbs the timing little. The first time runs from the button turning disabled to the prompt,
// the second from the prompt's closing to the outcome box.
bool OperatorSession::TimedRepair() {
    if (!SelectPort(options_.board_port) || !StartRun(L"timed repair with the board")) {
        return false;
    }
    DWORD before_prompt_ms = 0;
    DWORD after_prompt_ms = 0;
    HWND prompt =
        AwaitMessageBoxSlowly(options_.timed_repair_limit_ms, L"key prompt", &before_prompt_ms);
    if (prompt == nullptr) {
        return false;
    }
    CheckMessageBox(prompt, kKeyPromptText);
    if (!CloseDialog(prompt, L"key prompt")) {
        return false;
    }
    HWND outcome =
        AwaitMessageBoxSlowly(options_.timed_repair_limit_ms, L"outcome", &after_prompt_ms);
    if (outcome == nullptr) {
        return false;
    }
    CheckMessageBox(outcome, kSuccessText);
    // Printed to standard output rather than reported, since these numbers are measurements, not
    // checks.
    std::printf("uidriver: timed repair: %.2f s to the key prompt, %.2f s after it\n",
                before_prompt_ms / 1000.0, after_prompt_ms / 1000.0);
    return CloseDialog(outcome, L"outcome");
}

bool OperatorSession::RepairInTurn(int number, bool fails) {
    const std::wstring what = L"repair " + Number(number);
    // Only the first repair selects the port; the later ones rely on the combo keeping that
    // selection between runs.
    if ((number == 1 && !SelectPort(options_.board_port)) ||
        !StartRun(what + (fails ? L", a board that fails" : L""))) {
        return false;
    }
    HWND prompt = WaitForMessageBox(kBoardStepMs, what + L": key prompt");
    if (prompt == nullptr) {
        return false;
    }
    CheckMessageBox(prompt, kKeyPromptText);
    if (!CloseDialog(prompt, what + L": key prompt")) {
        return false;
    }
    HWND outcome = WaitForMessageBox(kBoardStepMs, what + L": outcome");
    if (outcome == nullptr) {
        return false;
    }
    CheckMessageBox(outcome, fails ? kFailureText : kSuccessText);
    if (!CloseDialog(outcome, what + L": outcome")) {
        return false;
    }
    HWND button = Control(kRepairButton);
    if (!report_.Check(
            WaitFor([button] { return IsWindowEnabled(button) != FALSE; }, kUiReactionMs),
            what + L": the repair button is enabled again")) {
        return false;
    }
    std::vector<std::wstring> log;
    if (ReadLog(&log)) {
        // An empty log fails the check and is reported with an empty detail, so back() is never
        // called on it.
        report_.Check(!log.empty() && log.back() == kPortClosed,
                      what + L": the log ends with \"" + kPortClosed + L"\"",
                      log.empty() ? std::wstring() : log.back());
    }
    return true;
}
