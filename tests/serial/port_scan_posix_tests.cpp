// The port scan on Linux, aimed at a folder of links to pseudo-terminals in place of /dev.
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serial/port_scan.h"
#include "serial/serial_port.h"
#include "tests/serial/pty_pair.h"

namespace {

// Keeps every log text and every port entry in the order the scan reports them, so a test can
// compare the whole sequence at once.
class RecordingView : public PortListView {
public:
    void AppendLog(const char* text) override { log.push_back(text); }
    void AddPortEntry(const char* name) override { entries.push_back(name); }

    std::vector<std::string> log;
    std::vector<std::string> entries;
};

// Each test gets a fresh temporary folder named by REPAIRVELD_DEVICE_DIR. Its devices are links in
// that folder to pseudo-terminal slaves, and TearDown removes the links before the folders.
class PortScan : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array.
        char folder[] = "/tmp/repairveld-scan-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        root_ = folder;
        UseFolder(root_);
    }

    void TearDown() override {
        // The variable is cleared so nothing later in the process reads a folder that is about to
        // be removed.
        unsetenv("REPAIRVELD_DEVICE_DIR");
        for (const std::string& link : links_) {
            unlink(link.c_str());
        }
        // Reverse order removes nested folders before their parent, since rmdir only removes empty
        // folders.
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
            rmdir(it->c_str());
        }
    }

    void UseFolder(const std::string& folder) {
        // root_ already exists from mkdtemp, so only nested folders are created. A folder that
        // already exists fails the assertion.
        if (folder != root_) {
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
        }
        folders_.push_back(folder);
        folder_ = folder;
        // The overwrite flag 1 lets a nested folder replace the root for the rest of the test;
        // PathOf follows folder_ too.
        setenv("REPAIRVELD_DEVICE_DIR", folder_.c_str(), 1);
    }

    std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }

    void LinkTo(const std::string& name, const std::string& target) {
        ASSERT_EQ(symlink(target.c_str(), PathOf(name).c_str()), 0) << name;
        // A link is recorded only once it exists, so TearDown never unlinks a path that this test
        // did not make.
        links_.push_back(PathOf(name));
    }

    // A device under the name, backed by a new pseudo-terminal.
    PtyPair& AddDevice(const std::string& name) {
        // Each pair is held by pointer, so the returned reference stays valid as the vector grows.
        // The pseudo-terminal stays open until the fixture goes.
        ptys_.push_back(std::make_unique<PtyPair>());
        // EXPECT, not ASSERT, because an ASSERT cannot return from a function that returns a
        // reference.
        EXPECT_TRUE(ptys_.back()->ok());
        LinkTo(name, ptys_.back()->slave_path());
        return *ptys_.back();
    }

    RecordingView Scan() {
        RecordingView view;
        ScanComPorts(view);
        return view;
    }

    std::string root_;
    std::string folder_;
    std::vector<std::string> folders_;
    std::vector<std::string> links_;
    std::vector<std::unique_ptr<PtyPair>> ptys_;
};

TEST_F(PortScan, ListsAndLogsEveryFreeDeviceInProbeOrder) {
    // The devices are made out of order, so a listing that follows the folder's order would fail.
    for (const char* name : {"ttyACM254", "ttyACM12", "ttyS12", "ttyUSB3", "ttyS1", "ttyUSB0"}) {
        AddDevice(name);
    }
    const RecordingView view = Scan();

    // Ordered by port number first. At the shared number 12, ttyS12 comes before ttyACM12.
    const std::vector<std::string> order = {"ttyUSB0", "ttyS1",    "ttyUSB3",
                                            "ttyS12",  "ttyACM12", "ttyACM254"};
    std::vector<std::string> log;
    std::vector<std::string> entries;
    for (const std::string& name : order) {
        // Each found port logs its full path in quotes, ending in CR LF, before the final count
        // line.
        log.push_back("'" + PathOf(name) + "'\r\n");
        entries.push_back(PathOf(name));
    }
    log.push_back("Найдено 6 портов\r\n");
    EXPECT_EQ(view.log, log);
    EXPECT_EQ(view.entries, entries);
}

// Probing must not hold, configure, flush or write to a device that some other program may
// be using (the system console, say).
TEST_F(PortScan, ScanLeavesDevicesAsItFoundThem) {
    PtyPair& device = AddDevice("ttyUSB2");
    termios before;
    ASSERT_EQ(tcgetattr(device.slave(), &before), 0);
    // Unread input on the slave, which any flush by the scan would discard.
    device.SendFromMaster("pending\n");

    EXPECT_EQ(Scan().entries, std::vector<std::string>{PathOf("ttyUSB2")});

    termios after;
    ASSERT_EQ(tcgetattr(device.slave(), &after), 0);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    // Starts at 1 so the check only passes if the ioctl actually reports exclusive mode off.
    int exclusive = 1;
    ASSERT_EQ(ioctl(device.slave(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    pollfd watch = {device.slave(), POLLIN, 0};
    ASSERT_EQ(poll(&watch, 1, 1000), 1);
    char line[16] = {};
    EXPECT_EQ(read(device.slave(), line, sizeof(line)), 8);
    EXPECT_STREQ(line, "pending\n");

    // Only the line mode's echo of the bytes sent, nothing from the scan.
    EXPECT_EQ(device.ReceiveAtMaster(64, 50), "pending\r\n");
    const PortHandle port = OpenComPort(PathOf("ttyUSB2").c_str());
    EXPECT_NE(port, kInvalidPortHandle) << "the scan left the device held";
    ClosePort(port);
}

TEST_F(PortScan, DeviceHeldByAnotherProgramIsNotListed) {
    AddDevice("ttyS1");
    PtyPair& held = AddDevice("ttyS2");
    // While this handle is open, a second OpenComPort on the same path is refused, which the check
    // further down relies on.
    const PortHandle holder = OpenComPort(PathOf("ttyS2").c_str());
    ASSERT_NE(holder, kInvalidPortHandle);

    const RecordingView view = Scan();
    EXPECT_EQ(view.log,
              (std::vector<std::string>{"'" + PathOf("ttyS1") + "'\r\n", "Найдено 1 портов\r\n"}));
    EXPECT_EQ(view.entries, std::vector<std::string>{PathOf("ttyS1")});

    EXPECT_EQ(OpenComPort(PathOf("ttyS2").c_str()), kInvalidPortHandle) << "hold lost";
    // Starts at 0, the opposite of what is expected, so only a real report of exclusive mode can
    // pass.
    int exclusive = 0;
    ASSERT_EQ(ioctl(held.slave(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1) << "the scan cleared the holder's exclusive mode";
    ClosePort(holder);
}

// Only port numbers 0 to 254, written without leading zeros, are probed; a name that does
// not resolve to a device is skipped.
TEST_F(PortScan, NothingToOpenLogsOnlyTheCount) {
    // Each name here is backed by a working device, so only the naming rules can keep them out of
    // the list.
    AddDevice("ttyS255");
    AddDevice("ttyUSB255");
    AddDevice("ttyACM300");
    AddDevice("ttyS01");
    LinkTo("ttyS3", root_ + "/no-such-device");

    const RecordingView view = Scan();
    EXPECT_EQ(view.log, std::vector<std::string>{"Найдено 0 портов\r\n"});
    EXPECT_TRUE(view.entries.empty());
}

// A name that does not fit the scan's 100-byte name buffer is not probed, neither whole nor
// cut short to the name of some other device.
TEST_F(PortScan, NameLongerThanTheNameBufferIsNotProbed) {
    // 99 - 6 = 93 characters of folder. Then folder + "/ttyS1" is 99 characters, which fits 100
    // bytes with its terminating zero, while "/ttyUSB1" and "/ttyACM1" make 101.
    const size_t folder_length = 99 - std::string("/ttyS1").size();
    UseFolder(root_ + "/" + std::string(folder_length - root_.size() - 1, 'd'));
    ASSERT_EQ(folder_.size(), folder_length);
    // ttyUS and ttyAC are exactly what ttyUSB1 and ttyACM1 become when cut to 99 characters.
    // Listing either would show a truncated probe.
    for (const char* name : {"ttyS1", "ttyUSB1", "ttyACM1", "ttyUS", "ttyAC"}) {
        AddDevice(name);
    }

    const RecordingView view = Scan();
    EXPECT_EQ(view.entries, std::vector<std::string>{PathOf("ttyS1")});
    EXPECT_EQ(view.log.back(), "Найдено 1 портов\r\n");
}

}  // namespace
