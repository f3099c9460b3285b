// The station as the operator reads it: one line per slot (its key, port and adapter, and
// what it is doing: waiting for a board, the stage with bar, rate and time left, the key
// prompt, PASS or FAIL with the reason and time) and a line of totals. Each line is fitted
// to the width given. The state is always in words: colour, where the terminal has it, only
// underlines it.
#pragma once

#include <cstdint>
#include <string>

#include "cli/station.h"

// How a slot's state is to be coloured.
enum class ScreenTone { Plain, Good, Bad, Attention };

// A slot's line in two parts: the slot (key, port, adapter) and its state, which may be
// coloured; together they take at most the columns asked for.
struct SlotLine {
    std::string slot;
    std::string state;
    ScreenTone tone = ScreenTone::Plain;
};

// What the line has carried of the run in progress, as the line's own rate makes it.
struct RunNumbers {
    int64_t carried = 0;
    int64_t total = 0;
    double rate = 0;          // bytes a second; 0 while not known
    double secondsLeft = -1;  // negative while not known
};

SlotLine FormatSlotLine(const SlotStatus& slot, const RunNumbers& run, int columns);
std::string FormatTotalsLine(const StationTotals& totals, bool stopping, int columns);

// Off a terminal: one plain line for something that happened on a slot.
std::string SlotEventLine(const SlotStatus& slot, const std::string& event);
