// Port identities on Linux, read from a fake sysfs tree that describes pseudo-terminals as
// USB adapters, a CDC ACM device and UARTs; and the two port lists built on them.
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serial/port_identity.h"
#include "serial/serial_port.h"
#include "tests/identity/fake_port_bench.h"

namespace {

using Kind = PortIdentity::Kind;

// Keeps the list's order, so two listings can be compared as ordered vectors.
std::vector<std::string> NamesOf(const std::vector<PortIdentity>& ports) {
    std::vector<std::string> names;
    for (const PortIdentity& port : ports) {
        names.push_back(port.name);
    }
    return names;
}

// Tells whether anyone opened the file since the watch began.
class OpenWatch {
public:
    // The descriptor is non-blocking so that Opened can poll without waiting. IN_OPEN reports each
    // open of the path made after the watch is added.
    explicit OpenWatch(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(inotify_add_watch(fd_, path.c_str(), IN_OPEN), 0) << path;
    }
    ~OpenWatch() { close(fd_); }

    // On a non-blocking inotify descriptor, read returns -1 when no event is queued, so any
    // positive count means at least one open since the watch began.
    bool Opened() const {
        alignas(inotify_event) char events[4096];
        return read(fd_, events, sizeof(events)) > 0;
    }

private:
    int fd_;
};

class PortIdentityLinux : public testing::Test {
protected:
    // Every test uses the bench's paths, so a bench that failed to build stops the test at once.
    void SetUp() override { ASSERT_TRUE(bench_.ok()); }

    // A null link means the bench gives that port no stable name, and DescribePort is expected to
    // report an empty string for it.
    std::string StableName(const char* folder, const char* link) const {
        return link == nullptr ? std::string()
                               : bench_.devices() + "/serial/" + folder + "/" + link;
    }

    FakePortBench bench_{kStandardBench};
};

TEST_F(PortIdentityLinux, DescribesEveryKindOfPort) {
    struct Expected {
        const char* name;
        Kind kind;
        const char* description;
        const char* driver;
        uint16_t vendorId;
        uint16_t productId;
        const char* manufacturer;
        const char* product;
        const char* serialNumber;
        const char* location;
        int interfaceNumber;
    };
    // The interface is told on an adapter of several only: the CDC ACM device (a control and
    // a data interface) and the four ports of the quad adapter in one socket.
    const Expected table[] = {
        {"ttyUSB0", Kind::Usb, "USB serial adapter", "ftdi_sio", 0x0403, 0x6001, "FTDI",
         "FT232R USB UART", "A12345", "1-1.1", -1},
        {"ttyUSB1", Kind::Usb, "USB serial adapter", "ch341", 0x1a86, 0x7523, "", "USB Serial", "",
         "1-1.2", -1},
        {"ttyUSB2", Kind::Usb, "USB serial adapter", "ch341", 0x1a86, 0x7523, "", "USB Serial", "",
         "1-1.3", -1},
        {"ttyACM0", Kind::Usb, "USB serial adapter", "cdc_acm", 0x2e8a, 0x000a, "Example Works",
         "Bench Probe", "E6614C311B", "1-1.4", 0},
        {"ttyS0", Kind::Uart, "16550A UART", "serial", 0, 0, "", "", "", "", -1},
        {"ttyS1", Kind::Absent, "no UART present", "serial", 0, 0, "", "", "", "", -1},
        {"ttyS5", Kind::PseudoTerminal, "pseudo-terminal", "", 0, 0, "", "", "", "", -1},
        {"ttyUSB3", Kind::Usb, "USB serial adapter", "ftdi_sio", 0x0403, 0x6011, "FTDI",
         "Quad RS232-HS", "FT4ABCDE", "1-1.5", 0},
        {"ttyUSB4", Kind::Usb, "USB serial adapter", "ftdi_sio", 0x0403, 0x6011, "FTDI",
         "Quad RS232-HS", "FT4ABCDE", "1-1.5", 1},
        {"ttyUSB5", Kind::Usb, "USB serial adapter", "ftdi_sio", 0x0403, 0x6011, "FTDI",
         "Quad RS232-HS", "FT4ABCDE", "1-1.5", 2},
        {"ttyUSB6", Kind::Usb, "USB serial adapter", "ftdi_sio", 0x0403, 0x6011, "FTDI",
         "Quad RS232-HS", "FT4ABCDE", "1-1.5", 3},
    };
    // The table is indexed in step with kStandardBench so that row i can read that port's byId and
    // byPath links. A size mismatch stops the test before rows are compared with the wrong ports.
    ASSERT_EQ(std::size(table), kStandardBench.size());
    for (size_t i = 0; i < std::size(table); ++i) {
        const Expected& expected = table[i];
        SCOPED_TRACE(expected.name);
        const PortIdentity port = DescribePort(bench_.PathOf(expected.name));
        // The name is reported as given, while devicePath below is the pseudo-terminal the bench's
        // name stands for.
        EXPECT_EQ(port.name, bench_.PathOf(expected.name));
        EXPECT_EQ(port.kind, expected.kind);
        EXPECT_EQ(port.description, expected.description);
        EXPECT_EQ(port.driver, expected.driver);
        EXPECT_EQ(port.vendorId, expected.vendorId);
        EXPECT_EQ(port.productId, expected.productId);
        EXPECT_EQ(port.manufacturer, expected.manufacturer);
        EXPECT_EQ(port.product, expected.product);
        EXPECT_EQ(port.serialNumber, expected.serialNumber);
        EXPECT_EQ(port.location, expected.location);
        EXPECT_EQ(port.interfaceNumber, expected.interfaceNumber);
        EXPECT_EQ(port.devicePath, bench_.Pty(expected.name).slave_path());
        EXPECT_EQ(port.byId, StableName("by-id", kStandardBench[i].byId));
        EXPECT_EQ(port.byPath, StableName("by-path", kStandardBench[i].byPath));
        // The Windows-only fields stay empty on Linux.
        EXPECT_TRUE(port.friendlyName.empty() && port.hardwareId.empty() &&
                    port.locationPath.empty());
    }
}

// A stable name, or any other link, leads to the device it points at.
TEST_F(PortIdentityLinux, NameGivenThroughALinkDescribesTheDeviceBehindIt) {
    // Index 0 of kStandardBench is ttyUSB0, as the first table row shows.
    const std::string byId = StableName("by-id", kStandardBench[0].byId);
    PortIdentity port = DescribePort(byId);
    EXPECT_EQ(port.name, byId);
    port.name = bench_.PathOf("ttyUSB0");
    const PortIdentity direct = DescribePort(bench_.PathOf("ttyUSB0"));
    EXPECT_EQ(port.kind, Kind::Usb);
    EXPECT_EQ(port.serialNumber, direct.serialNumber);
    EXPECT_EQ(port.location, direct.location);
    EXPECT_EQ(port.byPath, direct.byPath);

    // Index 2 is ttyUSB2, located at 1-1.3 in the table, so its by-path link must reach that
    // device.
    const std::string byPath = StableName("by-path", kStandardBench[2].byPath);
    EXPECT_EQ(DescribePort(byPath).location, "1-1.3");
}

TEST_F(PortIdentityLinux, UnknownNamesGiveOnlyTheName) {
    // None of these lead to a port: a bench name with no device, a folder, a missing path and the
    // empty string. Each gives kind Unknown and only the name, echoed as given.
    for (const std::string& name : {bench_.PathOf("ttyUSB9"), bench_.devices() + "/serial",
                                    std::string("/nonexistent"), std::string("")}) {
        SCOPED_TRACE(name);
        const PortIdentity port = DescribePort(name);
        EXPECT_EQ(port.name, name);
        EXPECT_EQ(port.kind, Kind::Unknown);
        EXPECT_TRUE(port.description.empty() && port.devicePath.empty() && port.byId.empty());
    }
}

// The scan's rules: its order, nothing another program holds; a slot without a UART is no
// port. The present ports include held ones and are found without opening any.
TEST_F(PortIdentityLinux, ListsFollowTheScanAndItsRules) {
    std::vector<std::string> scanOrder;
    // This is the scan's order, not the table's: ttyS0 comes first, ttyS5 sits between ttyUSB4 and
    // ttyUSB5, and ttyS1 is missing because its slot has no UART.
    for (const char* name : {"ttyS0", "ttyUSB0", "ttyACM0", "ttyUSB1", "ttyUSB2", "ttyUSB3",
                             "ttyUSB4", "ttyS5", "ttyUSB5", "ttyUSB6"}) {
        scanOrder.push_back(bench_.PathOf(name));
    }
    EXPECT_EQ(NamesOf(ListPortIdentities()), scanOrder);

    // Opening ttyUSB1 holds it, and ListPortIdentities is then expected to leave it out.
    const PortHandle holder = OpenComPort(bench_.PathOf("ttyUSB1").c_str());
    ASSERT_NE(holder, kInvalidPortHandle);
    std::vector<std::string> free = scanOrder;
    // Position 3 of scanOrder is ttyUSB1 (after ttyS0, ttyUSB0 and ttyACM0).
    free.erase(free.begin() + 3);
    EXPECT_EQ(NamesOf(ListPortIdentities()), free);

    // ttyUSB2 is not held, so any open the watch sees comes from a listing.
    OpenWatch watch(bench_.Pty("ttyUSB2").slave_path());
    const std::vector<PortIdentity> present = ListPresentPorts();
    // The present ports still include the held ttyUSB1. Entry 1 is ttyUSB0, whose serial shows
    // identities are filled in without opening.
    EXPECT_EQ(NamesOf(present), scanOrder);
    EXPECT_EQ(present[1].serialNumber, "A12345");
    EXPECT_FALSE(watch.Opened()) << "listing the present ports opened a device";
    ListPortIdentities();
    // ListPortIdentities does open devices, so this proves the watch can see opens and that the
    // quiet watch above means something.
    EXPECT_TRUE(watch.Opened()) << "the watch sees no opens";
    int exclusive = 0;
    // TIOCGEXCL reads the exclusive flag of the held port's pseudo-terminal. A value of 1 shows
    // the holder's exclusive mode survived both listings.
    ASSERT_EQ(ioctl(bench_.Pty("ttyUSB1").slave(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1) << "the listing disturbed the holder";
    ClosePort(holder);
}

}  // namespace
