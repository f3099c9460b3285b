// The Linux side of port access: who counts as holding a port, what ConfigureComPort sets
// on the terminal, and the device names of the port numbers.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "serial/port_names.h"
#include "serial/port_probe.h"
#include "serial/serial_port.h"
#include "tests/serial/pty_pair.h"

namespace {

bool Exclusive(int fd) {
    int exclusive = 0;
    return ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

// Another program's open file on the same device, trying for its flock.
bool OtherCanLock(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    const bool locked = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return locked;
}

class PosixPort : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pty_.ok()); }
    PtyPair pty_;
};

// Programs that honour flock, and programs not running as root, are kept out while the
// port is open; once closed it is free for them again.
TEST_F(PosixPort, OpenPortKeepsOtherProgramsOut) {
    const PortHandle port = OpenComPort(pty_.slave_path().c_str());
    ASSERT_NE(port, kInvalidPortHandle);
    EXPECT_FALSE(OtherCanLock(pty_.slave_path()));
    EXPECT_TRUE(Exclusive(pty_.slave()));
    EXPECT_FALSE(ProbeComPort(pty_.slave_path().c_str()));

    ClosePort(port);
    EXPECT_TRUE(OtherCanLock(pty_.slave_path()));
    EXPECT_FALSE(Exclusive(pty_.slave()));
    EXPECT_TRUE(ProbeComPort(pty_.slave_path().c_str()));
}

// A port that another program holds, by flock or by the terminal's exclusive mode, does
// not open, and the failed attempt leaves that program's hold as it was.
TEST_F(PosixPort, PortHeldByAnotherProgramDoesNotOpen) {
    const int other = open(pty_.slave_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(OpenComPort(pty_.slave_path().c_str()), kInvalidPortHandle);
    EXPECT_FALSE(ProbeComPort(pty_.slave_path().c_str()));
    EXPECT_FALSE(OtherCanLock(pty_.slave_path()));
    close(other);

    ASSERT_EQ(ioctl(pty_.slave(), TIOCEXCL), 0);
    EXPECT_EQ(OpenComPort(pty_.slave_path().c_str()), kInvalidPortHandle);
    EXPECT_FALSE(ProbeComPort(pty_.slave_path().c_str()));
    EXPECT_TRUE(Exclusive(pty_.slave()));
    ioctl(pty_.slave(), TIOCNXCL);

    const PortHandle port = OpenComPort(pty_.slave_path().c_str());
    EXPECT_NE(port, kInvalidPortHandle);
    ClosePort(port);
}

TEST_F(PosixPort, ConfigureSetsRaw115200EightN1WithoutFlowControl) {
    const PortHandle port = OpenComPort(pty_.slave_path().c_str());
    ASSERT_NE(port, kInvalidPortHandle);
    ASSERT_TRUE(ConfigureComPort(port));
    termios line;
    ASSERT_EQ(tcgetattr(pty_.slave(), &line), 0);
    ClosePort(port);

    EXPECT_EQ(cfgetispeed(&line), static_cast<speed_t>(B115200));
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B115200));
    EXPECT_EQ(line.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), static_cast<tcflag_t>(CS8));
    EXPECT_EQ(line.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | PARMRK |
                              INPCK | IGNBRK | BRKINT),
              0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
}

// A device that is no terminal has no read time-outs to set: the run must see the failure,
// and the closed device opens again for a second run.
// An adapter pulled out in the middle of a run: reads end at once instead of waiting out
// their time-outs, and nothing more is written into the dead device.
TEST_F(PosixPort, HungUpLineEndsReadsAtOnceAndTakesNoMoreWrites) {
    const PortHandle port = OpenComPort(pty_.slave_path().c_str());
    ASSERT_NE(port, kInvalidPortHandle);
    ASSERT_TRUE(ConfigureComPort(port));
    EXPECT_FALSE(PortDeviceGone(port));

    pty_.HangUp();
    unsigned char byte = 0;
    const auto asked_at = std::chrono::steady_clock::now();
    for (int read = 0; read < 50; ++read) {
        EXPECT_EQ(ReadPort(port, &byte, 1), 0u);
    }
    const auto took = std::chrono::steady_clock::now() - asked_at;
    EXPECT_LT(took, std::chrono::milliseconds(1000)) << "50 empty reads of 102 ms would take 5 s";
    EXPECT_TRUE(PortDeviceGone(port));
    EXPECT_EQ(WritePort(port, "A", 1), 0u);

    ClosePort(port);
}

TEST(PosixPortDevice, DeviceThatIsNoTerminalRefusesTheTimeouts) {
    char path[] = "/tmp/repairveld-not-a-tty-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    close(file);

    PortHandle port = OpenComPort(path);
    ASSERT_NE(port, kInvalidPortHandle);
    EXPECT_FALSE(ConfigureComPort(port));
    ClosePort(port);
    port = OpenComPort(path);
    EXPECT_NE(port, kInvalidPortHandle);
    ClosePort(port);
    unlink(path);
}

TEST(PosixPortDevice, MissingDeviceDoesNotOpen) {
    EXPECT_EQ(OpenComPort("/tmp/repairveld-no-such-device"), kInvalidPortHandle);
    EXPECT_FALSE(ProbeComPort("/tmp/repairveld-no-such-device"));
}

TEST(PosixPortNames, PortNumbersNameTheSerialDeviceFamiliesInDev) {
    unsetenv("REPAIRVELD_DEVICE_DIR");
    ASSERT_EQ(PortNameFamilyCount(), 3);
    struct Case {
        int number;
        int family;
        const char* name;
    };
    for (const Case& c : {Case{0, 0, "/dev/ttyS0"}, Case{7, 1, "/dev/ttyUSB7"},
                          Case{10, 2, "/dev/ttyACM10"}, Case{254, 1, "/dev/ttyUSB254"}}) {
        char name[100];
        ASSERT_TRUE(FormatPortName(c.number, c.family, name, sizeof(name)));
        EXPECT_STREQ(name, c.name);
    }
    char small[14];
    EXPECT_TRUE(FormatPortName(254, 0, small, sizeof(small)));
    EXPECT_FALSE(FormatPortName(254, 1, small, sizeof(small))) << "/dev/ttyUSB254 is 14 bytes";
}

}  // namespace
