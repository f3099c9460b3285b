// The POSIX events' own guarantee beyond the platform's: an event closed while a wait sleeps
// on it makes that wait fail instead of leaving it asleep or touching freed memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "flash/run_sync.h"

namespace {

// True once the kernel shows the thread asleep ('S' in its stat line), within the limit. The
// look allocates nothing, so that it never makes the thread sleep on a lock of its own.
bool SleepsWithin(const std::atomic<pid_t>& thread, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        char path[64];
        std::snprintf(path, sizeof(path), "/proc/self/task/%d/stat",
                      static_cast<int>(thread.load()));
        char line[512] = {};
        const int file = open(path, O_RDONLY);  // none while the thread is not yet known
        if (file >= 0) {
            const ssize_t length = read(file, line, sizeof(line) - 1);
            close(file);
            // The state follows the name in parentheses, which may itself hold spaces.
            const char* nameEnd = length > 0 ? std::strrchr(line, ')') : nullptr;
            if (nameEnd != nullptr && nameEnd[1] == ' ' && nameEnd[2] == 'S') {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace

TEST(PosixRunEvents, ClosingAnEventFailsTheWaitOnIt) {
    EventHandle events[2] = {CreateAutoResetEvent(), CreateAutoResetEvent()};
    std::atomic<pid_t> waiterThread{0};
    std::thread waiter([&] {
        waiterThread = gettid();
        EXPECT_EQ(WaitForAnyEvent(events, 2), kWaitFailed);
    });
    // Nothing else takes the events' lock meanwhile: the waiter sleeps only in its wait.
    EXPECT_TRUE(SleepsWithin(waiterThread, std::chrono::seconds(30)));
    CloseEvent(events[1]);
    waiter.join();
    CloseEvent(events[0]);
}
