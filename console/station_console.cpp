/*
 * Shows the station either as a block redrawn in place, on a terminal that can move the cursor up,
 * or as plain lines appended one per event. Changed, from any thread, records the bell and queues
 * event lines; Draw and Finish, from the main thread, print what is queued and the notices, or
 * rebuild the whole screen. mutex_ guards the queue, the bell, the notices and linesDrawn_, which
 * tells the next DrawScreen how far to move up.
 */
#include "console/station_console.h"

#include <algorithm>
#include <vector>

#include "console/station_screen.h"
#include "console/text_fit.h"

namespace {

constexpr int kWidthWhenUnknown = 80;

// A reference is returned, so Plain gets a static empty string; an empty colour leaves the state
// uncoloured in DrawScreen.
const std::string& ToneColour(ScreenTone tone, const TerminalControls& controls) {
    switch (tone) {
        case ScreenTone::Good:
            return controls.green;
        case ScreenTone::Bad:
            return controls.red;
        case ScreenTone::Attention:
            return controls.yellow;
        case ScreenTone::Plain:
            break;
    }
    static const std::string none;
    return none;
}

}  // namespace

StationConsole::StationConsole(std::FILE* stream, bool terminal, const TerminalControls& controls)
    : stream_(stream), inPlace_(terminal && !controls.lineUp.empty()), controls_(controls) {}

void StationConsole::Changed(const Station& station, int slot, SlotEvent event) {
    std::lock_guard<std::mutex> hold(mutex_);
    // The bell is collected in either mode, but only DrawScreen rings and clears it.
    bell_ = bell_ || event == SlotEvent::Asking || event == SlotEvent::Suspect;
    // In place, the next screen shows the slot anyway; Redrawn events carry no plain line.
    if (inPlace_ || event == SlotEvent::Redrawn) {
        return;
    }
    for (const SlotStatus& status : station.Statuses()) {
        if (status.number == slot) {
            const std::string line = SlotEventLine(status, event);
            // SlotEventLine may have nothing to say for an event, and then nothing is queued.
            if (!line.empty()) {
                pending_.push_back(line);
            }
        }
    }
}

void StationConsole::SetBenchNotice(const std::string& notice) {
    std::lock_guard<std::mutex> hold(mutex_);
    benchNotice_ = notice;
}

void StationConsole::Draw(const Station& station) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!inPlace_) {
        PrintPending();
        // Printed once per change; clearing prints nothing but lets the same notice print again
        // later.
        if (benchNotice_ != benchNoticePrinted_) {
            benchNoticePrinted_ = benchNotice_;
            if (!benchNotice_.empty()) {
                std::fprintf(stream_, "%s\n", benchNotice_.c_str());
            }
        }
        const std::string notice = station.Notice();
        if (notice != notice_) {
            notice_ = notice;
            // A notice that changes back to one seen earlier is printed again, since only the last
            // one is kept.
            if (!notice.empty()) {  // a notice no longer true is not printed again
                std::fprintf(stream_, "%s\n", notice.c_str());
            }
        }
        std::fflush(stream_);
        return;
    }
    // The totals line reads arming or stopping according to the station.
    DrawScreen(station, station.Arming() ? StationState::Arming : StationState::Stopping);
}

void StationConsole::Finish(const Station& station) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (inPlace_) {
        DrawScreen(station, StationState::Ended);
        return;
    }
    PrintPending();
    std::fprintf(stream_, "%s\n",
                 FormatTotalsLine(station.Totals(), StationState::Ended, 1000).c_str());
    std::fflush(stream_);
}

void StationConsole::PrintPending() {
    while (!pending_.empty()) {
        std::fprintf(stream_, "%s\n", pending_.front().c_str());
        pending_.pop_front();
    }
}

// From the first line of the last screen down: each line is written whole and the rest of
// it cleared, so a narrower terminal or a shorter text leaves nothing behind. One column is
// left free, so that no terminal wraps a line however it treats its last column.
void StationConsole::DrawScreen(const Station& station, StationState state) {
    const int width = TerminalColumns(stream_);
    const int columns = (width > 0 ? width : kWidthWhenUnknown) - 1;
    std::string screen;
    for (int i = 0; i < linesDrawn_; ++i) {
        // Moves the cursor up over the last screen so the new one overwrites it.
        screen += controls_.lineUp;
    }
    const SteadyTime now = std::chrono::steady_clock::now();
    const std::vector<SlotStatus> slots = station.Statuses();
    int slotColumns = 0;
    for (const SlotStatus& slot : slots) {
        // The widest slot part sets one width for all slots, so the states line up.
        slotColumns = std::max(slotColumns, SlotPartColumns(slot));
    }
    // A terminal that cannot clear the rest of a line has it overwritten with spaces.
    auto ended = [&](const std::string& text) {
        // Measured on the text without colour codes, so padding counts only visible columns.
        return controls_.clearToEnd.empty()
                   ? std::string(static_cast<size_t>(std::max(0, columns - DisplayColumns(text))),
                                 ' ')
                   : controls_.clearToEnd;
    };
    int lines = 0;
    for (const SlotStatus& slot : slots) {
        const SlotLine line = FormatSlotLine(slot, now, slotColumns, columns);
        const std::string& colour = ToneColour(line.tone, controls_);
        const std::string text = line.slot + " " + line.state;
        screen += "\r" + line.slot + " " +
                  (colour.empty() ? line.state : colour + line.state + controls_.normal) +
                  ended(text) + "\n";
        ++lines;
        for (const std::string& caution : CautionLines(slot, columns)) {
            screen += "\r" + controls_.yellow + caution + controls_.normal + ended(caution) + "\n";
            ++lines;
        }
    }
    std::vector<std::string> notices;
    // The station's notice is cut to one line; the bench notice is wrapped over as many as it
    // needs.
    const std::string notice = Cut(station.Notice(), columns);
    if (!notice.empty()) {
        notices.push_back(notice);
    }
    for (const std::string& line : Wrapped(benchNotice_, columns)) {
        notices.push_back(line);
    }
    for (const std::string& line : notices) {
        screen += "\r" + line + ended(line) + "\n";
        ++lines;
    }
    const std::string totals = FormatTotalsLine(station.Totals(), state, columns);
    screen += "\r" + totals + ended(totals) + "\n";
    ++lines;
    // Blank lines cover what a taller screen left; e.g. 6 lines before and 4 now gives 2 blank
    // lines, and linesDrawn_ stays 6, so the screen never shrinks.
    for (int i = lines; i < linesDrawn_; ++i) {
        screen += "\r" + ended(std::string()) + "\n";  // a line of a longer screen before
        ++lines;
    }
    // The bell rings once per screen, however many events asked for it.
    if (bell_) {
        screen += "\a";
        bell_ = false;
    }
    std::fputs(screen.c_str(), stream_);
    std::fflush(stream_);
    linesDrawn_ = lines;
}
