/*
 * Turns a slot's status into what a front end shows at time now, by advancing a copy of the slot's
 * line meter to the bytes the run has sent.
 */
#include "station/slot_progress.h"

#include <algorithm>
#include <cstdint>

#include "observe/progress_tracker.h"

SlotProgress ProgressAt(const SlotStatus& slot, SteadyTime now) {
    // A copy, because slot is const and the meter is updated to now here.
    LineRateMeter line = slot.line;
    line.Update(now, slot.progress.bytesSent);
    SlotProgress progress;
    progress.total = slot.progress.bytesTotal;
    // With total 0 (layout unknown) the cap is INT64_MAX, so carried is not clipped to zero.
    progress.carried =
        std::min<int64_t>(line.CarriedBytes(), progress.total > 0 ? progress.total : INT64_MAX);
    progress.stage = StageCarried(slot.image, slot.progress.stage, line.CarriedBytes());
    progress.rate = line.RecentRate();
    progress.secondsLeft = progress.total > 0 ? line.SecondsLeft(progress.total) : -1;
    return progress;
}
