// Standard output and standard error of the command line, with the status line drawn in
// place on the terminal: a line written to either stream takes the status line away first
// and puts it back after, so that nothing tears it and no copy of it scrolls away. Lines
// from several threads never mix.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

#include "console/terminal.h"

class ConsoleOutput {
public:
    struct Streams {
        std::FILE* out = stdout;
        std::FILE* err = stderr;
        // Standard output goes to the terminal that shows the status line.
        bool outOnTerminal = false;
        // The status line is drawn only when err is a terminal.
        bool statusOnTerminal = false;
        TerminalControls controls;
    };

    explicit ConsoleOutput(const Streams& streams) : streams_(streams) {}

    // Each adds a line break.
    void WriteOut(const std::string& line);
    void WriteErr(const std::string& line);
    // A question on standard error answered on the same line: the status line stays away
    // until it is shown again.
    void Ask(const std::string& question);

    bool StatusShown() const { return streams_.statusOnTerminal; }
    // Columns a status line may take now: one less than the terminal's width, so that no
    // terminal wraps it however it treats its last column.
    int StatusColumns() const;
    void ShowStatus(const std::string& line);
    // The same status drawn again, e.g. at a new width, only while one is on the screen: a
    // question asked meanwhile keeps its line.
    void RedrawStatus(const std::string& line);
    // Replaces the status line with a line that stays.
    void EndStatus(const std::string& line);

private:
    void TakeStatusAway();
    void DrawStatus();

    const Streams streams_;
    std::mutex mutex_;
    std::string status_;
    bool drawn_ = false;
    int drawnColumns_ = 0;
};
