// A run observer for the tests: everything it hears, in order, as short texts.
#pragma once

#include <string>
#include <vector>

#include "observe/run_observer.h"

// Each callback becomes one line in heard, prefixed by its kind, so a test can compare the whole
// order of calls as one vector. Progress reports and the end report are also kept as structs, so
// their fields can be checked.
struct ObserverLog : RunObserver {
    std::vector<std::string> heard;
    std::vector<RunProgress> progress;
    // Only the last RunEnded report is kept; a later run's end overwrites it.
    RunEnd end;

    void RunStarted(const RunStart& start) override { heard.push_back("start " + start.portName); }
    void LogEntry(const std::string& line) override { heard.push_back("log " + line); }
    void ProgressChanged(const RunProgress& report) override {
        progress.push_back(report);
        heard.push_back(std::string("progress ") + StageName(report.stage) + " " +
                        std::to_string(report.bytesSent) + "/" + std::to_string(report.bytesTotal));
    }
    void KeyPrompt(const std::string& text) override { heard.push_back("prompt " + text); }
    void Message(const std::string& text) override { heard.push_back("message " + text); }
    void RunEnded(const RunEnd& report) override {
        end = report;
        heard.push_back("end " + report.failureText);
    }
};
