// A bench's station planned and started on a thread of its own, so that the window serving
// the operator never waits for the ports to be looked at.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bench/station_starter.h"

namespace {

using namespace std::chrono_literals;

BoardRun NoRun() {
    return [](StationSlot&, PortHandle, const std::string&) { return SlotOutcome(); };
}

bool Await(const std::atomic<bool>& flag) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!flag && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(10ms);
    }
    return flag;
}

TEST(StationStarter, PlansAndStartsAwayFromTheCallerAndThenTells) {
    StationRequest request;
    request.ports = {"/nonexistent/repairveld-starter-port"};
    std::atomic<bool> done{false};
    std::thread::id toldOn;
    StationStarter starter(
        request, NoRun(), [](int, SlotEvent) {},
        [&] {
            toldOn = std::this_thread::get_id();
            done = true;
        });
    ASSERT_TRUE(Await(done));
    EXPECT_NE(toldOn, std::this_thread::get_id());
    std::string error;
    std::unique_ptr<Station> station = starter.Take(error);
    ASSERT_NE(station, nullptr) << error;
    EXPECT_EQ(station->Statuses().size(), 1u);
}

// What takes long before the station (the bench's records read for its watch) comes first, on
// the starter's thread; the station is handed over before it starts, so that nothing of its
// first runs goes unwatched.
TEST(StationStarter, PreparesThenHandsTheStationOverBeforeItStarts) {
    StationRequest request;
    request.ports = {"/nonexistent/repairveld-starter-port"};
    std::atomic<bool> done{false};
    std::vector<std::string> order;
    std::thread::id preparedOn;
    bool startedWhenMade = true;
    StationStarter starter(
        request, NoRun(), [](int, SlotEvent) {},
        [&] {
            order.push_back("done");
            done = true;
        },
        [&] {
            preparedOn = std::this_thread::get_id();
            order.push_back("prepare");
        },
        [&](Station& station) {
            startedWhenMade = !station.Statuses().empty();
            order.push_back("made");
        });
    ASSERT_TRUE(Await(done));
    std::string error;
    ASSERT_NE(starter.Take(error), nullptr) << error;
    EXPECT_EQ(order, (std::vector<std::string>{"prepare", "made", "done"}));
    EXPECT_NE(preparedOn, std::this_thread::get_id());
    EXPECT_FALSE(startedWhenMade);
}

TEST(StationStarter, APlanThatFailsGivesItsReasonAndAStationNotTakenEnds) {
    StationRequest wrong;
    wrong.ports = {"usb:not-an-id"};
    std::atomic<bool> done{false};
    StationStarter failing(
        wrong, NoRun(), [](int, SlotEvent) {}, [&] { done = true; });
    ASSERT_TRUE(Await(done));
    std::string error;
    EXPECT_EQ(failing.Take(error), nullptr);
    EXPECT_FALSE(error.empty());

    StationRequest right;
    right.ports = {"/nonexistent/repairveld-starter-port"};
    std::atomic<bool> started{false};
    {
        StationStarter untaken(
            right, NoRun(), [](int, SlotEvent) {}, [&] { started = true; });
        ASSERT_TRUE(Await(started));
    }  // its station's slot ends with it
}

}  // namespace

// Close or new settings while the station is being started: stopped at any point, before the
// plan, while it is made or once it is there, the station it hands over arms no board.
TEST(StationStarter, AStationStoppedWhileItIsStartedArmsNoBoard) {
    enum class When { BeforeThePlan, WhenMade, WhenDone };
    for (When when : {When::BeforeThePlan, When::WhenMade, When::WhenDone}) {
        StationRequest request;
        request.ports = {"/nonexistent/repairveld-starter-port"};
        std::atomic<bool> done{false};
        std::atomic<bool> go{false};  // the hooks run once the starter is known to them
        StationStarter* self = nullptr;
        auto stopAt = [&](When now) {
            if (now == when) {
                self->StopArming();
            }
        };
        StationStarter starter(
            request, NoRun(), [](int, SlotEvent) {},
            [&] {
                stopAt(When::WhenDone);
                done = true;
            },
            [&] {
                Await(go);
                stopAt(When::BeforeThePlan);
            },
            [&](Station&) { stopAt(When::WhenMade); });
        self = &starter;
        go = true;
        ASSERT_TRUE(Await(done));
        std::string error;
        std::unique_ptr<Station> station = starter.Take(error);
        ASSERT_NE(station, nullptr) << error;
        EXPECT_FALSE(station->Arming()) << static_cast<int>(when);
    }
}
