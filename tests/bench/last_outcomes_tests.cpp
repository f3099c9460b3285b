// A board's outcome stays on its port's row when new settings start a new station.
#include <gtest/gtest.h>

#include "bench/last_outcomes.h"

namespace {

// A waiting slot on the given port, with no outcome of its own.
SlotStatus OnPort(const std::string& port) {
    SlotStatus slot;
    slot.portName = port;
    slot.phase = SlotPhase::Waiting;
    return slot;
}

TEST(LastOutcomes, ABoardsOutcomeStaysOnItsPortUntilTheNextBoardThere) {
    SlotStatus failed = OnPort("\\\\.\\COM21");
    failed.hasOutcome = true;
    failed.lastOutcome = SlotOutcome{SlotOutcome::Kind::Failed, "Error BootID receive = '?'", 3};
    LastOutcomes kept;
    // Only the COM21 status carries an outcome, so only that port has one kept.
    kept.Keep({failed, OnPort("\\\\.\\COM22")});

    SlotStatus repairedSince = OnPort("\\\\.\\COM21");
    repairedSince.hasOutcome = true;
    repairedSince.lastOutcome = SlotOutcome{SlotOutcome::Kind::Repaired, "", 5};
    std::vector<SlotStatus> next = {OnPort("\\\\.\\COM23"), OnPort("\\\\.\\COM21"),
                                    OnPort("\\\\.\\COM22")};
    // Outcomes are matched by port name, not by position: COM21, now second, gets the kept
    // failure; COM23 and COM22 have none kept and stay without.
    kept.FillIn(next);
    EXPECT_FALSE(next[0].hasOutcome);
    ASSERT_TRUE(next[1].hasOutcome);
    EXPECT_EQ(next[1].lastOutcome.reason, "Error BootID receive = '?'");
    EXPECT_FALSE(next[2].hasOutcome);

    // A slot with an outcome of its own keeps it; the older kept failure does not replace it.
    std::vector<SlotStatus> later = {repairedSince};
    kept.FillIn(later);
    EXPECT_EQ(later[0].lastOutcome.kind, SlotOutcome::Kind::Repaired);
}

}  // namespace
