// The run's events as the wait loop relies on them, on either platform: the lowest signalled
// index is taken and consumed alone, and a wait sleeps through what other events do.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "flash/run_sync.h"

namespace {

using namespace std::chrono_literals;

struct Events {
    EventHandle handles[3] = {CreateAutoResetEvent(), CreateAutoResetEvent(),
                              CreateAutoResetEvent()};
    ~Events() {
        for (EventHandle handle : handles) {
            CloseEvent(handle);
        }
    }
};

TEST(RunEvents, LowestSignalledIsTakenAloneAndTheOthersStaySet) {
    Events events;
    SetEventSignal(events.handles[2]);
    SetEventSignal(events.handles[1]);
    EXPECT_EQ(WaitForAnyEvent(events.handles, 3), 1u);
    EXPECT_EQ(WaitForAnyEvent(events.handles, 3), 2u);
    SetEventSignal(events.handles[0]);
    ResetEventSignal(events.handles[0]);
    SetEventSignal(events.handles[2]);
    EXPECT_EQ(WaitForAnyEvent(events.handles, 3), 2u);
}

// Two runs at once: one run's signals never end the other's wait, and the wait still ends
// at once when its own event comes.
TEST(RunEvents, WaitSleepsThroughAnotherRunsSignals) {
    Events mine;
    Events theirs;
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        EXPECT_EQ(WaitForAnyEvent(mine.handles, 3), 2u);
        woke = true;
    });
    for (int i = 0; i < 200; ++i) {
        SetEventSignal(theirs.handles[i % 3]);
        ResetEventSignal(theirs.handles[i % 3]);
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(woke);
    SetEventSignal(mine.handles[2]);
    waiter.join();
    EXPECT_TRUE(woke);
}

}  // namespace
