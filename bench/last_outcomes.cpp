/*
 * Keeps each port's last outcome from the stations that have ended and lends it to later slots on
 * that port.
 */
#include "bench/last_outcomes.h"

void LastOutcomes::Keep(const std::vector<SlotStatus>& ended) {
    for (const SlotStatus& slot : ended) {
        if (slot.hasOutcome && !slot.portName.empty()) {
            // A later Keep overwrites the earlier outcome; slots with no outcome or no port name
            // are skipped.
            byPort_[slot.portName] = slot.lastOutcome;
        }
    }
}

void LastOutcomes::FillIn(std::vector<SlotStatus>& statuses) const {
    for (SlotStatus& slot : statuses) {
        const auto kept = byPort_.find(slot.portName);
        if (!slot.hasOutcome && kept != byPort_.end()) {
            slot.hasOutcome = true;
            slot.lastOutcome = kept->second;
        }
    }
}
