// Several observers heard as one, each in the order it was added: what a front end adds to a
// run it does not drive itself (a station's).
#pragma once

#include <vector>

#include "observe/run_observer.h"

class ObserverList : public RunObserver {
public:
    void Add(RunObserver& observer) { observers_.push_back(&observer); }

    void RunStarted(const RunStart& start) override {
        for (RunObserver* observer : observers_) {
            observer->RunStarted(start);
        }
    }
    void LogEntry(const std::string& line) override {
        for (RunObserver* observer : observers_) {
            observer->LogEntry(line);
        }
    }
    void ProgressChanged(const RunProgress& progress) override {
        for (RunObserver* observer : observers_) {
            observer->ProgressChanged(progress);
        }
    }
    void KeyPrompt(const std::string& text) override {
        for (RunObserver* observer : observers_) {
            observer->KeyPrompt(text);
        }
    }
    void Message(const std::string& text) override {
        for (RunObserver* observer : observers_) {
            observer->Message(text);
        }
    }
    void DeviceWentAway() override {
        for (RunObserver* observer : observers_) {
            observer->DeviceWentAway();
        }
    }
    void RunEnded(const RunEnd& end) override {
        for (RunObserver* observer : observers_) {
            observer->RunEnded(end);
        }
    }

private:
    std::vector<RunObserver*> observers_;
};
