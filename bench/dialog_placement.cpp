/*
 * A CBT hook on the window's thread recentres each dialog whose root owner is the bench window, on
 * the work area of the bench window's monitor. The static hook procedure reaches the one installed
 * instance through a file-level pointer, which the constructor sets and the destructor clears.
 * placed_ remembers the dialogs already centred, so later activations leave them where they are.
 */
#include "bench/dialog_placement.h"

#include <algorithm>

namespace {

DialogPlacement* theInstalled = nullptr;

bool IsDialog(HWND window) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, static_cast<int>(sizeof(name) / sizeof(name[0])));
    return lstrcmpW(name, L"#32770") == 0;
}

}  // namespace

RECT WorkAreaOf(HWND window) {
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    // If the monitor's info cannot be read, the primary monitor's work area is used.
    if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return monitor.rcWork;
    }
    RECT primary = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &primary, 0);
    return primary;
}

DialogPlacement::DialogPlacement(HWND bench) : bench_(bench) {
    theInstalled = this;
    hook_ = SetWindowsHookExW(WH_CBT, &DialogPlacement::OnActivity, nullptr, GetCurrentThreadId());
}

DialogPlacement::~DialogPlacement() {
    if (hook_ != nullptr) {
        UnhookWindowsHookEx(hook_);
    }
    theInstalled = nullptr;
}

LRESULT CALLBACK DialogPlacement::OnActivity(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && theInstalled != nullptr) {
        theInstalled->Activating(reinterpret_cast<HWND>(wParam));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void DialogPlacement::Activating(HWND window) {
    // Handles of dialogs that have closed are dropped first, so a new dialog with the same handle
    // value is placed again.
    placed_.erase(std::remove_if(placed_.begin(), placed_.end(),
                                 [](HWND dialog) { return IsWindow(dialog) == FALSE; }),
                  placed_.end());
    if (window == bench_ || GetAncestor(window, GA_ROOTOWNER) != bench_ || !IsDialog(window) ||
        std::find(placed_.begin(), placed_.end(), window) != placed_.end()) {
        return;
    }
    placed_.push_back(window);
    const RECT work = WorkAreaOf(bench_);
    RECT rect;
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // The centre is clamped to the work area's top-left: a dialog 900 pixels wide in a work area
    // from 0 to 800 gets left 0, not -50.
    const int left = std::max<int>(work.left, (work.left + work.right - width) / 2);
    const int top = std::max<int>(work.top, (work.top + work.bottom - height) / 2);
    SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
