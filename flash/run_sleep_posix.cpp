// The worker's pauses on POSIX. Alone in its file, so that a build can link a clock of its
// own in its place: the exchange fuzzer counts the pauses instead of waiting them.
#include "flash/run_sync.h"

#include <time.h>

#include <cerrno>

void SleepMilliseconds(uint32_t milliseconds) {
    timespec pause{static_cast<time_t>(milliseconds / 1000),
                   static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}
