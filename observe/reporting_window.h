// A run window with no screen of its own: what the run reports is turned into UTF-8 texts and
// progress over the whole image and handed to the run's observers (a printer, the record,
// JSON events, a display, a station's slot), each in the order they were added. How the key
// prompt is answered is the owner's choice: at once, with Enter, by a station's slot key.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "flash/log_list.h"
#include "flash/repair_run.h"
#include "observe/progress_tracker.h"
#include "observe/run_observer.h"

// Called once the observers have heard the key prompt (its UTF-8 text); the run goes on when
// it returns. Empty: the prompt is answered at once.
using KeyPromptAnswer = std::function<void(const std::string& text)>;

class ReportingWindow : public RunWindow {
public:
    ReportingWindow(const char* portName, KeyPromptAnswer answer);

    void AddObserver(RunObserver& observer) { observers_.push_back(&observer); }

    // Before the run: log entries are held back until the run first clears the log, so that
    // what it clears away is never reported.
    void Start(const RunStart& start);
    // After the run, with the worker's failure text (Windows-1251) for a failed exchange;
    // abandoned when the operator gave the run up.
    void End(RunOutcome outcome, const char* errorText, bool abandoned = false);

    void AppendLog(const char* text) override { AppendLogToList(log_, text); }
    void ShowMessage(const char* text) override;
    void ShowKeyPrompt(const char* text) override;
    void ClearLog() override { log_.holding = false; }
    bool SelectedPortName(char* name, size_t size) override;
    void SetBarRange(ProgressBar, int32_t) override {}
    void SetBarPosition(ProgressBar bar, int32_t position) override;
    void PortDeviceWentAway() override;

private:
    // The log list's cutting delivers the log one entry at a time.
    struct Log : LogListView {
        explicit Log(ReportingWindow& window) : window(window) {}
        void AddEntry(const char* line) override;
        void EnableAndRepaint() override {}
        void ShowMessage(const char* text) override { window.ShowMessage(text); }

        ReportingWindow& window;
        bool holding = true;
        std::string lastEntry;  // Windows-1251, the port's closing line left out
    };

    std::string FailureText(RunOutcome outcome, const char* errorText) const;

    const char* portName_;
    const KeyPromptAnswer answer_;
    bool deviceWentAway_ = false;
    std::vector<RunObserver*> observers_;
    Log log_;
    ProgressTracker tracker_;
    std::string lastMessage_;  // Windows-1251
};
