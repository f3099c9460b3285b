/*
 * Adds up run totals across the stations of one bench window: each ended station's totals fold
 * into ended_, and every query adds the running station's totals on top.
 */
#include "bench/bench_tally.h"

namespace {

constexpr int kExitRepaired = 0;
constexpr int kExitFailed = 1;
constexpr int kExitNeverStarted = 2;

}  // namespace

void BenchTally::StationEnded(const StationTotals& totals, bool recordLost) {
    ended_ = Totals(totals);
    // Sticky: once any ended station lost a record, the flag stays set.
    recordLost_ = recordLost_ || recordLost;
}

StationTotals BenchTally::Totals(const StationTotals& running) const {
    StationTotals sum = running;
    sum.repaired += ended_.repaired;
    sum.failed += ended_.failed;
    sum.notFinished += ended_.notFinished;
    sum.hours += ended_.hours;
    return sum;
}

int BenchTally::ExitCode(const StationTotals& running, bool recordLost) const {
    if (!started_) {
        return kExitNeverStarted;
    }
    const bool failed = Totals(running).failed > 0 || recordLost_ || recordLost;
    return failed ? kExitFailed : kExitRepaired;
}

int BenchTally::BoardsLeft(int limit) const {
    if (limit <= 0) {
        return 0;
    }
    // Only ended stations count: with limit 10, 7 repaired and 1 failed leave 2, while 6 and 4
    // leave 0, which returns -1.
    const int left = limit - ended_.repaired - ended_.failed;
    return left > 0 ? left : -1;
}
