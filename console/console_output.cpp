/*
 * Writes lines to standard output and standard error while one status line stays in place on
 * standard error: each write erases the status line, prints, and draws it again, all under one
 * mutex. status_, drawn_ and drawnColumns_ record the text and the width now on screen.
 * TakeStatusAway and DrawStatus expect the caller to hold the mutex. EndStatus leaves a final line
 * standing that later writes do not erase.
 */
#include "console/console_output.h"

#include "console/status_line.h"

namespace {

// Taken when the terminal reports no width.
constexpr int kWidthWhenUnknown = 80;

}  // namespace

void ConsoleOutput::WriteOut(const std::string& line) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Output sent elsewhere than the terminal leaves the status line alone.
    if (streams_.outOnTerminal) {
        TakeStatusAway();
    }
    std::fputs(line.c_str(), streams_.out);
    std::fputc('\n', streams_.out);
    std::fflush(streams_.out);
    if (streams_.outOnTerminal) {
        DrawStatus();
    }
}

void ConsoleOutput::WriteErr(const std::string& line) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Standard output is flushed first so its buffered lines land on screen before this one.
    std::fflush(streams_.out);
    TakeStatusAway();
    std::fputs(line.c_str(), streams_.err);
    std::fputc('\n', streams_.err);
    DrawStatus();
    std::fflush(streams_.err);
}

void ConsoleOutput::Ask(const std::string& question) {
    std::lock_guard<std::mutex> hold(mutex_);
    std::fflush(streams_.out);
    TakeStatusAway();
    // With status_ empty, DrawStatus and RedrawStatus do nothing until ShowStatus gives a new
    // line.
    status_.clear();
    std::fputs(question.c_str(), streams_.err);
    std::fflush(streams_.err);
}

int ConsoleOutput::StatusColumns() const {
    if (!streams_.statusOnTerminal) {
        return 0;
    }
    const int width = TerminalColumns(streams_.err);
    // E.g. a width of 120 gives 119; an unknown width gives 79.
    return (width > 0 ? width : kWidthWhenUnknown) - 1;
}

void ConsoleOutput::ShowStatus(const std::string& line) {
    if (!streams_.statusOnTerminal) {
        return;
    }
    std::lock_guard<std::mutex> hold(mutex_);
    status_ = line;
    DrawStatus();
    std::fflush(streams_.err);
}

void ConsoleOutput::RedrawStatus(const std::string& line) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Empty after Ask or EndStatus, or before the first ShowStatus: nothing is drawn then.
    if (status_.empty()) {
        return;
    }
    status_ = line;
    DrawStatus();
    std::fflush(streams_.err);
}

void ConsoleOutput::EndStatus(const std::string& line) {
    if (!streams_.statusOnTerminal) {
        return;
    }
    std::lock_guard<std::mutex> hold(mutex_);
    status_ = line;
    DrawStatus();
    // The line break leaves this line in the scrollback; drawn_ false keeps the next write from
    // erasing it.
    std::fputc('\n', streams_.err);
    std::fflush(streams_.err);
    status_.clear();
    drawn_ = false;
}

void ConsoleOutput::TakeStatusAway() {
    if (!drawn_) {
        return;
    }
    if (streams_.controls.clearToEnd.empty()) {
        // Without a clear-to-end control the drawn width is overwritten with spaces and the cursor
        // sent back to the line's start.
        std::fprintf(streams_.err, "\r%*s\r", drawnColumns_, "");
    } else {
        std::fprintf(streams_.err, "\r%s", streams_.controls.clearToEnd.c_str());
    }
    std::fflush(streams_.err);
    drawn_ = false;
}

// Drawn from the line's start; what is left of a longer line before is cleared.
void ConsoleOutput::DrawStatus() {
    if (!streams_.statusOnTerminal || status_.empty()) {
        return;
    }
    const int columns = DisplayColumns(status_);
    std::fputc('\r', streams_.err);
    std::fputs(status_.c_str(), streams_.err);
    if (streams_.controls.clearToEnd.empty()) {
        // A shorter line than before is followed by enough spaces to blank the rest, then drawn
        // again so the cursor ends after it; e.g. 40 drawn, 30 now gives 10 spaces.
        if (drawn_ && drawnColumns_ > columns) {
            std::fprintf(streams_.err, "%*s\r", drawnColumns_ - columns, "");
            std::fputs(status_.c_str(), streams_.err);
        }
    } else {
        std::fputs(streams_.controls.clearToEnd.c_str(), streams_.err);
    }
    drawn_ = true;
    drawnColumns_ = columns;
}
