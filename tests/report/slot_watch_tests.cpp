// The bench's live watch over tables of slot histories: which slot turns suspect and when,
// the bench failing alike, acknowledgements, holds, and the records' history.
#include "report/slot_watch.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "report/slot_watch_json.h"
#include "report/suspects.h"

namespace {

using std::chrono::seconds;

std::string PortOf(int slot) {
    return "COM" + std::to_string(slot);
}

WatchTime At(int second) {
    return WatchTime(seconds(second));
}

std::string Told(const SlotWatchAnswer& answer) {
    std::string told;
    for (const SlotChange& change : answer.changes) {
        const std::string slot = std::to_string(change.slot);
        switch (change.kind) {
            case SlotChangeKind::TurnedSuspect:
                told += " suspect" + slot;
                break;
            case SlotChangeKind::Cleared:
                told += " cleared" + slot;
                break;
            case SlotChangeKind::Held:
                told += " held" + slot;
                break;
            case SlotChangeKind::Released:
                told += " released" + slot;
                break;
            case SlotChangeKind::BenchFailsAlike:
                told += " alike";
                break;
        }
    }
    return told + (answer.retryElsewhere ? " retry" : "");
}

// Plays a script of events, one a word, the event's second its place in the script:
//   1F  slot 1's run failed before the board's first answer    1L  failed late (at 'o')
//   1R  repaired                                              1N  not started: not counted
//   1F- failed, started at second 0 (before an acknowledgement)
//   1A  slot 1 acknowledged                                   hold / free  hold on / off
// and tells what changed, each answer that told something as "#place what".
std::string Play(SlotWatch& watch, const std::string& script) {
    std::istringstream words(script);
    std::string word;
    std::string told;
    for (int place = 0; words >> word; ++place) {
        SlotWatchAnswer answer;
        if (word == "hold" || word == "free") {
            answer = watch.SetHold(word == "hold");
        } else if (word[1] == 'A') {
            answer = watch.Acknowledged(word[0] - '0', At(place));
        } else {
            SlotRunEnded run;
            run.slot = word[0] - '0';
            run.port = PortOf(run.slot);
            run.adapter = "1a86:7523 A" + std::to_string(run.slot);
            const char kind = word[1];
            run.verdict = kind == 'R'   ? RunVerdict::NotFailed
                          : kind == 'N' ? RunVerdict::NotCounted
                                        : RunVerdict::Failed;
            run.stop = RunStop{true, kind == 'L' ? 4 : 1};
            run.started = word.size() > 2 && word[2] == '-' ? At(0) : At(place);
            answer = watch.RunEnded(run);
        }
        const std::string what = Told(answer);
        if (!what.empty()) {
            told += (told.empty() ? "#" : " #") + std::to_string(place) + what;
        }
    }
    return told;
}

std::string Times(int count, const std::string& words) {
    std::string script;
    for (int i = 0; i < count; ++i) {
        script += words + " ";
    }
    return script;
}

struct HistoryCase {
    const char* name;
    std::string script;
    std::string told;
    std::map<std::string, RunTally> records = {};
};

class SlotHistories : public testing::TestWithParam<HistoryCase> {};

TEST_P(SlotHistories, TellWhatTheRuleCallsFor) {
    SlotWatch watch(GetParam().records);
    EXPECT_EQ(Play(watch, GetParam().script), GetParam().told) << GetParam().script;
}

RunTally Tally(int runs, int failed) {
    RunTally tally;
    tally.runs = runs;
    tally.failed = failed;
    tally.stops.failed[StopPlace(RunStop{true, 1})] = failed;
    return tally;
}

INSTANTIATE_TEST_SUITE_P(
    Bench, SlotHistories,
    testing::Values(
        // Slot 1 behind a dead cable, the others repairing: suspect at its third failure, and
        // every later board failed on it is to be tried elsewhere.
        HistoryCase{"DeadCable", Times(4, "2R 3R 4R 1F"), "#11 suspect1 retry #15 retry"},
        // Three failures before the others have five runs: suspect once they have.
        HistoryCase{"DeadCableBeforeTheOthersRan", "1F 1F 1F 2R 3R 4R 2R 3R 4R", "#7 suspect1"},
        HistoryCase{"LateFailuresCountToo", Times(4, "2R 3R 4R 1L"),
                    "#11 suspect1 retry #15 retry"},
        HistoryCase{"TwoInARowAreNotEnough", Times(3, "2R 3R 4R 1F 1F 1R"), ""},
        HistoryCase{"RunsNotCountedNeitherBreakNorExtend", "2R 3R 4R 2R 3R 1F 1N 1F 1N 1F",
                    "#9 suspect1 retry"},
        HistoryCase{"FourRunsOnTheOthersAreTooFew", "2R 3R 1F 1F 4R 1F 2R", ""},
        HistoryCase{"FiveRunsOnTheOthersAreEnough", "2R 3R 1F 1F 4R 1F 2R 3R", "#7 suspect1"},
        // One failure in five on the others is "mostly succeed", two are not.
        HistoryCase{"OthersFailOneInFive", "2R 3F 4R 2R 3R 1F 1F 1F", "#7 suspect1 retry"},
        HistoryCase{"OthersFailTwoInFive", "2R 3F 4F 2R 3R 1F 1F 1F", ""},
        // A slot already suspect is no measure of the others: its failures are explained.
        HistoryCase{"SecondDeadSlotWhileTheFirstStillFails",
                    Times(3, "2R 3R 4R 1F") + Times(3, "2F 3R 4R 1F"),
                    "#11 suspect1 retry #15 retry #19 retry #20 suspect2 retry #23 retry"},
        // Every slot fails: no slot is suspect and the bench says so once.
        HistoryCase{"UniformFailure", Times(8, "1F 2F 3F 4F"), "#11 alike"},
        // One slot repairs a few boards between, and the bench fails alike again: told once.
        HistoryCase{"UniformFailureToldOnce",
                    Times(4, "1F 2F 3F 4F") + Times(6, "1R") + Times(6, "1F"), "#11 alike"},
        // Bad boards reach a bench that worked: every slot fails from then on. The first to
        // fail three times in a row is not suspect: the others failed meanwhile.
        HistoryCase{"UniformFailureAgainAfterRecovery",
                    Times(4, "1F 2F 3F 4F") + Times(10, "1R 2R 3R 4R") + Times(6, "1L 2L 3L 4L"),
                    "#11 alike #79 alike"},
        // Acknowledged: the history starts again; two failures after it are not three.
        HistoryCase{"AcknowledgementClears", Times(3, "2R 3R 4R 1F") + "1A 1F 2R 1F 3R 1F",
                    "#11 suspect1 retry #12 cleared1 #17 suspect1 retry"},
        // A run that started before the acknowledgement ran on the old cable.
        HistoryCase{"RunUnderTheAcknowledgementIsNotCounted",
                    Times(3, "2R 3R 4R 1F") + "1A 1F- 1F 1F 1F",
                    "#11 suspect1 retry #12 cleared1 #16 suspect1 retry"},
        HistoryCase{"HeldUntilAcknowledged", "hold " + Times(3, "2R 3R 4R 1F") + "1A 1R",
                    "#12 suspect1 held1 retry #13 cleared1 released1"},
        HistoryCase{"HoldTurnedOnLater", Times(3, "2R 3R 4R 1F") + "hold free",
                    "#11 suspect1 retry #12 held1 #13 released1"},
        // Two slots held already: the third suspect is not, until a held one is acknowledged.
        HistoryCase{"TwoHeldAtMost",
                    "hold " + Times(3, "4R 5R 6R 2R 3R 1F") + Times(3, "4R 5R 6R 3R 2F") +
                        Times(3, "4R 5R 6R 3F") + "1A",
                    "#18 suspect1 held1 retry #33 suspect2 held2 retry #45 suspect3 retry "
                    "#46 cleared1 released1 held3"},
        HistoryCase{"NoHoldWhenEverySlotFailsAlike",
                    "hold " + Times(3, "2R 3R 4R 1F") + Times(4, "2F 3F 4F"),
                    "#12 suspect1 held1 retry #24 alike cleared1 released1"},
        // The records show slot 1's port failing: suspect at its first failure.
        HistoryCase{"EarlierFromTheRecords",
                    "2R 1F",
                    "#1 suspect1 retry",
                    {{"COM1", Tally(10, 8)}, {"COM2", Tally(200, 2)}}},
        HistoryCase{"RecordsAloneDoNotFlagUntilAFailure",
                    "1R 2R 1R",
                    "",
                    {{"COM1", Tally(10, 8)}, {"COM2", Tally(200, 2)}}},
        HistoryCase{
            "RecordsOfTooFewRuns", "2R 1F", "", {{"COM1", Tally(8, 8)}, {"COM2", Tally(200, 2)}}},
        HistoryCase{"AcknowledgementForgetsTheRecords",
                    "2R 1F 1A 1F",
                    "#1 suspect1 retry #2 cleared1",
                    {{"COM1", Tally(10, 8)}, {"COM2", Tally(200, 2)}}}),
    [](const testing::TestParamInfo<HistoryCase>& info) { return std::string(info.param.name); });

TEST(SlotEvidence, SaysHowManyInARowWhereTheyStoppedAndTheOthers) {
    SlotWatch watch;
    // The others ran 24 boards while slot 1 failed three times, one of them failed.
    Play(watch, "1F " + Times(7, "2R 3R 4R") + "3R 4R 2F 1F 1F");
    ASSERT_TRUE(watch.Suspect(1));
    EXPECT_EQ(watch.SuspectWords(1),
              u8"Проверьте кабель и адаптер: 3 неудачи подряд, все до "
              u8"первого ответа платы; на других слотах 1 из 24");
}

TEST(SlotEvidence, MixedStopsNameTheMostCommon) {
    SlotWatch watch;
    Play(watch, Times(2, "2R 3R 4R") + "1L 1F 1L");
    EXPECT_EQ(watch.SuspectWords(1),
              u8"Проверьте кабель и адаптер: 3 неудачи подряд, 2 из 3 — до 4-го ответа "
              u8"платы («o»); на других слотах 0 из 6");
}

TEST(SlotEvidence, FromTheRecordsGivesTheTestsFiguresAsJson) {
    SlotWatch watch({{"COM1", Tally(10, 8)}, {"COM2", Tally(200, 2)}});
    SlotRunEnded run;
    run.slot = 1;
    run.port = "COM1";
    run.adapter = "1a86:7523 A7";
    run.verdict = RunVerdict::Failed;
    run.stop = RunStop{true, 1};
    const SlotWatchAnswer answer = watch.RunEnded(run);
    ASSERT_EQ(answer.changes.size(), 1u);
    const SlotChange& change = answer.changes[0];
    EXPECT_EQ(change.port, "COM1");
    EXPECT_EQ(change.adapter, "1a86:7523 A7");
    EXPECT_EQ(change.evidence.words,
              u8"Проверьте кабель и адаптер: 9 неудач из 11, на других "
              u8"портах стенда 2 из 200; 9 из 9 — до первого ответа платы");

    nlohmann::ordered_json json = SlotEvidenceJson(change.evidence);
    ASSERT_TRUE(json["p_value"].is_number_float());
    EXPECT_LT(json["p_value"].get<double>(), kSuspectP);
    json.erase("p_value");
    json.erase("words");
    EXPECT_EQ(json.dump(), R"({"rule":"exact_test","runs":11,"failed":9,"rest_runs":200,)"
                           R"("rest_failed":2,"stops":[{"prompts_seen":1,"runs":9}]})");
}

TEST(SlotEvidence, BenchFailingAlikeSaysSoInWords) {
    SlotWatch watch;
    SlotWatchAnswer told;
    for (int round = 0; round < 3; ++round) {
        for (int slot = 1; slot <= 4; ++slot) {
            SlotRunEnded run;
            run.slot = slot;
            run.port = PortOf(slot);
            run.verdict = RunVerdict::Failed;
            told = watch.RunEnded(run);
        }
    }
    ASSERT_EQ(told.changes.size(), 1u);
    EXPECT_EQ(told.changes[0].kind, SlotChangeKind::BenchFailsAlike);
    EXPECT_EQ(told.changes[0].evidence.words,
              u8"На всех слотах неудачи одинаково часто, 12 из "
              u8"12: выделяются образ или платы, а не слоты");
    EXPECT_TRUE(watch.FailsAlike());
    EXPECT_FALSE(told.retryElsewhere);
}

}  // namespace
