// The command line as a run window: log entries go to standard output one line each (in
// UTF-8: standard output is exactly the log), message boxes to standard error, the bars are
// drawn in place on standard error when it is a terminal.
#pragma once

#include <string>
#include <vector>

#include "cli/progress_display.h"
#include "flash/repair_run.h"
#include "ui/log_list.h"

// The log list of the command line.
class ConsoleLog : public LogListView {
public:
    explicit ConsoleLog(ProgressDisplay& progress) : progress_(progress) {}

    void AddEntry(const char* line) override;
    void EnableAndRepaint() override;
    void ShowMessage(const char* text) override;
    // Entries are held back until the run has cleared the log for the first time, so that
    // what it cleared away never reaches standard output.
    void HoldUntilCleared() { holding_ = true; }
    void Clear();

private:
    ProgressDisplay& progress_;
    bool holding_ = false;
};

class ConsoleWindow : public RunWindow {
public:
    ConsoleWindow(ConsoleLog& log, ProgressDisplay& progress, const char* portName,
                  bool answerKeyPrompt)
        : log_(log), progress_(progress), portName_(portName), answerKeyPrompt_(answerKeyPrompt) {}

    void AppendLog(const char* text) override { AppendLogToList(log_, text); }
    void ShowMessage(const char* text) override { log_.ShowMessage(text); }
    void ShowKeyPrompt(const char* text) override;
    void ClearLog() override { log_.Clear(); }
    bool SelectedPortName(char* name, size_t size) override;
    void SetBarRange(ProgressBar bar, int32_t upper) override { progress_.SetRange(bar, upper); }
    void SetBarPosition(ProgressBar bar, int32_t position) override {
        progress_.SetPosition(bar, position);
    }

private:
    ConsoleLog& log_;
    ProgressDisplay& progress_;
    const char* portName_;
    bool answerKeyPrompt_;
};
