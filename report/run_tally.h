// Runs counted as the suspect rules of the report and of the bench take them: which runs count,
// how many failed and where the failures stopped in the exchange. A tally is a few numbers:
// tallies kept per place grow with the places, never with the runs.
#pragma once

#include <array>
#include <cstdint>

#include "records/prompt_counter.h"

// Which runs count. A run counts when it reached a board: every run but one not started (the
// port did not open or the image did not load: neither the line nor a board was tried). It
// failed when it ended failed. A run not finished was given up by the operator, which tells
// nothing of the line: it counts as a run that did not fail, as the report's yield counts it,
// so that a place's runs here are the runs of its yield.
enum class RunVerdict { NotFailed, Failed, NotCounted };

// Where a failed run stopped: how many of the board's prompts came, or that it ended before
// the exchange began.
struct RunStop {
    bool exchangeBegan = true;
    int promptsSeen = 0;  // 0 to kExchangePrompts
};

// A stop's place in the exchange's order: 0 before the exchange, 1 + the prompts seen after
// it began (prompts out of range are taken as the nearest in range).
constexpr int kStopPlaces = kExchangePrompts + 2;
int StopPlace(RunStop stop);
RunStop StopAtPlace(int place);

// Failed runs by where they stopped, in the exchange's order.
struct StopTally {
    std::array<int64_t, kStopPlaces> failed{};

    void Add(RunStop stop) { ++failed[StopPlace(stop)]; }
    void Add(const StopTally& other);
    int64_t Total() const;
};

struct RunTally {
    int64_t runs = 0;  // runs that counted
    int64_t failed = 0;
    StopTally stops;  // of the failed runs

    void Add(RunVerdict verdict, RunStop stop);
    // Sums saturate instead of overflowing: a sum that absurd is refused by the test.
    void Add(const RunTally& other);
    // Counts that runs can give: none negative, no more failed than runs.
    bool Possible() const { return runs >= 0 && failed >= 0 && failed <= runs; }
};

// a + b, held at the int64_t limits instead of overflowing.
int64_t SaturatingAdd(int64_t a, int64_t b);
