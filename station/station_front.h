// What the station asks of the front end that shows it to the operator (the console, a
// window): to hear what changed on a slot, and to observe each board's run (its record, its
// events, the log the operator may open). The station knows nothing else of the front end.
#pragma once

#include <memory>

#include "observe/run_observer.h"
#include "station/station_slot.h"

class StationFront {
public:
    virtual ~StationFront() = default;

    // From any thread: something the operator should see changed on a slot.
    virtual void SlotChanged(int slot, SlotEvent event) = 0;

    // From the slot's thread as a board's run starts: what observes that run besides the
    // slot itself, kept until the run has ended; null: nothing.
    virtual std::unique_ptr<RunObserver> ObserveRun(int slot) = 0;
};
