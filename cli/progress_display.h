// The two progress bars of a run drawn in place on a terminal: the stage and the chunks of
// the current segment with percent, bytes per second and time left.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "flash/repair_run.h"

class ProgressDisplay {
public:
    // Draws on stream only when enabled (the stream is a terminal).
    ProgressDisplay(std::FILE* stream, bool enabled) : stream_(stream), enabled_(enabled) {}

    void SetRange(ProgressBar bar, int32_t upper);
    void SetPosition(ProgressBar bar, int32_t position);
    // Takes the bar line off the screen before other output; Redraw puts it back.
    void Hide();
    void Redraw();
    // Ends the bar line for good.
    void Finish();

private:
    struct Bar {
        int32_t upper = 0;
        int32_t position = 0;
    };
    void RestartSegmentClock();

    std::FILE* stream_;
    bool enabled_;
    bool shown_ = false;
    Bar stage_;
    Bar chunks_;
    std::chrono::steady_clock::time_point segmentStart_ = std::chrono::steady_clock::now();
};
