// The bench window's command line: what a shortcut may say, and what it may not.
#include <gtest/gtest.h>

#include "bench/bench_options.h"

namespace {

// Fails the test with the parser's own error when the arguments are refused, and returns the
// options either way.
BenchOptions Parsed(const std::vector<std::string>& arguments) {
    BenchOptions options;
    std::string error;
    EXPECT_TRUE(ParseBenchOptions(arguments, options, error)) << error;
    return options;
}

TEST(BenchOptions, WhatAShortcutSays) {
    // Options take "/", "-" or "--" in any case; repeated /ports add to one list, and the empty
    // entry between two commas is dropped, giving COM3, the usb entry, then COM4.
    const BenchOptions ports =
        Parsed({"/ports", "COM3,,usb:0403:6001:A1", "/PORTS", "COM4", "-records", "C:\\r.jsonl",
                "/Image", "i.bin", "/boards", "12", "/yes", "/HOLD"});
    EXPECT_TRUE(ports.slotsGiven);
    EXPECT_EQ(ports.request.ports, (std::vector<std::string>{"COM3", "usb:0403:6001:A1", "COM4"}));
    EXPECT_EQ(ports.recordsFile, "C:\\r.jsonl");
    EXPECT_EQ(ports.imagePath, "i.bin");
    EXPECT_EQ(ports.request.boards, 12);
    EXPECT_TRUE(ports.answerAtOnce);
    EXPECT_TRUE(ports.hold);

    // /match is accepted here only because /all comes with it.
    const BenchOptions all = Parsed({"--all", "/match", "usb:1a86:7523"});
    EXPECT_TRUE(all.slotsGiven && all.request.allAdapters);
    EXPECT_EQ(all.request.match, "usb:1a86:7523");

    EXPECT_TRUE(Parsed({"/?"}).help);
    // No arguments at all parse: no slots, no help, no hold.
    const BenchOptions none = Parsed({});
    EXPECT_FALSE(none.slotsGiven || none.help || none.hold);
}

// Each case must be refused with an error containing the UTF-8 phrase given.
TEST(BenchOptions, WhatIsRefusedAndWhy) {
    const struct {
        std::vector<std::string> arguments;
        const char* because;
    } cases[] = {
        {{"/port", "COM3"}, u8"Непонятный параметр «/port»"},
        {{"COM3"}, u8"Непонятный параметр «COM3»"},
        {{"/records"}, u8"После «/records» нужно значение"},
        {{"/boards", "0"}, u8"/boards: нужно целое число от 1"},
        {{"/boards", "3x"}, u8"/boards: нужно целое число от 1"},
        {{"/ports", ","}, u8"/ports: нужен хотя бы один порт"},
        {{"/ports", "COM3", "/all"}, u8"либо /ports, либо /all"},
        {{"/match", "usb:0403:6001"}, u8"/match действует только вместе с /all"},
        {{"/ports", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17"}, u8"не больше 16 портов"},
        {{"/ports", "COM3,COM4", "/ports", "COM3"}, u8"порт «COM3» указан дважды."},
        {{"/ports", "usb:0403:6001:A1,usb:403:6001:a1"},
         u8"порт «usb:403:6001:a1» указан дважды (и как «usb:0403:6001:A1»)"},
        {{"/ports", "location:1-1.5:if1,location:1-1.5:if1"}, u8"указан дважды"},
    };
    // A singular /port or a bare value is unknown; "3x" is refused though it starts with a digit;
    // 17 ports is one more than the 16 allowed; duplicates are caught across two /ports, and two
    // usb spellings differing only by a leading zero and case are one port, the error naming both.
    for (const auto& c : cases) {
        BenchOptions options;
        std::string error;
        EXPECT_FALSE(ParseBenchOptions(c.arguments, options, error)) << c.because;
        EXPECT_NE(error.find(c.because), std::string::npos) << error;
    }
}

}  // namespace
