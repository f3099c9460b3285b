// Whether a window keeps answering, asked as a person would notice it: at most every 100 ms
// the probe sends the window a message that asks nothing (WM_NULL) and times the answer,
// giving up after a second. Called from the driver's waits, so that it looks throughout.
#pragma once

#include <windows.h>

class WindowProbe {
public:
    explicit WindowProbe(HWND window) : window_(window) {}

    void Look();
    int Looks() const { return looks_; }
    int Unanswered() const { return unanswered_; }
    DWORD SlowestMs() const { return slowest_ms_; }
    // Several looks in a row went unanswered: the window no longer serves its messages.
    bool Hung() const { return unanswered_in_a_row_ >= 5; }

private:
    const HWND window_;
    DWORD last_ = 0;
    int looks_ = 0;
    int unanswered_ = 0;
    int unanswered_in_a_row_ = 0;
    DWORD slowest_ms_ = 0;
};
