// A slot's run as the line carries it at a given moment, for every front end that shows a
// station: the stage being carried, the bytes carried of the whole image, the line's recent
// rate and the time left. The line may still carry what the run wrote into a buffer a while
// ago, so this moves on between the run's reports.
#pragma once

#include <cstdint>

#include "observe/run_observer.h"
#include "station/station_slot.h"

struct SlotProgress {
    RunStage stage = RunStage::FirstLoader;
    int64_t carried = 0;      // never more than total, when total is known
    int64_t total = 0;        // 0 when the image's layout is not known
    double rate = 0;          // bytes a second; 0 before any byte has crossed
    double secondsLeft = -1;  // negative when total is not known
};

SlotProgress ProgressAt(const SlotStatus& slot, SteadyTime now);
