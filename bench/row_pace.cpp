/*
 * Paces a row's visible changes, keeping the last row shown and the time its timing text last
 * changed.
 */
#include "bench/row_pace.h"

#include <chrono>
#include <cstdint>

namespace {

constexpr auto kTimingPace = std::chrono::seconds(1);

}  // namespace

int BarPixels(int permille, int pixels) {
    return static_cast<int>(static_cast<int64_t>(permille) * pixels / 1000);
}

RowView RowPace::Next(RowView made, SteadyTime now, int barPixels) {
    // Pacing applies only while both the shown row and the new one are runs; a run starting or
    // ending shows at once.
    const bool running = shownOnce_ && made.running && shown_.running;
    if (running) {
        if (made.timing != shown_.timing && now - timingShownAt_ < kTimingPace) {
            made.timing = shown_.timing;
        }
        if (BarPixels(made.barPermille, barPixels) == BarPixels(shown_.barPermille, barPixels)) {
            made.barPermille = shown_.barPermille;
        }
    }
    // The clock restarts whenever the timing shown changes, so the next change waits a full
    // second.
    if (!shownOnce_ || made.timing != shown_.timing) {
        timingShownAt_ = now;
    }
    shown_ = made;
    shownOnce_ = true;
    return made;
}
