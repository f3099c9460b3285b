// A COM port in every spelling the bench meets (the command line, what an earlier version
// kept): one port, so that it is ticked in the settings when plugged in and never given two
// slots.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/bench_options.h"
#include "bench/kept_port.h"

namespace {

TEST(PortSpellings, OnePortInEverySpelling) {
    PortIdentity com3;
    com3.name = "COM3";
    com3.kind = PortIdentity::Kind::Other;
    for (const char* spelling : {"COM3", "com3", "\\\\.\\COM3", "\\\\.\\com3", "\\\\.\\Com3",
                                 "COM3:", "\\\\?\\com3", " COM3 "}) {
        SCOPED_TRACE(spelling);
        EXPECT_TRUE(KeptPortMatches(spelling, com3));
        EXPECT_TRUE(SameKeptPort(spelling, "COM3"));
        BenchOptions options;
        std::string error;
        EXPECT_FALSE(
            ParseBenchOptions({"/ports", std::string("COM3,COM4,") + spelling}, options, error));
        EXPECT_NE(error.find(u8"указан дважды"), std::string::npos) << error;
    }
    for (const char* other : {"COM33", "COM03", "\\\\.\\COM4", "location:COM3"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(KeptPortMatches(other, com3));
        EXPECT_FALSE(SameKeptPort(other, "COM3"));
    }
}

}  // namespace
