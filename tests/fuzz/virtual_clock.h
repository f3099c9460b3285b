// A clock for builds that must not wait: it takes the place of SleepMilliseconds
// (flash/run_sleep_*.cpp) and adds each pause to a count instead of sleeping.
#pragma once

#include <cstdint>

// The pauses taken since the last reset, in milliseconds.
uint64_t VirtualMilliseconds();
void ResetVirtualClock();
