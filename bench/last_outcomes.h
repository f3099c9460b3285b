// The last board's outcome on each port, kept across a change of settings: the new station's
// slot on the same port shows it until a board of its own has ended, so that a board that
// failed while the new settings waited for it is not lost from its row.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "station/station_slot.h"

class LastOutcomes {
public:
    // The slots of a station that has ended, as last shown.
    void Keep(const std::vector<SlotStatus>& ended);
    // Gives each slot that has no outcome of its own the one kept for its port.
    void FillIn(std::vector<SlotStatus>& statuses) const;

private:
    std::map<std::string, SlotOutcome> byPort_;  // by the name the port is opened by
};
