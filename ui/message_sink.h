// The two ways the program reports to the operator: a line into the log list and a modal
// message box. The window, the command line and the tests each provide them.
#pragma once

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Appends a text of one or more CR LF-ended lines to the log (the log list's cutting).
    virtual void AppendLog(const char* text) = 0;
    // Shows a text in a modal message box with one OK button; returns after OK.
    virtual void ShowMessage(const char* text) = 0;
};
