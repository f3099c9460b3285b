// The terminal display of one run: a status line while it runs (the stage in words, the
// bar, bytes and percent over the whole image, the line's rate and the time left), replaced
// at the end by a summary line (outcome, bytes, time, average rate). What it shows follows
// the line, which may still carry what the run wrote into a buffer a while ago: Tick moves it
// on between the run's reports.
#pragma once

#include <mutex>

#include "console/console_output.h"
#include "observe/line_rate.h"
#include "observe/run_observer.h"

class ProgressDisplay : public RunObserver {
public:
    explicit ProgressDisplay(ConsoleOutput& output) : output_(output) {}

    void RunStarted(const RunStart& start) override;
    void ProgressChanged(const RunProgress& progress) override;
    void KeyPrompt(const std::string& text) override;
    void RunEnded(const RunEnd& end) override;

    // From any thread, a few times a second: the line as the line carries it now.
    void Tick(SteadyTime now);

private:
    void Draw(SteadyTime time);
    std::string StatusLine(SteadyTime time);

    ConsoleOutput& output_;
    std::mutex mutex_;
    LineRateMeter meter_;
    ImageFacts image_;
    SteadyTime started_;
    SteadyTime drawn_;
    // The line is drawn from the run's first progress until the key prompt, and again from
    // the progress after it, until the run ends.
    bool drawing_ = false;
    unsigned resizes_ = 0;
    RunProgress progress_;
};
