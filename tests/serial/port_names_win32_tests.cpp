// COM names of the port numbers: the plain names up to 9, the device-namespace form from 10.
#include <cstring>

#include <gtest/gtest.h>

#include "serial/port_names.h"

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

}  // namespace
