// The record of a run: its fields in their order, the outcome's names, and what stands in
// for what a run that never started could not learn.
#include <gtest/gtest.h>

#include "records/record_line.h"
#include "records/run_record.h"

namespace {

using Json = nlohmann::ordered_json;
using std::chrono::milliseconds;

// Builds a start where every fact is known, so each field of the record has a value to check. The
// wall time of 1709211909042 ms since the epoch is the "start" string checked below, and
// segmentsKnown set to true is what lets the three segment sizes appear as the image's "segments"
// array.
RunStart CompleteStart() {
    RunStart start;
    // 2024-02-29T13:05:09.042Z
    start.wallTime = WallTime(milliseconds(1709211909042));
    start.program = "repairveld";
    start.toolVersion = "1.0.0.1";
    start.hostName = "bench-3";
    start.portName = "/dev/ttyUSB0";
    start.portIdentity.name = "/dev/ttyUSB0";
    start.portIdentity.kind = PortIdentity::Kind::Usb;
    start.image.path = "/srv/images/image_repair.bin";
    start.image.read = true;
    start.image.size = 44869;
    start.image.sha256 = std::string(64, 'a');
    start.image.segmentsKnown = true;
    start.image.segmentSizes[0] = 2500;
    start.image.segmentSizes[1] = 30000;
    start.image.segmentSizes[2] = 12345;
    return start;
}

// Moves the wall time and the steady time on by the same duration, so the record's end and its
// duration agree. For example, 92345 ms after 13:05:09.042 gives the end 13:06:41.387 and a
// duration of 92.345 seconds.
RunEnd EndAfter(const RunStart& start, milliseconds duration, RunOutcome outcome,
                const std::string& failure) {
    RunEnd end;
    end.wallTime = start.wallTime + duration;
    end.time = start.time + duration;
    end.outcome = outcome;
    end.failureText = failure;
    return end;
}

// The keys are compared as a vector, so both their order and their number count. An ordered_json
// record keeps its fields in the order they were put in.
TEST(RunRecord, ACompleteRunInItsFieldsAndOrder) {
    RunRecorder recorder;
    const RunStart start = CompleteStart();
    recorder.RunStarted(start);
    recorder.LogEntry(u8"Выбран порт '/dev/ttyUSB0'");
    recorder.LogEntry("Found '5'");
    recorder.LogEntry("Sending 'A'");
    // Only the stage and the bytes sent are set here. They come back in the record as "fill" and
    // 32500.
    RunProgress progress;
    progress.stage = RunStage::Fill;
    progress.bytesSent = 32500;
    recorder.ProgressChanged(progress);
    recorder.RunEnded(EndAfter(start, milliseconds(92345), RunOutcome::Failed, "Timeout error"));

    const Json& record = recorder.Record();
    std::vector<std::string> keys;
    for (const auto& item : record.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"format", "tool_version", "program", "start", "end",
                                              "duration_seconds", "host", "port", "image",
                                              "outcome", "failure", "adapter_gone", "bytes_sent",
                                              "stage", "prompts_seen", "log"}));
    EXPECT_EQ(record["format"], 1);
    EXPECT_EQ(record["tool_version"], "1.0.0.1");
    EXPECT_EQ(record["program"], "repairveld");
    EXPECT_EQ(record["start"], "2024-02-29T13:05:09.042Z");
    EXPECT_EQ(record["end"], "2024-02-29T13:06:41.387Z");
    EXPECT_DOUBLE_EQ(record["duration_seconds"].get<double>(), 92.345);
    EXPECT_EQ(record["host"], "bench-3");
    EXPECT_EQ(record["port"]["name"], "/dev/ttyUSB0");
    EXPECT_TRUE(record["port"]["identity"].is_object());
    EXPECT_EQ(record["image"], Json::parse(R"({"path": "/srv/images/image_repair.bin",
        "size": 44869, "sha256": ")" + std::string(64, 'a') +
                                           R"(", "segments": [2500, 30000, 12345]})"));
    EXPECT_EQ(record["outcome"], "failed");
    EXPECT_EQ(record["failure"], "Timeout error");
    EXPECT_EQ(record["bytes_sent"], 32500);
    EXPECT_EQ(record["stage"], "fill");
    // No prompt count is given to the recorder directly. The 1 comes from what it was told during
    // the run.
    EXPECT_EQ(record["prompts_seen"], 1);
    EXPECT_EQ(record["log"],
              Json::array({u8"Выбран порт '/dev/ttyUSB0'", "Found '5'", "Sending 'A'"}));
    // A recorder made without a slot number writes no "slot" field at all, rather than a null one.
    EXPECT_EQ(record.count("slot"), 0u);
}

// Both a plain failure and an abandoned wait are named "failed". An end marked abandoned is named
// "not finished" even though its outcome is Failed, so the RunEnd form looks beyond the outcome.
TEST(RunRecord, OutcomesByTheirNames) {
    EXPECT_STREQ(OutcomeName(RunOutcome::Succeeded), "repaired");
    EXPECT_STREQ(OutcomeName(RunOutcome::Failed), "failed");
    EXPECT_STREQ(OutcomeName(RunOutcome::WaitAbandoned), "failed");
    EXPECT_STREQ(OutcomeName(RunOutcome::EndedBeforeWorker), "not started");
    RunEnd abandoned;
    abandoned.outcome = RunOutcome::Failed;
    abandoned.abandoned = true;
    EXPECT_STREQ(OutcomeName(abandoned), "not finished");
}

TEST(RunRecord, WhatARunThatNeverStartedCouldNotLearnIsNull) {
    // The 12 given here comes back as the record's "slot" field.
    RunRecorder recorder(12);
    // This start knows only the image path. Every fact it could not learn is written as null
    // rather than left out, while the counts start at 0 and the log is an empty array.
    RunStart start;
    start.image.path = "missing.bin";
    recorder.RunStarted(start);
    recorder.RunEnded(
        EndAfter(start, milliseconds(5), RunOutcome::EndedBeforeWorker, u8"ВЫБЕРИТЕ COM ПОРТ!!!"));
    const Json& record = recorder.Record();
    EXPECT_EQ(record["slot"], 12);
    EXPECT_EQ(record["port"], Json::parse(R"({"name": null, "identity": null})"));
    EXPECT_EQ(record["image"], Json::parse(R"({"path": "missing.bin", "size": null, "sha256": null,
                              "segments": null})"));
    EXPECT_EQ(record["outcome"], "not started");
    EXPECT_EQ(record["failure"], u8"ВЫБЕРИТЕ COM ПОРТ!!!");
    EXPECT_EQ(record["bytes_sent"], 0);
    EXPECT_TRUE(record["stage"].is_null());
    EXPECT_EQ(record["prompts_seen"], 0);
    EXPECT_EQ(record["log"], Json::array());
}

// A station's run that ended on a slot whose cable was in doubt says so, and is read back so;
// any other record has no such field, and reads back as not on one.
TEST(RunRecord, ARunOnASuspectSlotSaysSoAndIsReadBackSo) {
    // Both flag values go through the same run. The field is written only when the flag is true,
    // and reading the line back gives the same flag, so an absent field reads as false.
    for (const bool suspect : {false, true}) {
        RunRecorder recorder(3);
        const RunStart start = CompleteStart();
        recorder.RunStarted(start);
        RunEnd end = EndAfter(start, milliseconds(4000), RunOutcome::Failed, "Timeout error");
        end.slotSuspect = suspect;
        recorder.RunEnded(end);
        EXPECT_EQ(recorder.Record().count("slot_suspect"), suspect ? 1u : 0u);
        RunFacts run;
        std::string damage;
        // The record is dumped to one line and parsed back, as it would be read from a records
        // file.
        ASSERT_TRUE(RecordLineReader().Read(recorder.Record().dump(), run, damage)) << damage;
        EXPECT_EQ(run.slotSuspect, suspect);
    }
    RunFacts run;
    std::string damage;
    // A slot_suspect of 1 makes the whole line fail to read, so the flag must be a JSON boolean.
    EXPECT_FALSE(RecordLineReader().Read(
        R"({"format":1,"start":"2026-12-16T06:50:20.920Z","outcome":"failed","slot_suspect":1})",
        run, damage))
        << "a flag that is not true or false is no record";
}

// An empty failure text on a repaired run becomes a null "failure", not an empty string.
TEST(RunRecord, ARepairHasNoFailure) {
    RunRecorder recorder;
    const RunStart start = CompleteStart();
    recorder.RunStarted(start);
    recorder.RunEnded(EndAfter(start, milliseconds(1000), RunOutcome::Succeeded, ""));
    EXPECT_TRUE(recorder.Record()["failure"].is_null());
    EXPECT_EQ(recorder.Record()["outcome"], "repaired");
}

}  // namespace
