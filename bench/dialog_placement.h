// The bench window's dialogs open on the bench window's monitor, centred on its work area:
// its own dialogs, its message boxes and the system's file dialogs, which Windows would
// otherwise place on the primary monitor or where they last stood. A hook of the window's
// thread places each dialog whose root owner is the bench window when it is first
// activated, after the dialog has placed itself; one the operator has moved stays put.
#pragma once

#include <windows.h>

#include <vector>

class DialogPlacement {
public:
    // One at a time, on the thread of `bench`.
    explicit DialogPlacement(HWND bench);
    ~DialogPlacement();
    DialogPlacement(const DialogPlacement&) = delete;
    DialogPlacement& operator=(const DialogPlacement&) = delete;

private:
    static LRESULT CALLBACK OnActivity(int code, WPARAM wParam, LPARAM lParam);
    void Activating(HWND window);

    const HWND bench_;
    HHOOK hook_ = nullptr;
    std::vector<HWND> placed_;  // dialogs open now that have been placed
};

// The work area of the monitor the window is on (or nearest to).
RECT WorkAreaOf(HWND window);
