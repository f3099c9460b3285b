#include "console/progress_display.h"

#include <algorithm>

#include "console/status_line.h"
#include "observe/progress_tracker.h"

namespace {

// A chunk is reported about every 9 ms: drawing each one would only make the line flicker.
constexpr std::chrono::milliseconds kRedrawPause(100);

}  // namespace

void ProgressDisplay::RunStarted(const RunStart& start) {
    std::lock_guard<std::mutex> hold(mutex_);
    started_ = start.time;
    image_ = start.image;
    meter_.Start(start.time);
    progress_ = RunProgress();
    progress_.time = start.time;
    progress_.bytesTotal = start.image.TotalBytes();
    drawing_ = false;
}

void ProgressDisplay::ProgressChanged(const RunProgress& progress) {
    std::lock_guard<std::mutex> hold(mutex_);
    const bool stageChanged = progress.stage != progress_.stage;
    meter_.Update(progress.time, progress.bytesSent);
    progress_ = progress;
    const bool resized = TerminalResizeCount() != resizes_;
    if (!drawing_ || stageChanged || resized || progress.time - drawn_ >= kRedrawPause) {
        drawing_ = true;
        Draw(progress.time);
    }
}

void ProgressDisplay::KeyPrompt(const std::string&) {
    std::lock_guard<std::mutex> hold(mutex_);
    drawing_ = false;
}

void ProgressDisplay::Tick(SteadyTime now) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (drawing_) {
        meter_.Update(now, progress_.bytesSent);
        Draw(now);
    } else if (TerminalResizeCount() != resizes_) {
        // Held still by the key prompt: the line keeps its figures and takes the new width,
        // rather than staying wrapped over two rows.
        output_.RedrawStatus(StatusLine(now));
    }
}

void ProgressDisplay::RunEnded(const RunEnd& end) {
    std::lock_guard<std::mutex> hold(mutex_);
    drawing_ = false;
    meter_.Update(end.time, progress_.bytesSent);
    SummaryView summary;
    summary.outcome = end.outcome;
    summary.bytes = progress_.bytesSent;
    summary.total = progress_.bytesTotal;
    summary.seconds = std::chrono::duration<double>(end.time - started_).count();
    summary.averageRate = meter_.AverageRate();
    output_.EndStatus(FormatSummaryLine(summary, output_.StatusColumns()));
}

void ProgressDisplay::Draw(SteadyTime time) {
    output_.ShowStatus(StatusLine(time));
}

// The stage whose bytes the line carries: the run may already be sending the next segment
// into a buffer while the line still carries the one before.
std::string ProgressDisplay::StatusLine(SteadyTime time) {
    resizes_ = TerminalResizeCount();
    drawn_ = time;
    StatusView view;
    view.stage = StageCarried(image_, progress_.stage, meter_.CarriedBytes());
    view.total = progress_.bytesTotal;
    view.bytes = meter_.CarriedBytes();
    view.rate = meter_.RecentRate();
    view.secondsLeft = view.total > 0 ? meter_.SecondsLeft(view.total) : -1;
    return FormatStatusLine(view, output_.StatusColumns());
}
