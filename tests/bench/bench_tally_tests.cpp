// The bench window's life across the stations it runs: a change of settings starts a new
// station, and neither the exit code nor a /boards limit forgets the earlier runs.
#include <gtest/gtest.h>

#include "bench/bench_tally.h"

namespace {

// Totals of one station; the hours default lets tests that only count boards ignore them.
StationTotals Ran(int repaired, int failed, double hours = 0.1) {
    StationTotals totals;
    totals.repaired = repaired;
    totals.failed = failed;
    totals.hours = hours;
    return totals;
}

// A bench that never started a station exits 2 even with empty totals; once started with nothing
// failed, 0.
TEST(BenchTally, ABenchThatNeverStartedEndsWithTwo) {
    BenchTally tally;
    EXPECT_EQ(tally.ExitCode(StationTotals(), false), 2);
    tally.StationStarted();
    EXPECT_EQ(tally.ExitCode(StationTotals(), false), 0);
}

// The second argument marks a lost record; a failure or a lost record in an ended station makes
// the exit code 1 though the current station is clean, and either one in the current station does
// the same.
TEST(BenchTally, AFailureOrALostRecordBeforeASettingsChangeStillCounts) {
    BenchTally failedFirst;
    failedFirst.StationStarted();
    failedFirst.StationEnded(Ran(1, 1), false);
    failedFirst.StationStarted();
    EXPECT_EQ(failedFirst.ExitCode(Ran(3, 0), false), 1);

    BenchTally lostFirst;
    lostFirst.StationStarted();
    lostFirst.StationEnded(Ran(1, 0), true);
    lostFirst.StationStarted();
    EXPECT_EQ(lostFirst.ExitCode(Ran(2, 0), false), 1);

    BenchTally clean;
    clean.StationStarted();
    clean.StationEnded(Ran(2, 0), false);
    clean.StationStarted();
    EXPECT_EQ(clean.ExitCode(Ran(1, 0), false), 0);
    EXPECT_EQ(clean.ExitCode(Ran(1, 1), false), 1);
    EXPECT_EQ(clean.ExitCode(Ran(1, 0), true), 1);
}

// BoardsLeft subtracts every ended station's boards from the limit, 0 meaning no limit: 5 − (2 +
// 1) = 2; a limit of 3 is used up, and the answer is −1, since 0 would read as no limit.
TEST(BenchTally, TheTotalsAndABoardsLimitCountEveryStation) {
    BenchTally tally;
    EXPECT_EQ(tally.BoardsLeft(0), 0);  // no limit
    EXPECT_EQ(tally.BoardsLeft(5), 5);
    tally.StationStarted();
    tally.StationEnded(Ran(2, 1, 0.25), false);
    EXPECT_EQ(tally.BoardsLeft(5), 2);
    EXPECT_EQ(tally.BoardsLeft(3), -1);
    EXPECT_EQ(tally.BoardsLeft(0), 0);
    tally.StationStarted();
    // Totals adds the current station to the ended ones: 2 + 1 = 3 repaired, 1 failed, 0.25 + 0.5
    // = 0.75 hours.
    const StationTotals sum = tally.Totals(Ran(1, 0, 0.5));
    EXPECT_EQ(sum.repaired, 3);
    EXPECT_EQ(sum.failed, 1);
    EXPECT_DOUBLE_EQ(sum.hours, 0.75);
}

}  // namespace
