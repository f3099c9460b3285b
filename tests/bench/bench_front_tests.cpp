// The bench window's side of the station: a burst of slot changes is one notice until the
// window takes it; each run's log is kept per slot for the operator; each run is recorded.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_front.h"

namespace {

namespace fs = std::filesystem;

// Three changes on two slots come before the window takes the notice, so the callback runs once;
// after NoticeTaken the next change runs it again, making two.
TEST(BenchFront, ABurstOfChangesIsOneNoticeUntilTheWindowTakesIt) {
    int notices = 0;
    BenchFront front("", [&notices] { ++notices; });
    front.SlotChanged(1, SlotEvent::Waiting);
    front.SlotChanged(2, SlotEvent::Started);
    front.SlotChanged(1, SlotEvent::Asking);
    EXPECT_EQ(notices, 1);
    // Taking the notice lets the next SlotChanged notify once more.
    front.NoticeTaken();
    front.SlotChanged(2, SlotEvent::Ended);
    EXPECT_EQ(notices, 2);
}

TEST(BenchFront, EachSlotKeepsItsLastRunsLogAndEveryRunIsRecorded) {
    const fs::path folder = fs::temp_directory_path() / "repairveld-bench-front";
    // Clearing the folder first keeps lines from an earlier test run out of the count of two
    // checked below.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path records = folder / "records.jsonl";
    BenchFront front(records.string(), [] {});

    auto first = front.ObserveRun(3);
    first->RunStarted(RunStart());
    first->LogEntry("Found '5'");
    // `during` is a copy taken mid-run: its version must differ from the log's after one more
    // entry and the run's end, and its run number is the base for the second run's.
    const BenchFront::SlotLog during = front.LastLog(3);
    first->LogEntry("Timeout error");
    first->RunEnded(RunEnd());
    // The log holds the run's entries in order; slot 1 observed no run and has no lines.
    EXPECT_EQ(front.LastLog(3).lines, (std::vector<std::string>{"Found '5'", "Timeout error"}));
    EXPECT_NE(front.LastLog(3).version, during.version);
    EXPECT_TRUE(front.LastLog(1).lines.empty());

    // A new run on slot 3 starts its log afresh: only its own entry, and a run number one above
    // the first run's.
    auto second = front.ObserveRun(3);
    second->RunStarted(RunStart());
    second->LogEntry("Found '5'");
    EXPECT_EQ(front.LastLog(3).lines, std::vector<std::string>{"Found '5'"});
    EXPECT_EQ(front.LastLog(3).run, during.run + 1);
    second->RunEnded(RunEnd());

    // Each of the two runs appends one line to the records file, and every line names slot 3.
    int lines = 0;
    {
        std::ifstream file(records);
        std::string line;
        while (std::getline(file, line)) {
            EXPECT_NE(line.find("\"slot\":3"), std::string::npos) << line;
            ++lines;
        }
    }
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(front.RecordError(), "");
    fs::remove_all(folder);
}

// The folder is absent, so the record fails to be written; RecordError then names the path it
// tried.
TEST(BenchFront, ARecordThatCannotBeWrittenIsKeptToTell) {
    BenchFront front((fs::temp_directory_path() / "no-such-folder" / "r.jsonl").string(), [] {});
    auto run = front.ObserveRun(1);
    run->RunStarted(RunStart());
    run->RunEnded(RunEnd());
    EXPECT_NE(front.RecordError().find("no-such-folder"), std::string::npos) << front.RecordError();
}

}  // namespace
