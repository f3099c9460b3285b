// The record of one run, as a JSON object for a line of a records file and for the end of
// the JSON events. Its fields (format 1) are described in the README; new fields may be
// added within a format, a changed meaning takes a new format number.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "observe/run_observer.h"
#include "records/prompt_counter.h"

constexpr int kRecordFormat = 1;

// The outcome as a record names it: "repaired", "failed" or "not started".
const char* OutcomeName(RunOutcome outcome);
// The same for an ended run, and "not finished" for one the operator gave up.
const char* OutcomeName(const RunEnd& end);

class RunRecorder : public RunObserver {
public:
    // slot: the station's slot the run belongs to, written to the record when above 0.
    explicit RunRecorder(int slot = 0) : slot_(slot) {}

    void RunStarted(const RunStart& start) override;
    void LogEntry(const std::string& line) override {
        log_.push_back(line);
        prompts_.Line(line);
    }
    void ProgressChanged(const RunProgress& progress) override {
        bytesSent_ = progress.bytesSent;
        stage_ = progress.stage;
    }
    void RunEnded(const RunEnd& end) override;

    // Complete once the run has ended.
    const nlohmann::ordered_json& Record() const { return record_; }

private:
    const int slot_;
    RunStart start_;
    int64_t bytesSent_ = 0;
    RunStage stage_ = RunStage::FirstLoader;
    PromptCounter prompts_;
    std::vector<std::string> log_;
    nlohmann::ordered_json record_;
};
