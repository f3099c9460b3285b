// One board's repair on a station's slot, observed as a single run is: recorded (with the
// slot), its JSON events tagged with the slot, its progress on the slot's line, its key
// prompt answered by the slot's key. Every run has a FlashState of its own.
#pragma once

#include <mutex>
#include <string>

#include "cli/console_output.h"
#include "cli/station_slot.h"

struct StationRunSetup {
    std::string exeFolder;  // the run's folder, with its trailing separator
    std::string imagePath;  // the image every run loads
    bool answerAtOnce = false;
    ConsoleOutput* events = nullptr;  // JSON events go here; null: none
    std::string recordFile;           // empty: no records
    std::string toolVersion;
    std::string hostName;
};

class StationRuns {
public:
    explicit StationRuns(StationRunSetup setup) : setup_(std::move(setup)) {}

    // A BoardRun for the station's slots; safe to call from every slot at once.
    SlotOutcome Run(StationSlot& slot, PortHandle port, const std::string& portName);

    // Why a record could not be written; empty while every record was.
    std::string RecordError() const;

private:
    const StationRunSetup setup_;
    mutable std::mutex mutex_;
    std::string recordError_;
};
