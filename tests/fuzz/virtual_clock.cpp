// SleepMilliseconds that only counts: the exchange's waits go by at once.
#include "tests/fuzz/virtual_clock.h"

#include <atomic>

#include "flash/run_sync.h"

namespace {

std::atomic<uint64_t> elapsed{0};

}  // namespace

void SleepMilliseconds(uint32_t milliseconds) {
    elapsed += milliseconds;
}

uint64_t VirtualMilliseconds() {
    return elapsed.load();
}

void ResetVirtualClock() {
    elapsed = 0;
}
