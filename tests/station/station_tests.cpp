// The station's slots on pseudo-terminals linked under names of their own, with a stand-in
// for the repair run that reads the board's first prompt and closes the port: arming on the
// first prompt, arming again only after a quiet line or a replugged adapter, key prompts,
// the run limit and stopping.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "station/station.h"
#include "tests/serial/pty_pair.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class StationTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("repairveld-station-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        plan_.times.quietBeforeArming = 400ms;
        plan_.times.absentRetry = 50ms;
        plan_.times.busyRetry = 100ms;
    }
    void TearDown() override {
        station_.reset();
        fs::remove_all(folder_);
    }

    // A board's adapter in socket `name`: a new pseudo-terminal linked there.
    PtyPair& PlugIn(const std::string& name) {
        boards_.push_back(std::make_unique<PtyPair>());
        EXPECT_TRUE(boards_.back()->ok());
        fs::remove(folder_ / name);
        fs::create_symlink(boards_.back()->slave_path(), folder_ / name);
        return *boards_.back();
    }
    void PullOut(const std::string& name, PtyPair& board) {
        fs::remove(folder_ / name);
        board.HangUp();
    }

    void StartStation(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            PortSelector place;
            place.name = (folder_ / name).string();
            plan_.places.push_back(place);
        }
        station_ = std::make_unique<Station>(
            plan_,
            [this](StationSlot& slot, PortHandle port, const std::string&) {
                return FakeRun(slot, port);
            },
            [this](int slot, SlotEvent event) {
                std::lock_guard<std::mutex> hold(mutex_);
                events_.push_back({slot, event});
            });
        station_->Start();
    }

    // What a run needs of its start: the board's first prompt is the first byte it reads.
    SlotOutcome FakeRun(StationSlot& slot, PortHandle port) {
        char first = 0;
        ReadPort(port, &first, 1);
        {
            std::lock_guard<std::mutex> hold(mutex_);
            runs_.push_back({slot.Number(), first});
        }
        if (askOperator_) {
            slot.AskOperator("release the keys", false);
        }
        ClosePort(port);
        if (onRun_) {
            onRun_();
        }
        return SlotOutcome{SlotOutcome::Kind::Repaired, "", 0.1};
    }

    size_t Runs() {
        std::lock_guard<std::mutex> hold(mutex_);
        return runs_.size();
    }
    SlotPhase Phase(int slot) { return station_->Statuses()[static_cast<size_t>(slot - 1)].phase; }
    bool Told(int slot, SlotEvent event) {
        std::lock_guard<std::mutex> hold(mutex_);
        for (const auto& told : events_) {
            if (told.first == slot && told.second == event) {
                return true;
            }
        }
        return false;
    }

    struct RunSeen {
        int slot;
        char first;
    };
    fs::path folder_;
    StationPlan plan_;
    std::unique_ptr<Station> station_;
    std::vector<std::unique_ptr<PtyPair>> boards_;
    std::mutex mutex_;
    std::vector<RunSeen> runs_;
    std::vector<std::pair<int, SlotEvent>> events_;
    bool askOperator_ = false;
    // Called at the end of each run, on the slot's thread.
    std::function<void()> onRun_;
};

TEST_F(StationTest, BoardStartsARunAndTheRepairedBoardNeverASecondOne) {
    // The board talks on for longer than the quiet window, a byte far more often than the
    // window: only a stall of nearly two seconds on a busy machine would look like quiet.
    plan_.times.quietBeforeArming = 2s;
    PtyPair& adapter = PlugIn("bench1");
    StartStation({"bench1"});
    ASSERT_TRUE(WaitUntil([&] { return Phase(1) == SlotPhase::Waiting; }));

    adapter.SendFromMaster("noise\r\n5");
    ASSERT_TRUE(WaitUntil([&] { return Runs() == 1; }));
    EXPECT_EQ(runs_[0].first, '5');

    // The repaired board goes on talking, prompt bytes too: nothing starts.
    for (int i = 0; i < 30; ++i) {
        adapter.SendFromMaster("5");
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(Runs(), 1u);
    EXPECT_EQ(Phase(1), SlotPhase::Settling);

    // Quiet: the slot arms again, and the next board starts the next run.
    ASSERT_TRUE(WaitUntil([&] { return Phase(1) == SlotPhase::Waiting; }));
    adapter.SendFromMaster("5");
    ASSERT_TRUE(WaitUntil([&] { return Runs() == 2; }));
    EXPECT_EQ(runs_[1].first, '5');
    EXPECT_EQ(station_->Statuses()[0].runs, 2);
    EXPECT_EQ(station_->Totals().repaired, 2);
}

TEST_F(StationTest, PulledAdapterShowsAbsentAndComesBackArmedWithoutSettling) {
    PtyPair* adapter = &PlugIn("bench1");
    StartStation({"bench1"});
    ASSERT_TRUE(WaitUntil([&] { return Phase(1) == SlotPhase::Waiting; }));
    PullOut("bench1", *adapter);
    ASSERT_TRUE(WaitUntil([&] { return Phase(1) == SlotPhase::Absent; }, 1s));

    adapter = &PlugIn("bench1");
    ASSERT_TRUE(WaitUntil([&] { return Phase(1) == SlotPhase::Waiting; }, 1s));
    adapter->SendFromMaster("5");
    ASSERT_TRUE(WaitUntil([&] { return Runs() == 1; }));

    // Swapped with the next board on it: armed at once, though the last run just ended.
    PullOut("bench1", *adapter);
    adapter = &PlugIn("bench1");
    ASSERT_TRUE(WaitUntil([&] { return Phase(1) == SlotPhase::Waiting; }, 1s));
}

// The adapter is swapped while the slot cannot open its port (another program holds it, or
// the old device is on its way out): the next board is a new one, so the slot arms at once
// instead of waiting for a quiet line, in which the new board's prompt would be lost.
TEST_F(StationTest, SwapSeenWhileThePortIsBusyArmsWithoutSettling) {
    plan_.times.busyRetry = 1000ms;  // the swap falls inside one busy pause
    PtyPair* adapter = &PlugIn("bench1");
    PortHandle held = kInvalidPortHandle;
    onRun_ = [&] { held = OpenComPort((folder_ / "bench1").c_str()); };
    StartStation({"bench1"});
    ASSERT_TRUE(WaitUntil([&] { return Phase(1) == SlotPhase::Waiting; }));
    adapter->SendFromMaster("5");
    ASSERT_TRUE(WaitUntil([&] { return Phase(1) == SlotPhase::Busy; }));
    ASSERT_NE(held, kInvalidPortHandle);

    PullOut("bench1", *adapter);
    ClosePort(held);
    std::this_thread::sleep_for(150ms);
    adapter = &PlugIn("bench1");
    adapter->SendFromMaster("5");
    ASSERT_TRUE(WaitUntil([&] { return Runs() == 2; }, 3s)) << "the new board's prompt was lost";
}

// Two places that lead to one port, as when a plan was made before an adapter moved: the
// slot left without it says which slot holds the port, not that another program does.
TEST_F(StationTest, ASlotOnAPortAnotherSlotHoldsSaysWhichSlot) {
    PtyPair& adapter = PlugIn("bench1");
    fs::create_symlink(adapter.slave_path(), folder_ / "bench1-again");
    StartStation({"bench1", "bench1-again"});
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<SlotStatus> slots = station_->Statuses();
        const auto heldBy = [](const SlotStatus& left, const SlotStatus& holder) {
            return left.phase == SlotPhase::Busy && left.heldBySlot == holder.number &&
                   holder.phase == SlotPhase::Waiting;
        };
        return heldBy(slots[0], slots[1]) || heldBy(slots[1], slots[0]);
    }));
}

TEST_F(StationTest, KeyPromptsAreAnsweredBySlotKeyAndEnterOnlyWhenOneAsks) {
    askOperator_ = true;
    PtyPair& first = PlugIn("bench1");
    PtyPair& second = PlugIn("bench2");
    StartStation({"bench1", "bench2"});
    ASSERT_TRUE(WaitUntil(
        [&] { return Phase(1) == SlotPhase::Waiting && Phase(2) == SlotPhase::Waiting; }));
    first.SendFromMaster("5");
    second.SendFromMaster("5");
    ASSERT_TRUE(
        WaitUntil([&] { return Phase(1) == SlotPhase::Asking && Phase(2) == SlotPhase::Asking; }));
    EXPECT_EQ(station_->Statuses()[1].keyPrompt, "release the keys");

    EXPECT_FALSE(station_->PressKey('\n')) << "two slots ask: Enter is not enough";
    EXPECT_FALSE(station_->PressKey('3')) << "no third slot";
    EXPECT_TRUE(station_->PressKey('2'));
    ASSERT_TRUE(WaitUntil([&] { return Phase(2) == SlotPhase::Settling; }));
    EXPECT_EQ(Phase(1), SlotPhase::Asking);
    EXPECT_TRUE(station_->PressKey('\n'));
    ASSERT_TRUE(WaitUntil([&] { return Phase(1) == SlotPhase::Settling; }));
}

// A held slot arms no board until it is released, leaving its port closed meanwhile; the run
// in progress when it is held ends as it would have, and only then does the slot hold.
TEST_F(StationTest, HeldSlotFinishesItsRunThenTakesNoBoardUntilReleased) {
    askOperator_ = true;
    PtyPair& adapter = PlugIn("bench1");
    StartStation({"bench1"});
    ASSERT_TRUE(WaitUntil([&] { return Phase(1) == SlotPhase::Waiting; }));
    adapter.SendFromMaster("5");
    ASSERT_TRUE(WaitUntil([&] { return Phase(1) == SlotPhase::Asking; }));

    station_->HoldSlot(1, true);
    EXPECT_TRUE(station_->Statuses()[0].held);
    EXPECT_EQ(Phase(1), SlotPhase::Asking) << "the run in progress goes on";
    EXPECT_TRUE(station_->PressKey('1'));
    ASSERT_TRUE(WaitUntil([&] { return Phase(1) == SlotPhase::Held; }));
    EXPECT_TRUE(Told(1, SlotEvent::Held));
    EXPECT_EQ(station_->Totals().repaired, 1);

    const PortHandle port = OpenComPort((folder_ / "bench1").c_str());
    EXPECT_NE(port, kInvalidPortHandle) << "the held slot still holds its port";
    ClosePort(port);
    for (int i = 0; i < 10; ++i) {
        adapter.SendFromMaster("5");
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(Runs(), 1u);
    EXPECT_EQ(Phase(1), SlotPhase::Held);

    station_->HoldSlot(1, false);
    ASSERT_TRUE(WaitUntil([&] { return Phase(1) == SlotPhase::Waiting; }));
    adapter.SendFromMaster("5");
    ASSERT_TRUE(WaitUntil([&] { return Phase(1) == SlotPhase::Asking; }));
    EXPECT_TRUE(station_->PressKey('1'));
    EXPECT_EQ(Runs(), 2u);
}

// Holding a slot that waits for a board stops its waiting at once.
TEST_F(StationTest, HoldingAWaitingSlotStopsItsWait) {
    PtyPair& adapter = PlugIn("bench1");
    StartStation({"bench1"});
    ASSERT_TRUE(WaitUntil([&] { return Phase(1) == SlotPhase::Waiting; }));
    station_->HoldSlot(1, true);
    ASSERT_TRUE(WaitUntil([&] { return Phase(1) == SlotPhase::Held; }, 2s));
    adapter.SendFromMaster("5");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(Runs(), 0u);
    station_->HoldSlot(1, false);
    ASSERT_TRUE(WaitUntil([&] { return Runs() == 1 || Phase(1) == SlotPhase::Waiting; }));
}

// The operator swaps the adapter of a held slot: the board that comes with it is a new one,
// taken as soon as the slot is released, without waiting for a quiet line.
TEST_F(StationTest, AdapterSwappedWhileHeldArmsAtOnceWhenReleased) {
    plan_.times.quietBeforeArming = 3s;
    PtyPair* adapter = &PlugIn("bench1");
    StartStation({"bench1"});
    ASSERT_TRUE(WaitUntil([&] { return Phase(1) == SlotPhase::Waiting; }));
    adapter->SendFromMaster("5");
    ASSERT_TRUE(WaitUntil([&] { return Runs() == 1; }));
    station_->HoldSlot(1, true);
    ASSERT_TRUE(WaitUntil([&] { return Phase(1) == SlotPhase::Held; }));
    PullOut("bench1", *adapter);
    std::this_thread::sleep_for(300ms);
    adapter = &PlugIn("bench1");
    station_->HoldSlot(1, false);
    ASSERT_TRUE(WaitUntil([&] { return Phase(1) == SlotPhase::Waiting; }, 2s))
        << "settled as if the repaired board were still there";
}

TEST_F(StationTest, RunLimitEndsTheStationAndStoppingFreesThePorts) {
    plan_.boards = 1;
    PtyPair& first = PlugIn("bench1");
    PlugIn("bench2");
    StartStation({"bench1", "bench2"});
    ASSERT_TRUE(WaitUntil([&] { return Phase(2) == SlotPhase::Waiting; }));
    first.SendFromMaster("5");
    ASSERT_TRUE(WaitUntil([&] { return station_->Ended(); }, 3s));
    EXPECT_EQ(Runs(), 1u);
    EXPECT_EQ(Phase(2), SlotPhase::Stopped);

    const PortHandle again = OpenComPort((folder_ / "bench2").c_str());
    EXPECT_NE(again, kInvalidPortHandle) << "the stopped slot still holds its port";
    ClosePort(again);
}

TEST_F(StationTest, StopWhileWaitingEndsEverySlotSoon) {
    PlugIn("bench1");
    StartStation({"bench1", "bench2"});  // bench2: no adapter
    ASSERT_TRUE(
        WaitUntil([&] { return Phase(1) == SlotPhase::Waiting && Phase(2) == SlotPhase::Absent; }));
    station_->StopArming();
    EXPECT_TRUE(WaitUntil([&] { return station_->Ended(); }, 2s));
}

// A slot's first state is told like every later one: a front end that shows only what it is
// told learns that a slot has no adapter from the start.
TEST_F(StationTest, EverySlotTellsItsFirstState) {
    PlugIn("bench1");
    StartStation({"bench1", "bench2"});  // bench2: no adapter
    EXPECT_TRUE(
        WaitUntil([&] { return Told(1, SlotEvent::Waiting) && Told(2, SlotEvent::Absent); }));
}

// A slot says nothing of its adapter until it has looked: a port that is there is told as
// added, then waiting, and never as absent, for every slot of a full bench at once.
TEST_F(StationTest, APresentPortIsNeverToldAbsent) {
    std::vector<std::string> names;
    for (int number = 1; number <= 16; ++number) {
        names.push_back("bench" + std::to_string(number));
        PlugIn(names.back());
    }
    StartStation(names);
    ASSERT_TRUE(WaitUntil([&] {
        for (int number = 1; number <= 16; ++number) {
            if (!Told(number, SlotEvent::Waiting)) {
                return false;
            }
        }
        return true;
    }));
    std::lock_guard<std::mutex> hold(mutex_);
    for (const auto& [slot, event] : events_) {
        EXPECT_NE(event, SlotEvent::Absent) << "slot " << slot;
        EXPECT_NE(event, SlotEvent::Busy) << "slot " << slot;
    }
}

}  // namespace

namespace {

// A port held by another program is watched every few milliseconds for as long as it is
// held: by its presence alone. Its device is described again only once it has been seen gone.
TEST(StationSlotWatch, APortHeldElsewhereIsNotDescribedAgainWhileItStaysThere) {
    std::atomic<int> described{0};
    std::atomic<int> looked{0};
    std::atomic<bool> there{true};
    std::atomic<bool> arming{true};
    SlotHooks hooks;
    hooks.resolve = [&](const PortSelector& place, std::string& name, PortIdentity& identity) {
        ++described;
        name = place.name;
        identity.name = place.name;
        return there.load();
    };
    hooks.present = [&](const PortSelector&, const std::string&, const PortIdentity&) {
        ++looked;
        return there.load();
    };
    hooks.run = [](StationSlot&, PortHandle, const std::string&) { return SlotOutcome(); };
    hooks.arming = [&] { return arming.load(); };
    hooks.takeRun = [] { return false; };
    hooks.changed = [](int, SlotEvent) {};
    PortSelector place;
    place.name = "/nonexistent/repairveld-held-elsewhere";  // cannot be opened: held
    SlotTimes times;
    times.busyRetry = 300ms;
    times.absentRetry = 50ms;
    StationSlot slot(1, place, hooks, times);
    slot.Start();
    ASSERT_TRUE(WaitUntil([&] { return slot.Status().phase == SlotPhase::Busy; }));
    const int lookedBefore = looked.load();
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(described.load(), 1) << "described again while it stayed";
    // Every 20 ms: about 50 looks in the second, and never a loop without a pause.
    EXPECT_GT(looked.load() - lookedBefore, 10);
    EXPECT_LT(looked.load() - lookedBefore, 200);

    there = false;
    ASSERT_TRUE(WaitUntil([&] { return slot.Status().phase == SlotPhase::Absent; }));
    there = true;
    ASSERT_TRUE(WaitUntil([&] { return slot.Status().phase == SlotPhase::Busy; }));
    const int comeBack = described.load();
    EXPECT_GE(comeBack, 3);  // the first, the look that found it gone, the one that found it back
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(described.load(), comeBack);
    arming = false;
    slot.Join();
}

}  // namespace
