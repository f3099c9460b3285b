// A station over every USB adapter, on the fake port bench: adapters plugged in while it runs
// become slots, a pulled one shows as gone and comes back to its slot when it returns to the
// same socket, and --match keeps other adapters out. A stand-in plays the repair run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "station/station.h"
#include "station/station_plan.h"
#include "tests/identity/fake_port_bench.h"

namespace {

using namespace std::chrono_literals;

constexpr FakePort Adapter(const char* name, const char* location, const char* vendor,
                           const char* product, int interfaceNumber = 0, int interfaces = 1) {
    return FakePort{name,
                    FakePort::Bus::UsbSerial,
                    location,
                    vendor,
                    product,
                    nullptr,
                    nullptr,
                    nullptr,
                    "ch341",
                    0,
                    nullptr,
                    nullptr,
                    interfaceNumber,
                    interfaces};
}

const FakePort kUart = {"ttyS0",  FakePort::Bus::Uart,
                        nullptr,  nullptr,
                        nullptr,  nullptr,
                        nullptr,  nullptr,
                        "serial", 4,
                        nullptr,  nullptr,
                        0,        0};

constexpr const char* kQuadNames[] = {"ttyUSB3", "ttyUSB4", "ttyUSB5", "ttyUSB6"};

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

// A four-port adapter: its ports share the socket, each is a slot of its own by its
// interface, and a board on any of them is repaired there; a port pulled out and plugged in
// again on the same interface comes back to its slot.
TEST_F(StationAdaptersTest, EveryPortOfAFourPortAdapterIsASlot) {
    std::vector<FakePort> ports = {Adapter("ttyUSB0", "1-1.1", "1a86", "7523")};
    for (int interfaceNumber = 0; interfaceNumber < 4; ++interfaceNumber) {
        ports.push_back(
            Adapter(kQuadNames[interfaceNumber], "1-1.5", "0403", "6011", interfaceNumber, 4));
    }
    FakePortBench bench(ports);
    StartStation(bench);
    ASSERT_TRUE(TickUntil([&] {
        if (Slots() != 5) {
            return false;
        }
        for (int number = 1; number <= 5; ++number) {
            if (Slot(number).phase != SlotPhase::Waiting) {
                return false;
            }
        }
        return true;
    }));
    for (int interfaceNumber = 0; interfaceNumber < 4; ++interfaceNumber) {
        const SlotStatus slot = Slot(interfaceNumber + 2);
        EXPECT_EQ(slot.portName, bench.PathOf(kQuadNames[interfaceNumber]));
        EXPECT_EQ(slot.identity.location, "1-1.5");
        EXPECT_EQ(slot.identity.interfaceNumber, interfaceNumber);
    }

    bench.Pty("ttyUSB5").SendFromMaster("5");
    ASSERT_TRUE(TickUntil([&] { return Slot(4).runs == 1; }));
    EXPECT_EQ(ranOn_, bench.PathOf("ttyUSB5"));

    bench.Unplug("ttyUSB4");
    ASSERT_TRUE(TickUntil([&] { return Slot(3).phase == SlotPhase::Absent; }));
    ASSERT_TRUE(bench.Plug(Adapter("ttyUSB9", "1-1.5", "0403", "6011", 1, 4)));
    ASSERT_TRUE(TickUntil([&] { return Slot(3).phase == SlotPhase::Waiting; }));
    EXPECT_EQ(Slot(3).portName, bench.PathOf("ttyUSB9"));
    EXPECT_EQ(Slots(), 5u);
    station_.reset();
}

// --match with an interface: one port of each adapter of several (the others may serve
// something else, a JTAG channel say) is a slot.
TEST_F(StationAdaptersTest, MatchWithAnInterfaceTakesThatPortOfEachAdapter) {
    std::vector<FakePort> ports;
    for (int interfaceNumber = 0; interfaceNumber < 4; ++interfaceNumber) {
        ports.push_back(
            Adapter(kQuadNames[interfaceNumber], "1-1.5", "0403", "6011", interfaceNumber, 4));
    }
    FakePortBench bench(ports);
    PortSelector match;
    std::string error;
    ASSERT_TRUE(ParsePortSelector("usb:0403:6011:if1", match, error)) << error;
    plan_.match = match;
    StartStation(bench);  // takes every adapter present at once
    EXPECT_EQ(Slots(), 1u);
    ASSERT_TRUE(TickUntil([&] { return Slot(1).phase == SlotPhase::Waiting; }));
    EXPECT_EQ(Slot(1).portName, bench.PathOf("ttyUSB4"));
    station_.reset();
}

// A port given twice is refused however it is spelt: by name, through a link, by its
// adapter's ids, socket or interface, or by a link to it and by its adapter; two ports of one
// adapter are two ports, and a name in another letter case is another device path.
TEST(StationPlanTwice, APortGivenTwiceInAnySpellingIsRefused) {
    FakePortBench bench(kStandardBench);
    ASSERT_TRUE(bench.ok());
    const std::string alias = bench.devices() + "/../alias-of-ttyUSB1";
    std::filesystem::create_symlink(bench.PathOf("ttyUSB1"), alias);
    const std::string linkToFtdi = bench.devices() + "/../board-3";
    std::filesystem::create_symlink(bench.PathOf("ttyUSB0"), linkToFtdi);
    const std::string byId =
        bench.devices() + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A12345-if00-port0";
    const struct {
        std::string first;
        std::string second;
        bool refused;
    } cases[] = {
        {bench.PathOf("ttyUSB0"), bench.PathOf("ttyUSB0"), true},
        {bench.PathOf("ttyUSB0"), byId, true},
        {bench.PathOf("ttyUSB0"), "usb:0403:6001:A12345", true},
        {"usb:0403:6001:a12345", "location:1-1.1", true},
        {"usb:403:6001:A12345", "usb:0403:6001:a12345", true},
        {"location:1-1.5:if2", bench.PathOf("ttyUSB5"), true},
        {"usb:0403:6011:FT4ABCDE:if3", "location:1-1.5:if3", true},
        {alias, bench.PathOf("ttyUSB1"), true},
        {linkToFtdi, "usb:0403:6001:A12345", true},
        {"location:1-1.1", linkToFtdi, true},
        {"location:1-1.5:if2", linkToFtdi, false},
        {"location:1-1.9:if1", "location:1-1.9:if1", true},
        {"location:1-1.5:if1", "location:1-1.5:if2", false},
        {bench.PathOf("ttyUSB1"), bench.PathOf("ttyUSB2"), false},
        {bench.PathOf("ttyUSB1"), bench.PathOf("TTYUSB1"), false},
        {"location:1-1.9", "location:1-1.8", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first + " and " + c.second);
        StationRequest request;
        request.ports = {c.first, c.second};
        StationPlan plan;
        std::string error;
        EXPECT_EQ(MakeStationPlan(request, plan, error), !c.refused);
        if (c.refused) {
            EXPECT_EQ(error.find("the port " + c.second + " is given twice"), 0u) << error;
        }
    }
    std::filesystem::remove(alias);
    std::filesystem::remove(linkToFtdi);
}

// An identity that several ports of one adapter match names none of them; the advice names
// the interface.
TEST(StationPlanTwice, AnAdapterOfSeveralPortsIsNamedWithItsInterface) {
    FakePortBench bench(kStandardBench);
    ASSERT_TRUE(bench.ok());
    StationRequest request;
    request.ports = {"usb:0403:6011:FT4ABCDE"};
    StationPlan plan;
    std::string error;
    EXPECT_FALSE(MakeStationPlan(request, plan, error));
    EXPECT_EQ(error.substr(0, error.find('\n')),
              "4 serial ports match usb:0403:6011:FT4ABCDE; name one by its interface, e.g. "
              "usb:0403:6011:FT4ABCDE:if1, or by its name:");
    request.ports = {"usb:0403:6011:FT4ABCDE:if1"};
    EXPECT_TRUE(MakeStationPlan(request, plan, error)) << error;
}

}  // namespace
