/*
 * Maps a failed run's stop to an index in a fixed array and back, and adds tallies with sums that
 * stop at the int64_t limits instead of overflowing.
 */
#include "report/run_tally.h"

#include <algorithm>
#include <limits>

int StopPlace(RunStop stop) {
    if (!stop.exchangeBegan) {
        return 0;
    }
    // The clamp sends any out-of-range prompt count to place 1 or to the last place, kStopPlaces −
    // 1, so the index always fits StopTally's array.
    return 1 + std::clamp(stop.promptsSeen, 0, kExchangePrompts);
}

RunStop StopAtPlace(int place) {
    RunStop stop;
    stop.exchangeBegan = place > 0;
    // This inverts StopPlace for places 0 through kStopPlaces − 1; larger places map to the last.
    stop.promptsSeen = place > 0 ? std::min(place - 1, kExchangePrompts) : 0;
    return stop;
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
    // The limits are checked before adding, because signed overflow in a + b is undefined.
    if (b > 0 && a > std::numeric_limits<int64_t>::max() - b) {
        return std::numeric_limits<int64_t>::max();
    }
    if (b < 0 && a < std::numeric_limits<int64_t>::min() - b) {
        return std::numeric_limits<int64_t>::min();
    }
    return a + b;
}

void StopTally::Add(const StopTally& other) {
    for (int place = 0; place < kStopPlaces; ++place) {
        failed[place] = SaturatingAdd(failed[place], other.failed[place]);
    }
}

int64_t StopTally::Total() const {
    int64_t total = 0;
    for (const int64_t count : failed) {
        total = SaturatingAdd(total, count);
    }
    return total;
}

void RunTally::Add(RunVerdict verdict, RunStop stop) {
    // NotCounted changes nothing. NotFailed adds only a run, and Failed also adds its stop.
    if (verdict == RunVerdict::NotCounted) {
        return;
    }
    ++runs;
    if (verdict == RunVerdict::Failed) {
        ++failed;
        stops.Add(stop);
    }
}

void RunTally::Add(const RunTally& other) {
    runs = SaturatingAdd(runs, other.runs);
    failed = SaturatingAdd(failed, other.failed);
    stops.Add(other.stops);
}
