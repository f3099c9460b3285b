// The bench window's settings chosen while a board runs: the window keeps answering, the run
// goes on to its end and its record, and the new settings take over after it, sixteen rows
// whole on the screen. The dialogs open on the bench window's monitor.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "tests/uidriver/app_windows.h"
#include "tests/uidriver/bench_session.h"
#include "tests/uidriver/window_probe.h"

namespace {

// Compared with == rather than searched for, so the notice must match this text exactly, with no
// extra words around it.
const wchar_t kPending[] = L"Новая настройка вступит в силу, когда закончатся начатые платы.";
const wchar_t kPassed[] = L"PASS";
// Searched for anywhere in the row's state, so the row may add words before or after it.
const wchar_t kWrongByte[] = L"FAIL: Error BootID receive = '?'";

// The bench window's and the settings' controls, as their resource numbers give them.
constexpr int kNotice = 1001;
constexpr int kSettingsButton = 1013;
// A row's parts have consecutive control numbers, rows follow each other in steps of kPartsPerRow,
// and part 0 is the key. For example, row 16's key is 1100 + 10 × 15 = 1250, as used by the
// restart check below.
constexpr int kRowFirst = 1100;
constexpr int kPartsPerRow = 10;
constexpr int kPortList = 1301;
constexpr int kRows = 16;

// kBoardStepMs bounds a board's progress from one state to the next, and kUiReactionMs bounds the
// window's response to a key, button or dialog.
constexpr DWORD kBoardStepMs = 120000;
constexpr DWORD kUiReactionMs = 15000;

// Formats a rectangle for the report, for example "0,0 to 1920,1040".
std::wstring Rect(const RECT& rect) {
    return std::to_wstring(rect.left) + L"," + std::to_wstring(rect.top) + L" to " +
           std::to_wstring(rect.right) + L"," + std::to_wstring(rect.bottom);
}

RECT WorkAreaOf(HWND window) {
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    // MONITOR_DEFAULTTONEAREST still gives a monitor for a window lying off every screen. rcWork
    // leaves out the taskbar.
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

void PostKey(HWND target, WPARAM key) {
    const UINT scan_code = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    // The key is posted, so the driver never blocks on the bench's thread. The lParam holds a
    // repeat count of 1 and the scan code in bits 16–23; on key up, bits 30 and 31 mark the
    // previous key state and the release.
    PostMessageW(target, WM_KEYDOWN, key, 1 | (scan_code << 16));
    PostMessageW(target, WM_KEYUP, key, 1 | (scan_code << 16) | 0xC0000000u);
}

bool Ticked(HWND list, int item) {
    DWORD_PTR state = 0;
    // The state image index sits in bits 12–15, and 2 is the ticked checkbox. A timed-out query
    // counts as not ticked.
    return SendMessageTimeoutW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(item),
                               LVIS_STATEIMAGEMASK, SMTO_NORMAL, kUiReactionMs, &state) != 0 &&
           ((state & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

}  // namespace

bool BenchSession::CheckOnWorkArea(const std::wstring& what) {
    const RECT work = WorkAreaOf(main_);
    RECT window = {};
    GetWindowRect(main_, &window);
    return report_.Check(
        window.left >= work.left && window.top >= work.top && window.right <= work.right &&
            window.bottom <= work.bottom,
        what + L": the bench window is whole on the work area (" + Rect(work) + L")", Rect(window));
}

void BenchSession::MoveToBottomOfWorkArea() {
    const RECT work = WorkAreaOf(main_);
    RECT window = {};
    GetWindowRect(main_, &window);
    // Size and Z order are kept; only the top-left corner moves. For example, with a work area
    // bottom of 1040 and a 400-pixel-high window, the top goes to 640. Rows added later can
    // therefore only stay on screen if the window moves up.
    SetWindowPos(main_, nullptr, work.left, work.bottom - (window.bottom - window.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The bench's ports have the highest numbers, so they stand last in the list, after the
// ports Wine makes of the machine's own serial devices (COM1).
bool BenchSession::TickBenchPorts(HWND settings, int bench_ports) {
    const HWND list = GetDlgItem(settings, kPortList);
    DWORD_PTR listed = 0;
    // If the query times out, listed stays 0, so the count check below fails.
    SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, kUiReactionMs, &listed);
    const int count = static_cast<int>(listed);
    if (!report_.Check(
            count >= bench_ports,
            L"the settings list the " + std::to_wstring(bench_ports) + L" ports of the bench",
            std::to_wstring(count))) {
        return false;
    }
    // With 18 ports listed and 16 on the bench, first is 2, so items 0 and 1 must end unticked.
    const int first = count - bench_ports;
    report_.Note(L"-- the last " + std::to_wstring(bench_ports) + L" ports ticked with Space");
    PostKey(list, VK_HOME);
    for (int item = 0; item < count; ++item) {
        // Each decision uses the item's state as read now, before the posted keys are handled.
        // This holds because Space toggles only the focused item, and Down moves the focus in step
        // with the loop.
        if (Ticked(list, item) != (item >= first)) {
            PostKey(list, VK_SPACE);
        }
        PostKey(list, VK_DOWN);
    }
    // The keys are only posted, so this waits until the list shows the outcome, and then checks
    // every item again.
    return report_.Check(WaitFor(
                             [&] {
                                 for (int item = 0; item < count; ++item) {
                                     if (Ticked(list, item) != (item >= first)) {
                                         return false;
                                     }
                                 }
                                 return true;
                             },
                             kUiReactionMs),
                         L"the bench's ports are ticked, and only they");
}

bool BenchSession::PlaySettingsDuringARun() {
    // The first board, repaired (the row's order of words is the four boards' scenario's).
    BenchRow row;
    if (!AwaitAsking({1}) || !AnswerByKey(1) ||
        !report_.Check(
            WaitFor(
                [&] { return ReadRow(1, &row) && row.state.find(kPassed) != std::wstring::npos; },
                kBoardStepMs),
            L"row 1: repaired", row.state)) {
        return false;
    }
    // Leaving the window at the bottom of the work area tests, at the end, that growing to 16 rows
    // keeps it whole on screen.
    MoveToBottomOfWorkArea();
    report_.Note(L"-- «Настройка…» while the slot waits for its next board");
    Press(GetDlgItem(main_, kSettingsButton));
    const HWND settings = AwaitDialog(L"the settings open");
    if (settings == nullptr) {
        return false;
    }
    CheckCentredOnWorkArea(settings, L"the settings");
    points_.Take(L"bench-settings");
    // The next board arrives and asks while the settings are open.
    if (!AwaitAsking({1}) || !TickBenchPorts(settings, kRows)) {
        return false;
    }

    report_.Note(L"-- «Начать» with a board asking; the window is asked every 100 ms from now on");
    WindowProbe probe(main_);
    // Every poll also probes the window. The wait stops as soon as the window hangs, and it fails
    // if the window hung, even when done() held.
    const auto wait = [&](const std::function<bool()>& done, DWORD timeout_ms) {
        return WaitFor(
                   [&] {
                       probe.Look();
                       return done() || probe.Hung();
                   },
                   timeout_ms) &&
               !probe.Hung();
    };
    Press(GetDlgItem(settings, IDOK));
    std::wstring notice;
    const HWND notice_text = GetDlgItem(main_, kNotice);
    const bool pending = wait(
        [&] {
            // The settings dialog must be gone and the notice must say the change is pending, both
            // within one reaction time.
            return IsWindow(settings) == FALSE && ReadText(notice_text, &notice) &&
                   notice == kPending;
        },
        kUiReactionMs);
    report_.Check(pending, std::wstring(L"the window says \"") + kPending + L"\"", notice);
    report_.Check(ReadRow(1, &row) && row.asking, L"row 1 still asks", row.state);
    PressKey('1');
    const bool answered = wait([&] { return ReadRow(1, &row) && !row.asking; }, kUiReactionMs);
    report_.Check(answered, L"row 1: its key answers it, the settings pending", row.state);
    const bool failed =
        wait([&] { return ReadRow(1, &row) && row.state.find(kWrongByte) != std::wstring::npos; },
             kBoardStepMs);
    report_.Check(failed, L"row 1: the run goes on to its end (a wrong byte)", row.state);
    // The rows of the new station, once it has started: the last one's key is "g".
    std::wstring key;
    // The new station counts as started once row 16 exists with key "g" and the notice has been
    // emptied.
    const bool restarted = wait(
        [&] {
            const HWND last_key = GetDlgItem(main_, kRowFirst + kPartsPerRow * (kRows - 1));
            return last_key != nullptr && ReadText(last_key, &key) && key == L"g" &&
                   ReadText(notice_text, &notice) && notice.empty();
        },
        kUiReactionMs);
    report_.Check(restarted, L"the new settings take over once the run has ended: 16 rows", notice);
    const std::wstring looks = std::to_wstring(probe.Looks()) + L" looks, " +
                               std::to_wstring(probe.Unanswered()) + L" unanswered, the slowest " +
                               std::to_wstring(probe.SlowestMs()) + L" ms";
    report_.Note(L"the window asked every 100 ms: " + looks);
    // No probe may go unanswered, and the slowest answer must be under 1000 ms.
    report_.Check(probe.Unanswered() == 0 && probe.SlowestMs() < 1000,
                  L"the window answered within a second throughout", looks);
    // Only a station that never restarted ends the scenario early. Other failed checks are
    // recorded in the report, and play goes on.
    if (!restarted) {
        return false;
    }
    CheckOnWorkArea(L"16 rows added at the bottom of the screen");
    points_.Take(L"bench-16-rows");
    return true;
}
