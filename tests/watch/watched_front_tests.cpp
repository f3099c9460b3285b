// The watch of a station's slots between the station and a front end, fed each run through the
// observer it puts before the front end's: what the front end hears (Suspect, Cleared, the
// bench failing alike), which of its runs end marked as on a suspect slot (their records carry
// it), and what it keeps on the station: each slot's caution and hold.
#include "watch/watched_front.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "watch/bench_history.h"

namespace {

using namespace std::chrono_literals;

// The front end the watch stands before: what it heard, in order.
class HeardFront : public StationFront {
public:
    void SlotChanged(int slot, SlotEvent event) override {
        const char* what = event == SlotEvent::Suspect      ? " suspect"
                           : event == SlotEvent::Cleared    ? " cleared"
                           : event == SlotEvent::FailsAlike ? " alike"
                                                            : nullptr;
        if (what != nullptr) {
            std::lock_guard<std::mutex> lock(mutex_);
            heard_ += what + (slot > 0 ? std::to_string(slot) : std::string());
        }
    }
    std::unique_ptr<RunObserver> ObserveRun(int slot) override {
        return std::make_unique<Record>(*this, slot);
    }
    // What was heard since last asked.
    std::string Heard() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(heard_, std::string());
    }

private:
    // The front end's record of a run: marked when it ended on a suspect slot.
    class Record : public RunObserver {
    public:
        Record(HeardFront& front, int slot) : front_(front), slot_(slot) {}
        void RunEnded(const RunEnd& end) override {
            if (end.slotSuspect) {
                std::lock_guard<std::mutex> lock(front_.mutex_);
                front_.heard_ += " marked" + std::to_string(slot_);
            }
        }

    private:
        HeardFront& front_;
        const int slot_;
    };

    std::mutex mutex_;
    std::string heard_;
};

// One run on `slot` through the watch's observer: R repaired, F failed before the board's first
// answer, N not started (the port did not open).
void PlayRun(StationFront& front, int slot, char kind) {
    const std::unique_ptr<RunObserver> run = front.ObserveRun(slot);
    RunStart start;
    start.time = std::chrono::steady_clock::now();
    start.portName = "COM" + std::to_string(slot);
    start.portIdentity.kind = PortIdentity::Kind::Usb;
    start.portIdentity.vendorId = 0x1a86;
    start.portIdentity.productId = 0x7523;
    start.portIdentity.serialNumber = "A" + std::to_string(slot);
    run->RunStarted(start);
    RunEnd end;
    end.time = start.time;
    end.outcome = kind == 'R'   ? RunOutcome::Succeeded
                  : kind == 'N' ? RunOutcome::EndedBeforeWorker
                                : RunOutcome::Failed;
    end.failureText = kind == 'R' ? "" : "no answer";
    run->RunEnded(end);
}

// A script as the rule's tables write it: "1F" a run on slot 1, "1A" slot 1 acknowledged,
// "hold" / "free" the hold switched; tells what the front end heard, "#place what".
std::string Play(WatchedFront& watch, HeardFront& front, const std::string& script) {
    std::istringstream words(script);
    std::string word;
    std::string told;
    for (int place = 0; words >> word; ++place) {
        if (word == "hold" || word == "free") {
            watch.SetHold(word == "hold");
        } else if (word[1] == 'A') {
            watch.Acknowledge(word[0] - '0');
        } else {
            PlayRun(watch, word[0] - '0', word[1]);
        }
        const std::string heard = front.Heard();
        if (!heard.empty()) {
            told += (told.empty() ? "#" : " #") + std::to_string(place) + heard;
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

bool WaitUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Six slots on ports that are not there: they look for their adapters and never run a board,
// which is all the watch needs of them to hold them and keep their cautions.
class WatchedStation : public testing::Test {
protected:
    void Start(bool hold) {
        watch_ = std::make_unique<WatchedFront>(front_, std::map<std::string, RunTally>(), hold);
        StationPlan plan;
        for (int slot = 1; slot <= 6; ++slot) {
            PortSelector place;
            place.name = "/nonexistent/repairveld-watch-" + std::to_string(slot);
            plan.places.push_back(place);
        }
        plan.times.absentRetry = 20ms;
        station_ = std::make_unique<Station>(
            plan, [](StationSlot&, PortHandle, const std::string&) { return SlotOutcome(); },
            [this](int slot, SlotEvent event) { watch_->SlotChanged(slot, event); });
        watch_->Watch(*station_);
        station_->Start();
    }
    void TearDown() override { station_.reset(); }

    SlotStatus Status(int slot) { return station_->Statuses()[static_cast<size_t>(slot - 1)]; }
    // The slots held, as the station has them, once their phase shows it.
    std::string Held() {
        std::string held;
        for (const SlotStatus& slot : station_->Statuses()) {
            if (slot.held) {
                EXPECT_TRUE(WaitUntil([&] { return Status(slot.number).phase == SlotPhase::Held; }))
                    << "slot " << slot.number;
                held += std::to_string(slot.number);
            }
        }
        return held;
    }

    HeardFront front_;
    std::unique_ptr<WatchedFront> watch_;
    std::unique_ptr<Station> station_;
};

struct FrontCase {
    const char* name;
    bool hold;
    std::string script;
    std::string heard;
    std::string held;      // the slots held at the end
    std::string suspects;  // the slots whose caution says suspect at the end
};

class FrontHistories : public WatchedStation, public testing::WithParamInterface<FrontCase> {};

TEST_P(FrontHistories, FrontEndHearsAndStationKeepsWhatTheWatchDecided) {
    Start(GetParam().hold);
    EXPECT_EQ(Play(*watch_, front_, GetParam().script), GetParam().heard) << GetParam().script;
    EXPECT_EQ(Held(), GetParam().held);
    std::string suspects;
    for (const SlotStatus& slot : station_->Statuses()) {
        EXPECT_EQ(slot.caution.suspect, !slot.caution.words.empty()) << "slot " << slot.number;
        suspects += slot.caution.suspect ? std::to_string(slot.number) : "";
    }
    EXPECT_EQ(suspects, GetParam().suspects);
}

INSTANTIATE_TEST_SUITE_P(
    Bench, FrontHistories,
    testing::Values(
        // Slot 1 behind a dead cable: suspect by its third failure, that board's record and
        // every later one on it marked.
        FrontCase{"DeadCable", false, Times(4, "2R 3R 4R 1F"), "#11 suspect1 marked1 #15 marked1",
                  "", "1"},
        // Every slot fails: none suspect, the bench told once.
        FrontCase{"UniformFailure", false, Times(8, "1F 2F 3F 4F"), "#11 alike", "", ""},
        // Too few runs on the others to tell anything; not started runs do not count.
        FrontCase{"FewRuns", false, "2R 3R 1F 1N 1F 1F 4R", "", "", ""},
        // Acknowledged: cleared, and its next failures count from then on.
        FrontCase{"ClearedByAcknowledgement", false, Times(4, "2R 3R 4R 1F") + "1A 2R 1F 1F 3R",
                  "#11 suspect1 marked1 #15 marked1 #16 cleared1", "", ""},
        // Held until acknowledged, then free again.
        FrontCase{"Held", true, Times(4, "2R 3R 4R 1F"), "#11 suspect1 marked1 #15 marked1", "1",
                  "1"},
        FrontCase{"ReleasedByAcknowledgement", true, Times(4, "2R 3R 4R 1F") + "1A",
                  "#11 suspect1 marked1 #15 marked1 #16 cleared1", "", ""},
        // Two slots already held: a third suspect is not, until one of them is acknowledged.
        FrontCase{"TwoAlreadyHeld", true,
                  Times(3, "4R 5R 6R 2R 3R 1F") + Times(3, "4R 5R 6R 3R 2F") +
                      Times(3, "4R 5R 6R 3F") + "1A",
                  "#17 suspect1 marked1 #32 suspect2 marked2 #44 suspect3 marked3 #45 cleared1",
                  "23", "23"}),
    [](const testing::TestParamInfo<FrontCase>& info) { return info.param.name; });

// The caution the screens copy: the evidence's words with the slot's port and adapter told to
// machines, and the failed board to be tried on another slot.
TEST_F(WatchedStation, CautionAndChangeCarryTheEvidence) {
    std::vector<SlotChange> told;
    watch_ = nullptr;
    watch_ =
        std::make_unique<WatchedFront>(front_, std::map<std::string, RunTally>(), false,
                                       [&](const SlotChange& change) { told.push_back(change); });
    StationPlan plan;
    PortSelector place;
    place.name = "/nonexistent/repairveld-watch-1";
    plan.places.push_back(place);
    station_ = std::make_unique<Station>(
        plan, [](StationSlot&, PortHandle, const std::string&) { return SlotOutcome(); },
        [](int, SlotEvent) {});
    watch_->Watch(*station_);
    station_->Start();
    Play(*watch_, front_, Times(4, "2R 3R 4R 1F"));

    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, SlotChangeKind::TurnedSuspect);
    EXPECT_EQ(told[0].port, "COM1");
    EXPECT_EQ(told[0].adapter, "1a86:7523 A1");
    const SlotCaution caution = Status(1).caution;
    EXPECT_EQ(caution.words,
              u8"Проверьте кабель и адаптер: 3 неудачи подряд, все до первого "
              u8"ответа платы; на других слотах 0 из 9");
    EXPECT_TRUE(caution.retryLast);
}

// A board begun on a suspect slot stays in doubt when the operator checks the slot while it
// runs (the cable swapped under it): its record is marked though the slot is clear by its end.
TEST_F(WatchedStation, ABoardBegunOnASuspectSlotIsMarkedWhenCheckedMidRun) {
    Start(false);
    Play(*watch_, front_, Times(4, "2R 3R 4R 1F"));
    front_.Heard();
    const std::unique_ptr<RunObserver> run = watch_->ObserveRun(1);
    RunStart start;
    start.time = std::chrono::steady_clock::now();
    start.portName = "COM1";
    run->RunStarted(start);
    watch_->Acknowledge(1);
    RunEnd end;
    end.time = start.time;
    end.outcome = RunOutcome::Failed;
    end.failureText = "no answer";
    run->RunEnded(end);
    EXPECT_EQ(front_.Heard(), " cleared1 marked1");
}

// The bench's earlier records as the watch's history: this host's counted runs per port, from
// the records file; none when the file is not there yet.
TEST(BenchHistory, ThisHostsCountedRunsPerPort) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("repairveld-bench-history-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".jsonl");
    std::ofstream(file, std::ios::binary)
        << R"({"format":1,"start":"2026-12-16T06:50:20.920Z","host":"bench-1",)"
           R"("port":{"name":"COM7"},"outcome":"failed","stage":"first_loader","prompts_seen":1})"
        << "\n"
        << R"({"format":1,"start":"2026-12-16T06:51:20.920Z","host":"bench-1",)"
           R"("port":{"name":"COM7"},"outcome":"repaired"})"
        << "\n"
        << R"({"format":1,"start":"2026-12-16T06:52:20.920Z","host":"bench-1",)"
           R"("port":{"name":"COM8"},"outcome":"not started"})"
        << "\n"
        << R"({"format":1,"start":"2026-12-16T06:53:20.920Z","host":"bench-2",)"
           R"("port":{"name":"COM9"},"outcome":"failed"})"
        << "\n"
        << "not a record\n";
    std::string error;
    const std::map<std::string, RunTally> history =
        ReadBenchHistory(file.string(), "bench-1", error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(history.count("COM7"), 1u);
    EXPECT_EQ(history.at("COM7").runs, 2);
    EXPECT_EQ(history.at("COM7").failed, 1);
    EXPECT_EQ(history.at("COM7").stops.failed[StopPlace(RunStop{true, 1})], 1);
    EXPECT_EQ(history.count("COM9"), 0u) << "another bench's port";
    EXPECT_TRUE(history.count("COM8") == 0 || history.at("COM8").runs == 0) << "not counted";
    std::filesystem::remove(file);

    EXPECT_TRUE(ReadBenchHistory(file.string(), "bench-1", error).empty());
    EXPECT_EQ(error, "");
}

}  // namespace
