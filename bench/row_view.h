// What the bench window shows of a slot on its row, and of the station in its totals line:
// texts in the operator's words (UTF-8), how the state is to stand out, and the bar. Made
// from a copy of the slot's status, so the window never holds an engine lock while it draws.
#pragma once

#include <string>

#include "station/station.h"
#include "serial/port_identity_text.h"
#include "station/station_slot.h"

// How a row's state stands out; always together with its words, never instead of them.
enum class RowTone {
    Plain,     // waiting, starting
    Quiet,     // no adapter, port busy, stopped
    Working,   // a run in progress
    Asking,    // the operator must release the keys
    Doubtful,  // the slot's cable or adapter is in doubt (amber) until «Проверено»
    Passed,    // the last board was repaired
    Failed,    // the last board was not
};

struct RowView {
    std::string key;      // the slot's key: 1 to 9, then a to g
    std::string port;     // COM7, ttyUSB0
    std::string adapter;  // what the system knows of the adapter, most telling first
    // What to do or what goes on first; on a slot in doubt why (the watch's words); that a
    // board failed there is to be tried on another slot; then the last board's outcome and
    // its reason. The window may cut it, and shows it whole in the row's tooltip and its log.
    std::string state;
    RowTone tone = RowTone::Plain;
    int barPermille = 0;  // of the whole image
    std::string timing;   // the line's rate and the time left, or the time the run took
    bool asking = false;
    bool running = false;  // a run in progress: its bar and time move
    bool doubtful = false;  // the slot's cable or adapter is in doubt: «Проверено» is offered

    // The words why take the bar's and the time's place, on two lines: nothing moves there.
    bool Wide() const { return doubtful && !running && !asking; }

    bool operator==(const RowView& other) const;
    bool operator!=(const RowView& other) const { return !(*this == other); }
};

RowView MakeRowView(const SlotStatus& slot, SteadyTime now);

// Repaired, failed, boards an hour and the time since the start; while stopping, that the
// boards in progress are let finish.
std::string TotalsText(const StationTotals& totals, bool stopping);

// The adapter in a few words: its name as the system gives it, VID:PID, and the serial
// number or else the socket that tells identical adapters apart.
std::string AdapterWords(const PortIdentity& port);
