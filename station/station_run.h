// One board's repair on a station's slot: a run with a FlashState of its own, its key prompt
// answered by the slot's key (or at once), its progress kept on the slot's status, observed
// by what the front end adds to it.
#pragma once

#include <string>

#include "station/station_front.h"
#include "station/station_slot.h"

struct StationRunSetup {
    std::string exeFolder;  // the run's folder, with its trailing separator
    std::string imagePath;  // the image every run loads
    bool answerAtOnce = false;
    std::string program;
    std::string toolVersion;
    std::string hostName;
};

class StationRuns {
public:
    StationRuns(StationRunSetup setup, StationFront& front)
        : setup_(std::move(setup)), front_(front) {}

    // A BoardRun for the station's slots; safe to call from every slot at once.
    SlotOutcome Run(StationSlot& slot, PortHandle port, const std::string& portName);

private:
    const StationRunSetup setup_;
    StationFront& front_;
};
