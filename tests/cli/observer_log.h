// A run observer for the tests: everything it hears, in order, as short texts.
#pragma once

#include <string>
#include <vector>

#include "cli/console_output.h"
#include "cli/json_events.h"
#include "cli/run_observer.h"

// Keeps every callback as one line of heard, in arrival order, such as "progress <stage name>
// 2500/114800"; progress keeps the full reports, and end keeps only the last RunEnded.
struct ObserverLog : RunObserver {
    std::vector<std::string> heard;
    std::vector<RunProgress> progress;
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

// Console streams that are files, read back by the tests.
struct CapturedStreams {
    // Anonymous temporary files, which the standard library removes once the destructor closes
    // them.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();

    ~CapturedStreams() {
        std::fclose(out);
        std::fclose(err);
    }
    ConsoleOutput::Streams Streams() const {
        ConsoleOutput::Streams streams;
        streams.out = out;
        streams.err = err;
        return streams;
    }
    static std::string Read(std::FILE* file) {
        // Flushing first makes buffered console writes reach the file; rewind then reads from the
        // start, so every call returns all that was written so far.
        std::fflush(file);
        std::rewind(file);
        std::string text;
        char block[4096];
        size_t count;
        while ((count = std::fread(block, 1, sizeof(block), file)) > 0) {
            text.append(block, count);
        }
        return text;
    }
    // The lines written to standard output.
    std::vector<std::string> OutLines() const {
        std::vector<std::string> lines;
        std::string text = Read(out);
        size_t begin = 0;
        // Only newline-terminated lines are returned; text after the last newline is left out.
        for (size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
            lines.push_back(text.substr(begin, end - begin));
        }
        return lines;
    }
};
