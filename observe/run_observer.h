// What one repair run reports to its observers (the record, the JSON events, a display, a
// station's slot): its start, each log entry, progress over the whole image, the key
// prompt, messages and its end. Texts are UTF-8. An observer belongs to one run; several
// runs in one process each have their own.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "flash/repair_run.h"
#include "observe/image_facts.h"
#include "serial/port_identity.h"

using SteadyTime = std::chrono::steady_clock::time_point;
using WallTime = std::chrono::system_clock::time_point;

struct RunStart {
    WallTime wallTime;
    SteadyTime time;
    std::string program;  // the program that ran it: "repairveld", "RepairVELDBench"...
    std::string toolVersion;
    std::string hostName;
    std::string portName;
    PortIdentity portIdentity;
    ImageFacts image;
};

// The segment being sent; Done once the last one has gone.
enum class RunStage { FirstLoader, MainImage, Fill, Done };

// The stage as events and records name it: "first_loader", "main_image", "fill", "done".
const char* StageName(RunStage stage);
// The stage in the operator's words, UTF-8: «Первый загрузчик», «Основной образ»...
const char* StageWords(RunStage stage);

struct RunProgress {
    SteadyTime time;
    RunStage stage = RunStage::FirstLoader;
    // Image bytes the board has taken as far as the progress tells: whole segments before
    // the current stage and 100 bytes per chunk of the current one.
    int64_t bytesSent = 0;
    // All three segments; 0 when the image's layout was not known at the start.
    int64_t bytesTotal = 0;
};

struct RunEnd {
    WallTime wallTime;
    SteadyTime time;
    RunOutcome outcome = RunOutcome::EndedBeforeWorker;
    // Why the run did not repair the board; empty after a repair.
    std::string failureText;
    // The port's device went away during the run: its adapter was pulled out.
    bool deviceWentAway = false;
    // The operator gave the run up before it could end (a station's second stop request).
    bool abandoned = false;
    // The run ended on a station's slot whose cable or adapter was in doubt (the bench's
    // watch of its slots): a failed board is to be tried again on another slot.
    bool slotSuspect = false;
};

class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void RunStarted(const RunStart&) {}
    virtual void LogEntry(const std::string& /*line*/) {}
    virtual void ProgressChanged(const RunProgress&) {}
    // The operator is asked to act; the run goes on once the prompt is answered.
    virtual void KeyPrompt(const std::string& /*text*/) {}
    virtual void Message(const std::string& /*text*/) {}
    // The port's adapter was pulled out; the run's failure follows.
    virtual void DeviceWentAway() {}
    virtual void RunEnded(const RunEnd&) {}
};
