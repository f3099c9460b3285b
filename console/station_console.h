// The station's screen on a stream: on a terminal, one line per slot and the totals, redrawn
// in place a few times a second and fitted to the terminal's width; off a terminal, one plain
// line per thing that happened. A bell sounds when a slot asks the operator and when one turns
// suspect. A notice of the whole bench (it fails alike) stands above the totals while it holds;
// off a terminal it is printed once.
#pragma once

#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

#include "console/station_screen.h"
#include "console/terminal.h"
#include "station/station.h"

class StationConsole {
public:
    // terminal: the stream is a terminal whose controls these are.
    StationConsole(std::FILE* stream, bool terminal, const TerminalControls& controls);

    // From any thread: something happened on a slot (StationSlot's events).
    void Changed(const Station& station, int slot, SlotEvent event);

    // From the main thread: the bench's notice (empty: none), shown from the next Draw on.
    void SetBenchNotice(const std::string& notice);
    // From the main thread: brings the screen up to date.
    void Draw(const Station& station);
    // The last screen, left standing, with the totals.
    void Finish(const Station& station);

private:
    void DrawScreen(const Station& station, StationState state);
    void PrintPending();

    std::FILE* const stream_;
    const bool inPlace_;
    const TerminalControls controls_;
    std::mutex mutex_;
    std::deque<std::string> pending_;  // plain lines not yet printed
    bool bell_ = false;
    int linesDrawn_ = 0;
    std::string notice_;
    std::string benchNotice_;
    std::string benchNoticePrinted_;
};
