// The run for a person: each log entry a line on standard output (unless the output carries
// JSON events instead), messages and the key prompt's text on standard error.
#pragma once

#include "console/console_output.h"
#include "observe/run_observer.h"

class ConsolePrinter : public RunObserver {
public:
    ConsolePrinter(ConsoleOutput& output, bool printLog) : output_(output), printLog_(printLog) {}

    void LogEntry(const std::string& line) override {
        if (printLog_) {
            output_.WriteOut(line);
        }
    }
    void KeyPrompt(const std::string& text) override { output_.WriteErr(text); }
    void Message(const std::string& text) override { output_.WriteErr(text); }
    // Told apart from a board that does not answer, which the run's own texts would suggest.
    void DeviceWentAway() override {
        output_.WriteErr(u8"Адаптер отключён: порт пропал во время прошивки");
    }

private:
    ConsoleOutput& output_;
    const bool printLog_;
};
