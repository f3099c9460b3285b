// The JSON events of a run: one object a line, progress at most ten a second and at every
// change of stage, the record at the end, the station's slot on every event.
#include <gtest/gtest.h>

#include <map>

#include "cli/json_events.h"
#include "tests/console/captured_streams.h"
#include "tests/observe/observer_log.h"

namespace {

using Json = nlohmann::json;
using std::chrono::milliseconds;

// Parses without exceptions; a line that fails is reported through EXPECT_FALSE but still kept as
// a discarded value, so indexes and counts stay aligned with the captured lines.
std::vector<Json> Parsed(const std::vector<std::string>& lines) {
    std::vector<Json> events;
    for (const std::string& line : lines) {
        Json event = Json::parse(line, nullptr, false);
        EXPECT_FALSE(event.is_discarded()) << line;
        events.push_back(event);
    }
    return events;
}

// Declaration order matters: members are built in this order, so output is made from streams, and
// events is made from output and recorder, which must already exist.
struct ObservedRun {
    CapturedStreams streams;
    ConsoleOutput output{streams.Streams()};
    RunRecorder recorder;
    JsonEventStream events;
    // A default SteadyTime, the origin from which the tests space their reported times.
    SteadyTime start;

    explicit ObservedRun(int slot = 0) : recorder(slot), events(output, recorder, slot) {}

    template <typename Report>
    void Tell(Report report) {
        // The recorder hears each report before the event stream, so when the stream writes its
        // end event the recorder's record already holds the whole run, which the first test
        // compares against.
        report(static_cast<RunObserver&>(recorder));
        report(static_cast<RunObserver&>(events));
    }
};

TEST(JsonEvents, ProgressAtMostTenASecondAndAtEveryStageChange) {
    ObservedRun run;
    RunStart start;
    start.time = run.start;
    start.portName = "/dev/ttyUSB0";
    start.image.path = "image_repair.bin";
    start.image.segmentsKnown = true;
    start.image.segmentSizes[0] = 2500;
    start.image.segmentSizes[1] = 100000;
    start.image.segmentSizes[2] = 12300;
    run.Tell([&](RunObserver& o) { o.RunStarted(start); });
    run.Tell([&](RunObserver& o) { o.LogEntry(u8"Выбран порт '/dev/ttyUSB0'"); });

    // A chunk every 9 ms, the stage advancing after each segment.
    std::map<int64_t, SteadyTime> reportedAt;  // bytes -> time
    int64_t bytes = 0;
    int tick = 0;
    // The sizes sum to 114800, the bytesTotal sent with every report.
    const int64_t segments[] = {2500, 100000, 12300};
    for (int stage = 0; stage < 3; ++stage) {
        for (int64_t sent = 0; sent < segments[stage]; sent += 100) {
            RunProgress progress;
            // tick counts every report: 25, 1000 and 123 chunks of 100 bytes plus the final done
            // report make 1149 ticks, 10.341 seconds at 9 ms each.
            progress.time = run.start + milliseconds(9 * ++tick);
            progress.stage = static_cast<RunStage>(stage);
            // The running total after this chunk: the last chunk of the first segment reports 0 +
            // 2400 + 100 = 2500.
            progress.bytesSent = bytes + sent + 100;
            progress.bytesTotal = 114800;
            // Lets the check below find, by byte count, the time of the report an event came from;
            // at() fails the test for a byte count never reported.
            reportedAt[progress.bytesSent] = progress.time;
            run.Tell([&](RunObserver& o) { o.ProgressChanged(progress); });
        }
        bytes += segments[stage];
        if (stage == 0) {
            // Sent after the last first-segment chunk and before any main-image one, so the prompt
            // must follow a first_loader event.
            run.Tell([&](RunObserver& o) { o.KeyPrompt(u8"Отпустите клавишу POWER и SA2"); });
        }
    }
    RunProgress done;
    done.time = run.start + milliseconds(9 * ++tick);
    done.stage = RunStage::Done;
    done.bytesSent = 114800;
    done.bytesTotal = 114800;
    run.Tell([&](RunObserver& o) { o.ProgressChanged(done); });
    run.Tell([&](RunObserver& o) { o.Message(u8"Прошика ПО ОК"); });
    RunEnd end;
    end.time = done.time;
    end.outcome = RunOutcome::Succeeded;
    run.Tell([&](RunObserver& o) { o.RunEnded(end); });

    const std::vector<Json> events = Parsed(run.streams.OutLines());
    ASSERT_GE(events.size(), 5u);
    EXPECT_EQ(events.front()["event"], "start");
    EXPECT_EQ(events.front()["port"], "/dev/ttyUSB0");
    EXPECT_EQ(events.front()["total"], 114800);
    EXPECT_EQ(events[1], Json({{"event", "log"}, {"text", u8"Выбран порт '/dev/ttyUSB0'"}}));
    EXPECT_EQ(events.back()["event"], "end");
    // The record carried by the end event must equal what the recorder built from the same
    // reports.
    EXPECT_EQ(events.back()["record"], Json(run.recorder.Record()));
    EXPECT_EQ(events.back()["record"]["outcome"], "repaired");

    std::vector<std::string> stages;
    SteadyTime previous;
    std::string previousStage;
    int progressEvents = 0;
    for (const Json& event : events) {
        if (event["event"] == "key_prompt") {
            EXPECT_EQ(previousStage, "first_loader") << "the prompt comes after segment 1";
        }
        if (event["event"] != "progress") {
            continue;
        }
        ++progressEvents;
        const std::string stage = event["stage"];
        EXPECT_EQ(event["total"], 114800);
        const int64_t eventBytes = event["bytes"];
        // The done report is not in reportedAt, and the 114800 entry there belongs to the last
        // fill chunk, so the done report's own time is used.
        const SteadyTime time = stage == "done" ? done.time : reportedAt.at(eventBytes);
        // A new stage may be reported at once; within one stage, events must be at least 100 ms
        // apart.
        if (stage != previousStage) {
            stages.push_back(stage);
        } else {
            EXPECT_GE(time - previous, milliseconds(100)) << event;
        }
        previous = time;
        previousStage = stage;
    }
    EXPECT_EQ(stages, (std::vector<std::string>{"first_loader", "main_image", "fill", "done"}));
    // With 1149 ticks the run spans 10.341 s, so between 89 and 107 progress events pass, a margin
    // of 4 around nine and ten a second.
    const double seconds = 9e-3 * tick;
    EXPECT_LE(progressEvents, 10 * seconds + 4);
    EXPECT_GE(progressEvents, 9 * seconds - 4);
}

TEST(JsonEvents, EveryEventOfAStationRunCarriesItsSlot) {
    ObservedRun run(7);
    // Default reports throughout; the ended record still names slot 7 and reads "not started".
    run.Tell([&](RunObserver& o) { o.RunStarted(RunStart()); });
    run.Tell([&](RunObserver& o) { o.LogEntry("Found '5'"); });
    run.Tell([&](RunObserver& o) { o.Message("text"); });
    run.Tell([&](RunObserver& o) { o.RunEnded(RunEnd()); });
    const std::vector<Json> events = Parsed(run.streams.OutLines());
    ASSERT_EQ(events.size(), 4u);
    for (const Json& event : events) {
        EXPECT_EQ(event["slot"], 7) << event;
    }
    EXPECT_EQ(events.back()["record"]["slot"], 7);
    EXPECT_EQ(events.back()["record"]["outcome"], "not started");
}

// A station's slot turned suspect, with its evidence, and cleared; the watch's other changes
// (holds, the bench failing alike) are no events of their own.
TEST(JsonEvents, ASlotTurnedSuspectAndClearedWithItsPortAndAdapter) {
    SlotChange change;
    change.kind = SlotChangeKind::TurnedSuspect;
    change.slot = 3;
    change.port = "/dev/ttyUSB2";
    change.adapter = "1a86:7523 A3 @1-1.3";
    // Three runs, all failed, on this slot; the expected rule for this evidence is "in_a_row".
    change.evidence.runs = change.evidence.failed = 3;
    change.evidence.restRuns = 24;
    change.evidence.restFailed = 1;
    change.evidence.words = u8"Проверьте кабель и адаптер";
    const Json suspect = SlotWatchEvent(change);
    EXPECT_EQ(suspect["event"], "slot_suspect");
    EXPECT_EQ(suspect["slot"], 3);
    EXPECT_EQ(suspect["port"], "/dev/ttyUSB2");
    EXPECT_EQ(suspect["adapter"], "1a86:7523 A3 @1-1.3");
    EXPECT_EQ(suspect["evidence"]["rule"], "in_a_row");
    EXPECT_EQ(suspect["evidence"]["rest_runs"], 24);

    change.kind = SlotChangeKind::Cleared;
    // With the evidence emptied, the cleared event has no evidence member, and its members come
    // out in the order shown.
    change.evidence = SlotEvidence();
    EXPECT_EQ(SlotWatchEvent(change).dump(),
              R"({"event":"slot_cleared","slot":3,"port":"/dev/ttyUSB2",)"
              R"("adapter":"1a86:7523 A3 @1-1.3"})");
    for (const SlotChangeKind kind :
         {SlotChangeKind::Held, SlotChangeKind::Released, SlotChangeKind::BenchFailsAlike}) {
        change.kind = kind;
        // A null value means these kinds produce no event.
        EXPECT_TRUE(SlotWatchEvent(change).is_null());
    }
}

TEST(JsonEvents, TextsThatAreNotUtf8AreWrittenWithReplacementMarks) {
    ObservedRun run;
    // 0xff can never appear in UTF-8, so the stream must write U+FFFD in its place rather than
    // fail or drop the line.
    run.Tell([&](RunObserver& o) { o.LogEntry("bad \xff byte"); });
    const std::vector<Json> events = Parsed(run.streams.OutLines());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["text"], u8"bad \uFFFD byte");
}

}  // namespace
