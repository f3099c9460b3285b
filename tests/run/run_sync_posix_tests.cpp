// The POSIX events' own guarantee beyond the platform's: an event closed while a wait sleeps
// on it makes that wait fail instead of leaving it asleep or touching freed memory.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "flash/run_sync.h"

TEST(PosixRunEvents, ClosingAnEventFailsTheWaitOnIt) {
    EventHandle events[2] = {CreateAutoResetEvent(), CreateAutoResetEvent()};
    std::thread waiter([&] { EXPECT_EQ(WaitForAnyEvent(events, 2), kWaitFailed); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    CloseEvent(events[1]);
    waiter.join();
    CloseEvent(events[0]);
}
