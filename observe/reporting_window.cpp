/*
 * Adapts the run's RunWindow calls into RunObserver calls. Texts go from Windows-1251 to UTF-8,
 * and bar positions become byte progress through a ProgressTracker; each call is forwarded to
 * every observer in order. Start must come first to reset the per-run state and hold the log until
 * ClearLog. End gathers the outcome, the failure text and the device's going away into one RunEnd.
 */
#include "observe/reporting_window.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "observe/utf8_text.h"

namespace {

// The line every run logs as it closes the port: never the reason a run ended.
constexpr char kPortClosedLine[] = "Закрыли порт";

// A failure text as one UTF-8 text: CR LF as line breaks, none at its end.
std::string FailureTextOf(const std::string& cp1251) {
    // Every CR is dropped and trailing LFs are trimmed: "A\r\nB\r\n" becomes "A\nB".
    std::string text;
    for (char c : ToUtf8(cp1251.c_str())) {
        if (c != '\r') {
            text += c;
        }
    }
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

}  // namespace

// The tracker starts from a default ImageFacts until Start builds one from the run's image.
ReportingWindow::ReportingWindow(const char* portName, KeyPromptAnswer answer)
    : portName_(portName), answer_(std::move(answer)), log_(*this), tracker_(ImageFacts()) {}

void ReportingWindow::Start(const RunStart& start) {
    log_.holding = true;
    log_.lastEntry.clear();
    lastMessage_.clear();
    deviceWentAway_ = false;
    // A fresh tracker for each run, so a previous run's stage, chunks and published flag do not
    // suppress or skew this run's first progress.
    tracker_ = ProgressTracker(start.image);
    for (RunObserver* observer : observers_) {
        observer->RunStarted(start);
    }
}

void ReportingWindow::End(RunOutcome outcome, const char* errorText, bool abandoned) {
    RunEnd end;
    end.wallTime = std::chrono::system_clock::now();
    end.time = std::chrono::steady_clock::now();
    end.outcome = outcome;
    end.failureText = FailureText(outcome, errorText);
    end.deviceWentAway = deviceWentAway_;
    end.abandoned = abandoned;
    for (RunObserver* observer : observers_) {
        observer->RunEnded(end);
    }
}

void ReportingWindow::Log::AddEntry(const char* line) {
    // Entries before the first ClearLog are dropped: neither kept as lastEntry nor sent to
    // observers.
    if (holding) {
        return;
    }
    // The closing line is not kept, so lastEntry still holds the line logged before it, which
    // FailureText may report.
    if (std::strcmp(line, kPortClosedLine) != 0) {
        lastEntry = line;
    }
    const std::string text = ToUtf8(line);
    for (RunObserver* observer : window.observers_) {
        observer->LogEntry(text);
    }
}

void ReportingWindow::ShowMessage(const char* text) {
    lastMessage_ = text;
    const std::string utf8 = ToUtf8(text);
    for (RunObserver* observer : observers_) {
        observer->Message(utf8);
    }
}

void ReportingWindow::ShowKeyPrompt(const char* text) {
    const std::string utf8 = ToUtf8(text);
    for (RunObserver* observer : observers_) {
        observer->KeyPrompt(utf8);
    }
    // Observers hear the prompt before the answer runs; with no answer the call returns at once
    // and the run goes on.
    if (answer_) {
        answer_(utf8);
    }
}

void ReportingWindow::PortDeviceWentAway() {
    deviceWentAway_ = true;
    for (RunObserver* observer : observers_) {
        observer->DeviceWentAway();
    }
}

bool ReportingWindow::SelectedPortName(char* name, size_t size) {
    // The name must fit with its terminator: a 4-character name needs a size of at least 5; a null
    // name or a smaller buffer gives false and leaves the buffer untouched.
    if (portName_ == nullptr || std::strlen(portName_) >= size) {
        return false;
    }
    std::snprintf(name, size, "%s", portName_);
    return true;
}

void ReportingWindow::SetBarPosition(ProgressBar bar, int32_t position) {
    // One bar reading may yield several steps, as when stages were skipped; each step reaches all
    // observers before the next.
    for (const RunProgress& progress :
         tracker_.SetPosition(bar, position, std::chrono::steady_clock::now())) {
        for (RunObserver* observer : observers_) {
            observer->ProgressChanged(progress);
        }
    }
}

// The worker's text for a failed exchange; otherwise what the run said last: the message it
// showed before the worker started, or the line it logged about a wait given up.
std::string ReportingWindow::FailureText(RunOutcome outcome, const char* errorText) const {
    switch (outcome) {
        case RunOutcome::Succeeded:
            return std::string();
        case RunOutcome::Failed:
            return FailureTextOf(errorText);
        case RunOutcome::WaitAbandoned:
            return FailureTextOf(log_.lastEntry);
        case RunOutcome::EndedBeforeWorker:
            break;
    }
    // Reached for EndedBeforeWorker: the last shown message is preferred; with none, the last log
    // entry is used.
    return FailureTextOf(lastMessage_.empty() ? log_.lastEntry : lastMessage_);
}
