// A run recorded and its record appended to a records file as the run ends: the observer a
// front end adds wherever runs are to be recorded.
#pragma once

#include <string>

#include "records/run_record.h"

class RecordWriter : public RunObserver {
public:
    // file: the records file; empty: the record is made but not written.
    RecordWriter(std::string file, int slot) : file_(std::move(file)), recorder_(slot) {}

    void RunStarted(const RunStart& start) override { recorder_.RunStarted(start); }
    void LogEntry(const std::string& line) override { recorder_.LogEntry(line); }
    void ProgressChanged(const RunProgress& progress) override {
        recorder_.ProgressChanged(progress);
    }
    void RunEnded(const RunEnd& end) override;

    const RunRecorder& Recorder() const { return recorder_; }
    // Why the record could not be written; empty when it was (or none was asked for).
    const std::string& Error() const { return error_; }

private:
    const std::string file_;
    RunRecorder recorder_;
    std::string error_;
};
