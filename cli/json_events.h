// The run as machine-readable events on standard output, one JSON object a line: start,
// log, progress (at most ten a second, and at every change of stage), key_prompt, message,
// and end with the run's record; a station's slot turned suspect or cleared. Described in
// the README and in --help.
#pragma once

#include <nlohmann/json.hpp>

#include "console/console_output.h"
#include "observe/run_observer.h"
#include "records/run_record.h"
#include "report/slot_watch.h"

class JsonEventStream : public RunObserver {
public:
    // The recorder must hear the run's end before this stream, whose end event carries the
    // record. slot: written to every event when above 0 (the station's slot).
    JsonEventStream(ConsoleOutput& output, const RunRecorder& recorder, int slot = 0)
        : output_(output), recorder_(recorder), slot_(slot) {}

    void RunStarted(const RunStart& start) override;
    void LogEntry(const std::string& line) override;
    void ProgressChanged(const RunProgress& progress) override;
    void KeyPrompt(const std::string& text) override;
    void Message(const std::string& text) override;
    void DeviceWentAway() override;
    void RunEnded(const RunEnd& end) override;

private:
    nlohmann::ordered_json Event(const char* name) const;
    void Write(const nlohmann::ordered_json& event);

    ConsoleOutput& output_;
    const RunRecorder& recorder_;
    const int slot_;
    bool progressWritten_ = false;
    RunProgress lastWritten_;
};

// A station's slot as the watch of its slots judged it: {"event":"slot_suspect","slot",
// "port","adapter","evidence"} when it turned suspect, {"event":"slot_cleared","slot","port",
// "adapter"} when it was checked or the whole bench fails alike; null for the other changes.
nlohmann::ordered_json SlotWatchEvent(const SlotChange& change);
