// The log list's line cutting, shared by the window's list box and the command line: a
// text is cut at CR LF and at a lone CR, each line becomes one entry.
#pragma once

#include <cstddef>

constexpr size_t kLogTextLimit = 4096;

// What the cutting needs from a list control.
class LogListView {
public:
    virtual ~LogListView() = default;
    // Adds one entry (no CR in it) after all others.
    virtual void AddEntry(const char* line) = 0;
    // Enables the list and has it repaint at once.
    virtual void EnableAndRepaint() = 0;
    // Modal message box with one OK button.
    virtual void ShowMessage(const char* text) = 0;
};

// AppendLog's algorithm: refuses texts longer than kLogTextLimit bytes with a message box.
// Always returns 0.
int AppendLogToList(LogListView& list, const char* text);
