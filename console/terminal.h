// What the status line and the station's screen need from a terminal: its width now, how
// to clear the rest of a line, move up a line and colour text, and whether its size changed. One
// implementation per platform: terminfo and TIOCGWINSZ with SIGWINCH on POSIX (terminal_posix.cpp),
// the console API on Windows (terminal_win32.cpp).
#pragma once

#include <cstdio>
#include <string>

struct TerminalControls {
    // Clears from the cursor to the end of the line; empty when the terminal has no such
    // control, and the rest of a line is then overwritten with spaces.
    std::string clearToEnd;
    // Moves the cursor one line up; empty when the terminal cannot, and a screen of several
    // lines is then not redrawn in place.
    std::string lineUp;
    // Foreground colours and back to normal; all empty when the terminal has no colours.
    std::string green;
    std::string red;
    std::string yellow;
    std::string normal;
};

// Learns the controls of the terminal on stream (a terminal: see IsTerminal) and starts
// following its size changes.
TerminalControls QueryTerminal(std::FILE* stream);

// The width of the terminal on stream now, in columns; 0 when it cannot be learnt.
int TerminalColumns(std::FILE* stream);

// Counts the size changes seen since QueryTerminal; compared between draws.
unsigned TerminalResizeCount();
