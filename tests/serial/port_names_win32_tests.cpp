// COM names of the port numbers: the plain names up to 9, the device-namespace form from 10;
// the one form a name is shown, kept and compared in, whatever its spelling; and the form it
// is opened by.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "serial/port_names.h"
#include "serial/serial_port.h"

namespace {

TEST(ComPortNames, PlainUpToNineDeviceNamespaceFromTen) {
    ASSERT_EQ(PortNameFamilyCount(), 1);
    struct Case {
        int number;
        const char* name;
    };
    for (const Case& c : {Case{0, "COM0"}, Case{9, "COM9"}, Case{10, "\\\\.\\COM10"},
                          Case{100, "\\\\.\\COM100"}, Case{254, "\\\\.\\COM254"}}) {
        char name[100];
        std::memset(name, 'x', sizeof(name));
        ASSERT_TRUE(FormatPortName(c.number, 0, name, sizeof(name)));
        EXPECT_STREQ(name, c.name);
    }
    char longest[11];
    EXPECT_TRUE(FormatPortName(254, 0, longest, sizeof(longest)));
    EXPECT_FALSE(FormatPortName(254, 0, longest, sizeof(longest) - 1));
}

// Every spelling of a COM name is one name: upper case, no device-namespace prefix; it is
// opened in the device namespace. Other device names are left as they are written.
TEST(ComPortNames, SpellingsOfOneName) {
    struct Case {
        const char* written;
        const char* canonical;
        const char* opened;
    };
    const Case cases[] = {
        {"COM3", "COM3", "\\\\.\\COM3"},
        {"com3", "COM3", "\\\\.\\COM3"},
        {"\\\\.\\COM3", "COM3", "\\\\.\\COM3"},
        {"\\\\.\\cOm3", "COM3", "\\\\.\\COM3"},
        {"COM12", "COM12", "\\\\.\\COM12"},
        {"\\\\.\\com254", "COM254", "\\\\.\\COM254"},
        {"\\\\?\\com5:", "COM5", "\\\\.\\COM5"},
        {" COM5 ", "COM5", "\\\\.\\COM5"},
        {"\\\\.\\CNCA0", "\\\\.\\CNCA0", "\\\\.\\CNCA0"},
        {"CNCA0", "CNCA0", "CNCA0"},
        {"COM", "COM", "COM"},
        {"COMX", "COMX", "COMX"},
        {"COM3x", "COM3x", "COM3x"},
        {"\\\\.\\", "\\\\.\\", "\\\\.\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(CanonicalPortName(c.written), c.canonical);
        EXPECT_EQ(PortOpenName(c.written), c.opened);
        EXPECT_TRUE(SamePortName(c.written, c.canonical));
    }

    struct Pair {
        const char* a;
        const char* b;
        bool same;
    };
    const Pair pairs[] = {
        {"COM3", "\\\\.\\com3", true},
        {"com12", "\\\\.\\COM12", true},
        {"COM3", "COM33", false},
        {"COM3", "COM03", false},
        {"\\\\.\\CNCA0", "\\\\.\\cnca0", true},
        {"CNCA0", "\\\\.\\CNCA0", false},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(std::string(p.a) + " " + p.b);
        EXPECT_EQ(SamePortName(p.a, p.b), p.same);
        EXPECT_EQ(SamePortName(p.b, p.a), p.same);
    }
}

// The runner's port opens by the name it is shown by, in any letter case.
TEST(ComPortNames, ThePortOpensByItsShownName) {
    const char* given = std::getenv("REPAIRVELD_TEST_COM_A");
    if (given == nullptr || given[0] == '\0') {
        GTEST_SKIP() << "REPAIRVELD_TEST_COM_A names no COM port";
    }
    std::string lower = CanonicalPortName(given);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const PortHandle port = OpenComPort(lower.c_str());
    ASSERT_NE(port, kInvalidPortHandle) << lower;
    ClosePort(port);
}

}  // namespace
