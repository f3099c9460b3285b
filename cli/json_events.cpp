/*
 * Turns the run's observer callbacks into JSON objects, one a line, written to standard output
 * through the console output. Each event starts from Event, which sets the name and, for a station
 * slot above 0, the slot number. Progress events are thinned by time and stage, and the end event
 * carries the recorder's record. SlotWatchEvent turns a station's slot changes into their own
 * events, apart from any run.
 */
#include "cli/json_events.h"

#include "observe/utf8_text.h"
#include "records/json_text.h"
#include "records/utc_time.h"
#include "report/slot_watch_json.h"

namespace {

// Least time between two written progress events of one stage.
constexpr std::chrono::milliseconds kProgressPause(100);

}  // namespace

nlohmann::ordered_json JsonEventStream::Event(const char* name) const {
    nlohmann::ordered_json event;
    event["event"] = name;
    if (slot_ > 0) {
        event["slot"] = slot_;
    }
    return event;
}

void JsonEventStream::Write(const nlohmann::ordered_json& event) {
    output_.WriteOut(JsonText(event));
}

void JsonEventStream::RunStarted(const RunStart& start) {
    // Each run's first progress event is written whatever its time.
    progressWritten_ = false;
    nlohmann::ordered_json event = Event("start");
    event["format"] = kRecordFormat;
    event["time"] = FormatUtcTime(start.wallTime);
    // A run without a port name gets null, not an empty string.
    event["port"] = start.portName.empty()
                        ? nlohmann::ordered_json()
                        : nlohmann::ordered_json(NativeToUtf8(start.portName.c_str()));
    event["image"] = NativeToUtf8(start.image.path.c_str());
    event["total"] = start.image.TotalBytes();
    Write(event);
}

void JsonEventStream::LogEntry(const std::string& line) {
    nlohmann::ordered_json event = Event("log");
    event["text"] = line;
    Write(event);
}

void JsonEventStream::ProgressChanged(const RunProgress& progress) {
    // The pause is measured from the last written event, not the last one seen: with events at 0,
    // 60 and 110 ms in one stage, the first and third are written, and a change of stage is
    // written at once.
    const bool due = !progressWritten_ || progress.stage != lastWritten_.stage ||
                     progress.time - lastWritten_.time >= kProgressPause;
    if (!due) {
        return;
    }
    nlohmann::ordered_json event = Event("progress");
    event["stage"] = StageName(progress.stage);
    event["bytes"] = progress.bytesSent;
    event["total"] = progress.bytesTotal;
    Write(event);
    progressWritten_ = true;
    lastWritten_ = progress;
}

void JsonEventStream::KeyPrompt(const std::string& text) {
    nlohmann::ordered_json event = Event("key_prompt");
    event["text"] = text;
    Write(event);
}

void JsonEventStream::Message(const std::string& text) {
    nlohmann::ordered_json event = Event("message");
    event["text"] = text;
    Write(event);
}

void JsonEventStream::DeviceWentAway() {
    Write(Event("adapter_gone"));
}

void JsonEventStream::RunEnded(const RunEnd&) {
    nlohmann::ordered_json event = Event("end");
    event["record"] = recorder_.Record();
    Write(event);
}

nlohmann::ordered_json SlotWatchEvent(const SlotChange& change) {
    const bool suspect = change.kind == SlotChangeKind::TurnedSuspect;
    if (!suspect && change.kind != SlotChangeKind::Cleared) {
        // Changes other than suspect or cleared give a null value.
        return nlohmann::ordered_json();
    }
    nlohmann::ordered_json event;
    event["event"] = suspect ? "slot_suspect" : "slot_cleared";
    event["slot"] = change.slot;
    event["port"] = change.port;
    event["adapter"] = change.adapter;
    if (suspect) {
        event["evidence"] = SlotEvidenceJson(change.evidence);
    }
    return event;
}
