// A station over every USB adapter, on the fake port bench: adapters plugged in while it runs
// become slots, a pulled one shows as gone and comes back to its slot when it returns to the
// same socket, and --match keeps other adapters out. A stand-in plays the repair run.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "station/station.h"
#include "tests/identity/fake_port_bench.h"

namespace {

using namespace std::chrono_literals;

constexpr FakePort Adapter(const char* name, const char* location, const char* vendor,
                           const char* product) {
    return FakePort{name,     FakePort::Bus::UsbSerial,
                    location, vendor,
                    product,  nullptr,
                    nullptr,  nullptr,
                    "ch341",  0,
                    nullptr,  nullptr};
}

const FakePort kUart = {"ttyS0",  FakePort::Bus::Uart,
                        nullptr,  nullptr,
                        nullptr,  nullptr,
                        nullptr,  nullptr,
                        "serial", 4,
                        nullptr,  nullptr};

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class StationAdaptersTest : public testing::Test {
protected:
    void StartStation(const FakePortBench& bench) {
        ASSERT_TRUE(bench.ok());
        plan_.allAdapters = true;
        plan_.times.absentRetry = 100ms;
        station_ = std::make_unique<Station>(
            plan_,
            [this](StationSlot&, PortHandle port, const std::string& name) {
                ranOn_ = name;
                ClosePort(port);
                return SlotOutcome{SlotOutcome::Kind::Repaired, "", 0};
            },
            [](int, SlotEvent) {});
        station_->Start();
    }
    // Ticks the station as the main loop does, until done.
    bool TickUntil(const std::function<bool()>& done) {
        return WaitUntil([&] {
            station_->Tick();
            return done();
        });
    }
    size_t Slots() { return station_->Statuses().size(); }
    SlotStatus Slot(int number) { return station_->Statuses()[static_cast<size_t>(number - 1)]; }

    StationPlan plan_;
    std::unique_ptr<Station> station_;
    std::string ranOn_;
};

TEST_F(StationAdaptersTest, AdaptersComeAndGoAndKeepTheirSlotBySocket) {
    FakePortBench bench({Adapter("ttyUSB0", "1-1.1", "1a86", "7523"),
                         Adapter("ttyUSB1", "1-1.2", "1a86", "7523"), kUart});
    StartStation(bench);
    ASSERT_TRUE(TickUntil([&] {
        return Slots() == 2 && Slot(1).phase == SlotPhase::Waiting &&
               Slot(2).phase == SlotPhase::Waiting;
    }));
    EXPECT_EQ(Slot(1).identity.location, "1-1.1");
    EXPECT_EQ(Slot(2).identity.location, "1-1.2");

    ASSERT_TRUE(bench.Plug(Adapter("ttyUSB2", "1-1.3", "1a86", "7523")));
    ASSERT_TRUE(TickUntil([&] { return Slots() == 3 && Slot(3).phase == SlotPhase::Waiting; }));

    bench.Unplug("ttyUSB1");
    ASSERT_TRUE(TickUntil([&] { return Slot(2).phase == SlotPhase::Absent; }));

    // Back in the same socket under another name: the same slot, armed at once.
    ASSERT_TRUE(bench.Plug(Adapter("ttyUSB4", "1-1.2", "1a86", "7523")));
    ASSERT_TRUE(TickUntil([&] { return Slot(2).phase == SlotPhase::Waiting; }));
    EXPECT_EQ(Slots(), 3u);
    bench.Pty("ttyUSB4").SendFromMaster("5");
    ASSERT_TRUE(TickUntil([&] { return Slot(2).runs == 1; }));
    EXPECT_EQ(ranOn_, bench.PathOf("ttyUSB4"));
    station_.reset();  // before the bench goes
}

// A seventeenth adapter is left out and said so; the notice goes once it is pulled out.
TEST_F(StationAdaptersTest, TheNoticeOfAnAdapterLeftOutHoldsOnlyWhileOneIs) {
    std::vector<std::string> names;
    std::vector<std::string> locations;
    for (int i = 0; i <= kMaxSlots; ++i) {
        names.push_back("ttyUSB" + std::to_string(i));
        locations.push_back("1-" + std::to_string(i + 1));
    }
    std::vector<FakePort> ports;
    for (size_t i = 0; i < names.size(); ++i) {
        ports.push_back(Adapter(names[i].c_str(), locations[i].c_str(), "1a86", "7523"));
    }
    FakePortBench bench(ports);
    StartStation(bench);
    ASSERT_TRUE(TickUntil(
        [&] { return Slots() == static_cast<size_t>(kMaxSlots) && !station_->Notice().empty(); }));
    std::string leftOut;
    for (size_t i = 0; i < names.size(); ++i) {
        bool hasSlot = false;
        for (const SlotStatus& slot : station_->Statuses()) {
            hasSlot = hasSlot || slot.identity.location == locations[i];
        }
        leftOut = hasSlot ? leftOut : names[i];
    }
    ASSERT_FALSE(leftOut.empty());
    bench.Unplug(leftOut);
    EXPECT_TRUE(TickUntil([&] { return station_->Notice().empty(); })) << station_->Notice();
    EXPECT_EQ(Slots(), static_cast<size_t>(kMaxSlots));
    station_.reset();
}

TEST_F(StationAdaptersTest, MatchKeepsOtherAdaptersOut) {
    FakePortBench bench(
        {Adapter("ttyUSB0", "1-1.1", "1a86", "7523"), Adapter("ttyUSB1", "1-1.2", "0403", "6001")});
    PortSelector match;
    match.kind = PortSelector::Kind::Usb;
    match.vendorId = 0x0403;
    match.productId = 0x6001;
    plan_.match = match;
    StartStation(bench);
    ASSERT_TRUE(TickUntil([&] { return Slots() == 1; }));
    ASSERT_TRUE(bench.Plug(Adapter("ttyUSB2", "1-1.3", "0403", "6001")));
    ASSERT_TRUE(bench.Plug(Adapter("ttyUSB3", "1-1.4", "1a86", "7523")));
    ASSERT_TRUE(TickUntil([&] { return Slots() == 2; }));
    std::this_thread::sleep_for(1200ms);
    station_->Tick();
    EXPECT_EQ(Slots(), 2u);
    EXPECT_EQ(Slot(1).identity.location, "1-1.2");
    EXPECT_EQ(Slot(2).identity.location, "1-1.3");
    station_.reset();
}

}  // namespace
