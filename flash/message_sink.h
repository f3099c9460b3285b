// The two ways a run reports to the operator: a line into the log and a modal message box.
// The window, the command line, the station and the tests each provide them.
#pragma once

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Appends a text of one or more CR LF-ended lines to the log (the log list's cutting).
    virtual void AppendLog(const char* text) = 0;
    // Shows a text in a modal message box with one OK button; returns after OK.
    virtual void ShowMessage(const char* text) = 0;
};
