// The status line and the summary at every width: never wider than asked, the bar where
// there is room, fields that keep their width through a run.
#include <gtest/gtest.h>

#include "console/console_output.h"
#include "console/status_line.h"
#include "tests/console/captured_streams.h"

namespace {

// A run part-way through the main image: 412300 of 1048576 bytes is 39.3%, shown as " 39%", and 55
// seconds left shows as 0:55.
StatusView Middle() {
    StatusView view;
    view.stage = RunStage::MainImage;
    view.bytes = 412300;
    view.total = 1048576;
    view.rate = 11520;
    view.secondsLeft = 55;
    return view;
}

int ColumnOf(const std::string& line, char c) {
    // Counts the columns before the first c; when c is absent, find gives npos and the whole
    // line's width is returned.
    return DisplayColumns(line.substr(0, line.find(c)));
}

TEST(StatusLine, NeverWiderThanAskedAtAnyWidth) {
    StatusView fresh;
    fresh.total = 74845;
    fresh.secondsLeft = 6.5;
    StatusView unknownTotal = Middle();
    // A total of 0 and a negative time left stand for values not known yet; the line must still
    // fit.
    unknownTotal.total = 0;
    unknownTotal.secondsLeft = -1;
    StatusView hours = Middle();
    // 14461 seconds, over four hours, so the time-left field must hold more than minutes and
    // seconds.
    hours.secondsLeft = 4 * 3600 + 61;
    for (const StatusView& view : {Middle(), fresh, unknownTotal, hours}) {
        // Every width from 0 to 240; below 4 columns an empty line is allowed, and from 4 on
        // something must show.
        for (int columns = 0; columns <= 240; ++columns) {
            const std::string line = FormatStatusLine(view, columns);
            EXPECT_LE(DisplayColumns(line), columns) << line;
            EXPECT_EQ(line.find('\n'), std::string::npos);
            if (columns >= 4) {
                EXPECT_FALSE(line.empty()) << columns;
            }
        }
    }
}

TEST(StatusLine, EightyColumnsShowEverythingWithABar) {
    // At 79 columns every field and the bar fit, and the line fills the width exactly.
    const std::string line = FormatStatusLine(Middle(), 79);
    EXPECT_EQ(DisplayColumns(line), 79) << line;
    for (const char* part : {u8"Основной образ", " 39%", "412300/1048576", u8"11520 Б/с",
                             u8"осталось  0:55", "[###"}) {
        EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
    }
}

TEST(StatusLine, TheBarTakesTheWidthThatIsLeftAndKeepsItThroughTheRun) {
    StatusView start = Middle();
    start.stage = RunStage::FirstLoader;
    start.bytes = 0;
    start.rate = 0;
    start.secondsLeft = 91;
    StatusView end = Middle();
    end.stage = RunStage::Fill;
    end.bytes = end.total;
    end.secondsLeft = 0;
    // At each width the brackets sit at the same columns for the first and the last report, so the
    // fields around the bar keep their widths as values change.
    for (int columns : {79, 99, 119, 199}) {
        const std::string first = FormatStatusLine(start, columns);
        const std::string last = FormatStatusLine(end, columns);
        EXPECT_EQ(DisplayColumns(first), columns) << first;
        EXPECT_EQ(ColumnOf(first, '['), ColumnOf(last, '[')) << first << "\n" << last;
        EXPECT_EQ(ColumnOf(first, ']'), ColumnOf(last, ']')) << first << "\n" << last;
        EXPECT_NE(last.find("[####"), std::string::npos);
        // A full bar has no '.' right after a '#'.
        EXPECT_EQ(last.find("#."), std::string::npos) << "a full bar: " << last;
    }
    // With rate 0 the rate field shows a dash, padded to its usual width.
    EXPECT_NE(FormatStatusLine(start, 79).find(u8"    — Б/с"), std::string::npos)
        << "no rate before any byte has crossed";
}

TEST(StatusLine, NarrowTerminalsDropTheBarFirstThenTheLeastNeededFields) {
    const StatusView view = Middle();
    // At 39 columns the bar is gone while stage and percentage stay; at 20 the percentage still
    // does.
    const std::string forty = FormatStatusLine(view, 39);
    EXPECT_EQ(forty.find('['), std::string::npos) << forty;
    EXPECT_NE(forty.find(u8"Основной образ"), std::string::npos) << forty;
    EXPECT_NE(forty.find("39%"), std::string::npos) << forty;
    const std::string twenty = FormatStatusLine(view, 20);
    EXPECT_NE(twenty.find("39%"), std::string::npos) << twenty;
}

TEST(SummaryLine, OutcomeBytesTimeAndAverageRateFitTheWidth) {
    struct Case {
        RunOutcome outcome;
        int64_t bytes;
        const char* expected;
    };
    const Case cases[] = {
        {RunOutcome::Succeeded, 1048576, u8"Исправлено: 1048576 Б за 1:32, в среднем 11400 Б/с"},
        {RunOutcome::Failed, 412300,
         u8"Не исправлено: 412300 из 1048576 Б за 1:32, в среднем 11400 Б/с"},
        {RunOutcome::WaitAbandoned, 0, u8"Не исправлено: 0 из 1048576 Б за 1:32"},
        {RunOutcome::EndedBeforeWorker, 0, u8"Не начато: 0 из 1048576 Б за 1:32"},
    };
    for (const Case& c : cases) {
        SummaryView view;
        view.outcome = c.outcome;
        view.bytes = c.bytes;
        view.total = 1048576;
        // 92.4 s shows as 1:32 and 11400.2 B/s as 11400; runs with no bytes get rate 0, and their
        // expected lines carry no average.
        view.seconds = 92.4;
        view.averageRate = c.bytes > 0 ? 11400.2 : 0;
        EXPECT_EQ(FormatSummaryLine(view, 119), c.expected);
        // Every width from 0 to 80 must hold whatever the line drops.
        for (int columns = 0; columns <= 80; ++columns) {
            EXPECT_LE(DisplayColumns(FormatSummaryLine(view, columns)), columns);
        }
    }
}

// A resize redraws the status line at its new width, but never over the key prompt's question,
// which has taken the status line's place.
TEST(StatusLine, ARedrawTakesTheStatusLinesPlaceOnlyWhileItIsShown) {
    CapturedStreams streams;
    ConsoleOutput::Streams terminal = streams.Streams();
    terminal.statusOnTerminal = true;
    terminal.controls.clearToEnd = "<clear>";
    ConsoleOutput output(terminal);

    // Before any ShowStatus there is no status line to replace, so nothing is written.
    output.RedrawStatus("before any status");
    output.ShowStatus("wide status");
    output.RedrawStatus("narrow");
    // Ask clears the status line and writes the question in its place, so the redraw after it
    // writes nothing.
    output.Ask("Press Enter? ");
    output.RedrawStatus("over the question");
    // Everything goes to the error stream; each status is preceded by a carriage return and
    // followed by the clear-to-end control.
    EXPECT_EQ(CapturedStreams::Read(streams.err),
              "\rwide status<clear>\rnarrow<clear>\r<clear>Press Enter? ");
}

}  // namespace
