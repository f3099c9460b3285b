// AppendLogToList: where lines are cut, what is kept, and the refusal of long texts.
#include "flash/log_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every request in order: "+<entry>", "repaint" or "box:<text>".
class RecordingList : public LogListView {
public:
    void AddEntry(const char* line) override { calls.push_back("+" + std::string(line)); }
    void EnableAndRepaint() override { calls.push_back("repaint"); }
    void ShowMessage(const char* text) override { calls.push_back("box:" + std::string(text)); }

    // Each request in order, with a prefix that tells its kind.
    std::vector<std::string> calls;
};

// A text and the entries it is expected to add, in order.
struct CutCase {
    const char* name;
    std::string text;
    std::vector<std::string> entries;
};

class LineCutting : public testing::TestWithParam<CutCase> {};

// Every text returns 0 and ends with exactly one repaint after its entries; an empty text gives
// the repaint alone.
TEST_P(LineCutting, AddsEachLineThenRepaintsOnce) {
    const CutCase& c = GetParam();
    RecordingList list;

    EXPECT_EQ(AppendLogToList(list, c.text.c_str()), 0);

    std::vector<std::string> expected;
    for (const std::string& entry : c.entries) {
        expected.push_back("+" + entry);
    }
    expected.push_back("repaint");
    EXPECT_EQ(list.calls, expected);
}

// CR LF or a lone CR ends a line, and a lone LF stays inside it. A line end at the very end adds
// no empty entry, while a line end right after another one gives an empty entry.
INSTANTIATE_TEST_SUITE_P(
    Texts, LineCutting,
    testing::Values(CutCase{"Empty", "", {}}, CutCase{"TwoCrLfLines", "a\r\nb\r\n", {"a", "b"}},
                    CutCase{"EmptyLineKept", "a\r\n\r\nb", {"a", "", "b"}},
                    CutCase{"LoneCrEndsLine", "a\rb", {"a", "b"}},
                    CutCase{"TrailingLoneCr", "a\r", {"a"}},
                    CutCase{"CrThenCrLf", "\r\r\n", {"", ""}},
                    CutCase{"TwoLoneCrs", "a\r\r", {"a", ""}},
                    CutCase{"LoneLfStaysInLine", "a\nb\r\n", {"a\nb"}},
                    CutCase{"LfCrIsLfThenLineEnd", "a\n\rb", {"a\n", "b"}},
                    CutCase{"NoLineEnd", "whole text", {"whole text"}},
                    CutCase{"ByteAfterLastCrLf", "a\r\nb", {"a", "b"}},
                    CutCase{"HighBytesKept", "\xC0\xFF\r\n", {"\xC0\xFF"}},
                    // The image loader's open-failure text ends with a quote after CR LF.
                    CutCase{"QuoteAfterCrLf", "open 'x'\r\n'", {"open 'x'", "'"}}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST(LogLength, TextOfExactlyTheLimitIsOneEntry) {
    // A text of exactly kLogTextLimit characters is accepted, so the limit is inclusive.
    const std::string text(kLogTextLimit, 'x');
    RecordingList list;

    AppendLogToList(list, text.c_str());

    EXPECT_EQ(list.calls, (std::vector<std::string>{"+" + text, "repaint"}));
}

TEST(LogLength, LimitWithClosingCrLeavesTheRestAsOneEntry) {
    // The closing CR ends the line and adds no further entry.
    const std::string text = std::string(kLogTextLimit - 1, 'x') + "\r";
    RecordingList list;

    AppendLogToList(list, text.c_str());

    EXPECT_EQ(list.calls,
              (std::vector<std::string>{"+" + std::string(kLogTextLimit - 1, 'x'), "repaint"}));
}

TEST(LogLength, LongerTextIsRefusedWithItsLengthAndNothingElse) {
    // Texts made only of CRs would otherwise give many entries; over the limit the only call is
    // the box with the length, with no entry and no repaint, and the result is still 0.
    for (size_t length : {kLogTextLimit + 1, 3 * kLogTextLimit}) {
        const std::string text(length, '\r');
        RecordingList list;

        EXPECT_EQ(AppendLogToList(list, text.c_str()), 0);

        const std::string expected = "box:Ошибка длины отладки '" + std::to_string(length) + "'";
        EXPECT_EQ(list.calls, std::vector<std::string>{expected}) << length;
    }
}

TEST(LogLength, RefusalTextIsInTheCyrillicCodePage) {
#ifndef REPAIRVELD_TEXTS_CP1251
    GTEST_SKIP() << "this compiler keeps texts in UTF-8";
#endif
    const std::string text(kLogTextLimit + 1, 'x');
    RecordingList list;

    AppendLogToList(list, text.c_str());

    const unsigned char cp1251[] = {0xCE, 0xF8, 0xE8, 0xE1, 0xEA, 0xE0, 0x20, 0xE4, 0xEB,
                                    0xE8, 0xED, 0xFB, 0x20, 0xEE, 0xF2, 0xEB, 0xE0, 0xE4,
                                    0xEA, 0xE8, 0x20, 0x27, 0x34, 0x30, 0x39, 0x37, 0x27};
    ASSERT_EQ(list.calls.size(), 1u);
    EXPECT_EQ(list.calls[0], "box:" + std::string(cp1251, cp1251 + sizeof cp1251));
}

// A line left open by one call is not continued by the next: "first part" is an entry of its own,
// and each call repaints once.
TEST(LogCalls, EachCallStartsNewEntriesAfterTheEarlierOnes) {
    RecordingList list;

    AppendLogToList(list, "first part");
    AppendLogToList(list, " second\r\nthird\r\n");

    EXPECT_EQ(list.calls, (std::vector<std::string>{"+first part", "repaint", "+ second", "+third",
                                                    "repaint"}));
}

}  // namespace
