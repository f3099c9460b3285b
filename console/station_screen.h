// The station as the operator reads it: one line per slot (its key, port and adapter, and
// what it is doing: waiting for a board, the stage with bar, rate and time left, the key
// prompt, PASS or FAIL with the reason and time; held until its cable is checked) and a line
// of totals; below a slot whose cable or adapter is in doubt, why, and the keys that tell it
// was checked. Each line is fitted
// to the width given. The state is always in words: colour, where the terminal has it, only
// underlines it.
#pragma once

#include <string>
#include <vector>

#include "station/station.h"

// How a slot's state is to be coloured.
enum class ScreenTone { Plain, Good, Bad, Attention };

// A slot's line in two parts: the slot (key, port, adapter) and its state, which may be
// coloured; together they take at most the columns asked for.
struct SlotLine {
    std::string slot;
    std::string state;
    ScreenTone tone = ScreenTone::Plain;
};

// The key pressed before a slot's key to tell that its cable and adapter were checked.
constexpr char kCheckedKey = 'v';

// Columns the slot's part of its line takes in full (key, port and adapter).
int SlotPartColumns(const SlotStatus& slot);

// The slot's line as things stand at `now` (the line goes on carrying what the run wrote
// between its reports), its slot part fitted and padded to slotColumns, so that the states
// of all slots stand one below the other.
SlotLine FormatSlotLine(const SlotStatus& slot, SteadyTime now, int slotColumns, int columns);
// Below a suspect slot's line: why its cable or adapter is in doubt, that it takes no boards
// while held, and the keys that tell it was checked, in lines of at most `columns`, each indented; none for a slot not suspect.
std::vector<std::string> CautionLines(const SlotStatus& slot, int columns);

enum class StationState { Arming, Stopping, Ended };

// Repaired, failed, boards an hour, and what the station does: how to stop it, or that it
// lets the boards in progress finish.
std::string FormatTotalsLine(const StationTotals& totals, StationState state, int columns);

// Off a terminal: one plain line for something that happened on a slot (the events of
// StationSlot), empty when it is not worth a line.
std::string SlotEventLine(const SlotStatus& slot, SlotEvent event);
