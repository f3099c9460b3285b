/*
 * Draws two progress bars on one terminal line that is rewritten in place. Each SetRange or
 * SetPosition stores a bar's value and redraws. The chunk bar's clock restarts when its range
 * changes or its position goes back, so the rate and time left cover only the current segment.
 * Hide clears the line before other output, and Finish ends it with a newline. Nothing is drawn
 * unless the display was enabled.
 */
#include "cli/progress_display.h"

#include <string>

#include "cli/console_text.h"

namespace {

constexpr int kBarWidth = 24;
// Each chunk counts as this many bytes for the rate and the time left.
constexpr int32_t kChunkBytes = 100;

std::string Drawn(int32_t position, int32_t upper) {
    // The position is scaled to the width in 64 bits: position 5 of 20 gives 5*24/20 = 6 filled
    // cells. An upper of 0 fills none, and the loop caps a position past upper at the width.
    const int filled = upper > 0 ? static_cast<int>(int64_t{position} * kBarWidth / upper) : 0;
    std::string bar(static_cast<size_t>(kBarWidth), '.');
    for (int i = 0; i < filled && i < kBarWidth; ++i) {
        bar[static_cast<size_t>(i)] = '#';
    }
    return "[" + bar + "]";
}

}  // namespace

void ProgressDisplay::SetRange(ProgressBar bar, int32_t upper) {
    Bar& target = bar == ProgressBar::Stage ? stage_ : chunks_;
    if (bar == ProgressBar::Chunk && upper != target.upper) {
        RestartSegmentClock();
    }
    target.upper = upper;
    Redraw();
}

void ProgressDisplay::SetPosition(ProgressBar bar, int32_t position) {
    Bar& target = bar == ProgressBar::Stage ? stage_ : chunks_;
    if (bar == ProgressBar::Chunk && position < target.position) {
        RestartSegmentClock();
    }
    target.position = position;
    Redraw();
}

void ProgressDisplay::RestartSegmentClock() {
    segmentStart_ = std::chrono::steady_clock::now();
}

void ProgressDisplay::Hide() {
    if (shown_) {
        // A carriage return followed by erase-to-end-of-line clears the bar, so the next output
        // starts on a clean line.
        std::fputs("\r\033[K", stream_);
        std::fflush(stream_);
        shown_ = false;
    }
}

void ProgressDisplay::Redraw() {
    if (!enabled_) {
        return;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - segmentStart_).count();
    const double bytes = double{1} * chunks_.position * kChunkBytes;
    // In the first 0.05 s the rate stays 0, so a tiny interval cannot give a huge rate. Example:
    // 30 chunks after 2 s is 3000/2 = 1500 bytes/s.
    const double rate = seconds > 0.05 ? bytes / seconds : 0.0;
    const int percent =
        chunks_.upper > 0 ? static_cast<int>(int64_t{chunks_.position} * 100 / chunks_.upper) : 0;
    // Remaining chunks' bytes over the rate: 70 chunks left at 1500 bytes/s is 7000/1500 ≈ 4.7 s,
    // shown as 0:04. With no rate it is 0.
    const double left =
        rate > 0 ? (double{1} * (chunks_.upper - chunks_.position) * kChunkBytes) / rate : 0.0;
    char line[256];
    std::snprintf(
        line, sizeof(line), "Этап %d из %d %s  блоки %d/%d %3d%% %s %6.0f байт/с  осталось %d:%02d",
        stage_.position, stage_.upper, Drawn(stage_.position, stage_.upper).c_str(),
        chunks_.position, chunks_.upper, percent, Drawn(chunks_.position, chunks_.upper).c_str(),
        rate, static_cast<int>(left) / 60, static_cast<int>(left) % 60);
    std::fprintf(stream_, "\r\033[K%s", ToUtf8(line).c_str());
    std::fflush(stream_);
    shown_ = true;
}

void ProgressDisplay::Finish() {
    if (shown_) {
        std::fputs("\n", stream_);
        std::fflush(stream_);
        shown_ = false;
    }
}
