// What the bench window's whole life adds up to across the stations it runs: a change of
// settings ends one station and starts the next, and neither the exit code nor a /boards
// limit may forget the runs of the earlier ones. Exit codes as the console station's: 0
// when every run repaired its board and every record was written, 1 otherwise, 2 when no
// station ever started (its plan failed, or the settings were cancelled).
#pragma once

#include "station/station.h"

class BenchTally {
public:
    void StationStarted() { started_ = true; }
    // A station has ended: its runs are the window's from here on. recordLost: a record of
    // it could not be written.
    void StationEnded(const StationTotals& totals, bool recordLost);

    // With the totals of the station running now (none: zero totals).
    StationTotals Totals(const StationTotals& running) const;
    int ExitCode(const StationTotals& running, bool recordLost) const;

    // Of a limit of boards for the window's life (0: none), how many the next station may
    // still take: 0 for no limit, negative when the limit has been reached.
    int BoardsLeft(int limit) const;

private:
    bool started_ = false;
    bool recordLost_ = false;
    StationTotals ended_;
};
