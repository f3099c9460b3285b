// A run window for the engine's tests: records every log text, message box, bar change and
// clear in one ordered list, and lets a test act when a message box opens.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "flash/repair_run.h"

class TestWindow : public RunWindow {
public:
    // What the window saw, in order: "log:<text>", "box:<text>", "clear", "gone" (the port's
    // device went away).
    std::vector<std::string> actions;
    std::vector<std::string> logTexts;
    std::vector<std::string> boxes;
    std::string selectedPort;  // empty: nothing selected
    int32_t ranges[2] = {-1, -1};
    int32_t positions[2] = {-1, -1};
    // Called while a message box is open, with its text.
    std::function<void(const std::string&)> onMessage;

    void AppendLog(const char* text) override {
        actions.push_back(std::string("log:") + text);
        logTexts.push_back(text);
    }
    void ShowMessage(const char* text) override {
        actions.push_back(std::string("box:") + text);
        boxes.push_back(text);
        if (onMessage) {
            onMessage(text);
        }
    }
    void PortDeviceWentAway() override { actions.push_back("gone"); }
    void ClearLog() override {
        actions.push_back("clear");
        logTexts.clear();
    }
    bool SelectedPortName(char* name, size_t size) override {
        if (selectedPort.empty() || selectedPort.size() >= size) {
            return false;
        }
        selectedPort.copy(name, selectedPort.size());
        name[selectedPort.size()] = '\0';
        return true;
    }
    void SetBarRange(ProgressBar bar, int32_t upper) override {
        ranges[static_cast<int>(bar)] = upper;
    }
    void SetBarPosition(ProgressBar bar, int32_t position) override {
        positions[static_cast<int>(bar)] = position;
    }

    // The log as one text, every append joined.
    std::string Log() const {
        std::string all;
        for (const std::string& text : logTexts) {
            all += text;
        }
        return all;
    }
};
