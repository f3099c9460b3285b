/*
 * Builds a run's JSON record from what the recorder gathers. RunStarted keeps the start facts and
 * resets the counters, log and record. LogEntry and ProgressChanged accumulate during the run, and
 * RunEnded assembles the object. Keys go into an ordered_json in a fixed sequence, so the fields
 * keep that order in the record's line.
 */
#include "records/run_record.h"

#include "observe/utf8_text.h"
#include "records/identity_json.h"
#include "records/utc_time.h"

namespace {

using Json = nlohmann::ordered_json;

Json ImageJson(const ImageFacts& image) {
    Json json;
    json["path"] = NativeToUtf8(image.path.c_str());
    // An image that could not be read keeps its path but writes null size and hash, so the keys
    // are the same either way.
    json["size"] = image.read ? Json(image.size) : Json();
    json["sha256"] = image.read && !image.sha256.empty() ? Json(image.sha256) : Json();
    if (image.segmentsKnown) {
        json["segments"] =
            Json::array({image.segmentSizes[0], image.segmentSizes[1], image.segmentSizes[2]});
    } else {
        json["segments"] = Json();
    }
    return json;
}

Json PortJson(const RunStart& start) {
    Json json;
    // With no port chosen, both keys are still written, as null.
    if (start.portName.empty()) {
        json["name"] = Json();
        json["identity"] = Json();
    } else {
        json["name"] = NativeToUtf8(start.portName.c_str());
        json["identity"] = PortIdentityJson(start.portIdentity);
    }
    return json;
}

}  // namespace

const char* OutcomeName(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Succeeded:
            return "repaired";
        case RunOutcome::Failed:
        // A wait that was given up is named the same as a failure.
        case RunOutcome::WaitAbandoned:
            return "failed";
        case RunOutcome::EndedBeforeWorker:
            break;
    }
    // EndedBeforeWorker breaks out to this shared return.
    return "not started";
}

const char* OutcomeName(const RunEnd& end) {
    // An abandoned run is "not finished" whatever its outcome says.
    return end.abandoned ? "not finished" : OutcomeName(end.outcome);
}

void RunRecorder::RunStarted(const RunStart& start) {
    start_ = start;
    bytesSent_ = 0;
    // Resets progress so a recorder reused for the next run does not carry the last run's stage or
    // bytes.
    stage_ = RunStage::FirstLoader;
    prompts_ = PromptCounter();
    log_.clear();
    record_ = Json();
}

void RunRecorder::RunEnded(const RunEnd& end) {
    Json record;
    record["format"] = kRecordFormat;
    record["tool_version"] = start_.toolVersion;
    // Program and slot are written only when known, so records without them simply lack the keys.
    if (!start_.program.empty()) {
        record["program"] = start_.program;
    }
    if (slot_ > 0) {
        record["slot"] = slot_;
    }
    record["start"] = FormatUtcTime(start_.wallTime);
    record["end"] = FormatUtcTime(end.wallTime);
    // Taken from the steady clock in whole milliseconds: 12,345 ms is written as 12.345.
    record["duration_seconds"] =
        std::chrono::duration_cast<std::chrono::milliseconds>(end.time - start_.time).count() /
        1000.0;
    record["host"] = start_.hostName;
    record["port"] = PortJson(start_);
    record["image"] = ImageJson(start_.image);
    record["outcome"] = OutcomeName(end);
    record["failure"] = end.failureText.empty() ? Json() : Json(end.failureText);
    record["adapter_gone"] = end.deviceWentAway;
    record["bytes_sent"] = bytesSent_;
    // Where the exchange stopped; a run that ended before it has no stage.
    record["stage"] =
        end.outcome == RunOutcome::EndedBeforeWorker ? Json() : Json(StageName(stage_));
    record["prompts_seen"] = prompts_.Seen();
    if (end.slotSuspect) {
        record["slot_suspect"] = true;
    }
    record["log"] = log_;
    record_ = std::move(record);
}
