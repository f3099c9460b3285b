// The worker's pauses on Windows. Alone in its file, so that a build can link a clock of its
// own in its place.
#include "flash/run_sync.h"

#include <windows.h>

void SleepMilliseconds(uint32_t milliseconds) {
    Sleep(milliseconds);
}
