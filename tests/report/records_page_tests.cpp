// The report's page and the figures it draws: the line's floor, the spread of repair times,
// runs by the hour, the page's words and figures, records' texts that never become markup,
// the JSON carried back exactly, a size that follows the summary whatever the records, and
// the page written whole and never over the records.
#include <gtest/gtest.h>

#include <regex>

#include "records/json_text.h"
#include "records_folder.h"
#include "report/line_floor.h"
#include "report/page_words.h"
#include "report/records_page.h"
#include "report/records_summary.h"
#include "report/records_summary_json.h"
#include "report/svg_chart.h"

namespace {

using namespace records_test;

// The bytes of the exchange at 11,520 a second, and its 100 ms pause.
TEST(LineFloor, TheExchangesBytesAtTheLineRateAndItsPause) {
    EXPECT_DOUBLE_EQ(LineFloorSeconds(2500 + 1033755 + 12345), (1048600.0 + 32 + 9) / 11520 + 0.1);
    EXPECT_DOUBLE_EQ(LineFloorSeconds(0), 41.0 / 11520 + 0.1);
    EXPECT_LT(LineFloorSeconds(-1), 0);
}

// The histogram starts at the floor or the fastest repair, in round bins up to the 99th
// percentile; slower repairs fall in the last bin; every time is counted once.
TEST(RecordsSummary, RepairTimesSpreadInRoundBins) {
    const struct {
        const char* name;
        std::vector<float> seconds;
        double floor;
        double low;
        double binWidth;
        std::vector<int64_t> counts;
    } cases[] = {
        {"near the floor", {91.8f, 92.4f, 93.1f, 92.0f}, 91.128, 91.1, 0.1, {0, 0, 0, 0, 0, 0, 0,
                                                                             1, 0, 1, 0, 0, 0, 1,
                                                                             0, 0, 0, 0, 0, 1}},
        {"no floor", {92.5f, 92.5f}, -1, 92.5, 0.1, {2}},
        {"one repair", {7.0f}, -1, 7.0, 0.1, {1}},
        {"far above the floor",
         {10, 20, 30, 40},
         5,
         4,
         2,
         {0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        const TimeFigures figures = FiguresOf(c.seconds, c.floor);
        EXPECT_NEAR(figures.histogram.low, c.low, 1e-9) << c.name;
        EXPECT_NEAR(figures.histogram.binWidth, c.binWidth, 1e-9) << c.name;
        EXPECT_EQ(figures.histogram.counts, c.counts) << c.name;
    }
    // A slow repair far beyond the rest stays in the picture: in the last bin, which starts
    // below it.
    std::vector<float> many;
    for (int n = 0; n < 200; ++n) {
        many.push_back(91.5f + 0.1f * static_cast<float>(n % 30));
    }
    many.push_back(3000.0f);
    const TimeFigures figures = FiguresOf(many, 91.128);
    const TimeHistogram& histogram = figures.histogram;
    int64_t counted = 0;
    for (int64_t count : histogram.counts) {
        counted += count;
    }
    EXPECT_EQ(counted, 201);
    EXPECT_LE(histogram.counts.size(), static_cast<size_t>(kHistogramBins));
    EXPECT_GE(histogram.counts.back(), 1);
    EXPECT_LT(histogram.low + histogram.binWidth * static_cast<double>(histogram.counts.size()),
              100);
    EXPECT_EQ(figures.slowest, 3000.0);
}

TEST(PageWords, CountsDaysAndShares) {
    const struct {
        int64_t count;
        const char* words;
    } counts[] = {
        {0, u8"0\u00a0запусков"},
        {1, u8"1\u00a0запуск"},
        {2, u8"2\u00a0запуска"},
        {5, u8"5\u00a0запусков"},
        {11, u8"11\u00a0запусков"},
        {21, u8"21\u00a0запуск"},
        {112, u8"112\u00a0запусков"},
        {1234, u8"1234\u00a0запуска"},
        {12345, u8"12\u202f345\u00a0запусков"},
    };
    for (const auto& c : counts) {
        EXPECT_EQ(Counted(c.count, u8"запуск", u8"запуска", u8"запусков"), c.words);
    }
    EXPECT_EQ(FigureText(-0.04, 1), "0,0");
    EXPECT_EQ(FigureText(1234567.891, 2), u8"1\u202f234\u202f567,89");
    EXPECT_EQ(FigureText(-12345), u8"-12\u202f345");
    EXPECT_EQ(ShareText(0.5714), u8"57,1\u00a0%");
    EXPECT_EQ(ShareText(-1), u8"—");
    EXPECT_EQ(MinuteText("2026-12-16T06:50:20.920Z"), "16.12.2026 06:50");
}

class RecordsPageTest : public RecordsReadTest {
protected:
    RecordsSummary Summarize(const std::vector<Json>& records) {
        std::string content;
        for (const Json& record : records) {
            content += JsonText(record) + "\n";
        }
        RecordsFiles files;
        std::string error;
        const std::string path = Write("records.jsonl", content);
        EXPECT_TRUE(files.Open({path}, error)) << error;
        RecordsSummarizer summarizer{DateRange()};
        EXPECT_TRUE(files.Read(DateRange(), {&summarizer}, error)) << error;
        return summarizer.Summary();
    }
};

// Texts a records file on a shared folder may hold never become markup or leave the page's
// data: they are escaped in the page, and the embedded JSON reads back to the very text.
TEST_F(RecordsPageTest, RecordedTextsStayTexts) {
    Json record = Record("2026-12-16T06:50:20.920Z", "failed");
    record["host"] = "<script>alert(1)</script>";
    record["failure"] = "</script><!--<script>x \xff\xfe";
    record["port"] = Json{{"name", "\"><img src=x onerror=alert(1)>"}};
    const RecordsSummary summary = Summarize({record});
    const std::string json = JsonText(RecordsSummaryJson(summary));
    const std::string page = RecordsPage(summary, json);
    // One script element, the data's, and its text is all of the JSON.
    const size_t open = page.find("<script type=\"application/json\" id=\"report-data\">");
    ASSERT_NE(open, std::string::npos);
    const std::string markup = page.substr(0, open);
    EXPECT_EQ(markup.find("<script"), std::string::npos);
    EXPECT_EQ(markup.find("<img"), std::string::npos);
    EXPECT_EQ(markup.find("<!--"), std::string::npos);
    EXPECT_NE(markup.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    const size_t from = page.find('>', open) + 1;
    const size_t to = page.find("</script>", from);
    EXPECT_EQ(page.find("<script", to), std::string::npos);
    EXPECT_EQ(page.substr(to), "</script>\n</body>\n</html>\n");
    std::string embedded = page.substr(from, to - from);
    EXPECT_EQ(embedded.find("</"), std::string::npos);
    EXPECT_EQ(embedded.find("<!--"), std::string::npos);
    EXPECT_TRUE(Json::accept(embedded));
    EXPECT_EQ(Json::parse(embedded), Json::parse(json));
    embedded = std::regex_replace(embedded, std::regex("<\\\\/"), "</");
    embedded = std::regex_replace(embedded, std::regex("<\\\\u0021--"), "<!--");
    EXPECT_EQ(embedded, json);
    // The page is UTF-8 throughout, bytes that were not made so.
    EXPECT_TRUE(Json::accept(Json(page).dump()));
}

// Nothing on the page asks for anything outside it.
TEST_F(RecordsPageTest, NoReferenceLeavesThePage) {
    const RecordsSummary summary = Summarize({Record("2026-12-16T06:50:20.920Z", "repaired"),
                                              Record("2026-12-16T07:50:20.920Z", "failed")});
    const std::string page = RecordsPage(summary, JsonText(RecordsSummaryJson(summary)));
    for (const char* reference : {"http", "//", "src=", "url(", "@import", "<link", "<img",
                                  "<iframe", "<object", "<embed", "<base"}) {
        EXPECT_EQ(page.find(reference), std::string::npos) << reference;
    }
    std::smatch link;
    EXPECT_FALSE(std::regex_search(page, link, std::regex("href=\"[^#]"))) << link.str();
}

// However many days, benches, ports, images and failure texts the records hold, the page
// stays under a megabyte: what it draws is cut, and the JSON lists the most frequent texts.
TEST_F(RecordsPageTest, ThePageFollowsTheSummaryNotTheRecords) {
    RecordsSummarizer summarizer{DateRange()};
    const std::string file = "records.jsonl";
    RunFacts run;
    run.outcome = RecordedOutcome::Failed;
    run.hasStage = true;
    for (int n = 0; n < 20000; ++n) {
        const int day = n % 366;
        char start[32];
        std::snprintf(start, sizeof(start), "2026-%02d-%02dT10:00:00.000Z", 1 + day / 31 % 12,
                      1 + day % 28);
        run.start = start;
        run.host = "bench-" + std::to_string(n % 40);
        run.portName = "COM" + std::to_string(n % 30);
        run.adapter = "0403:6001 A" + std::to_string(n % 50);
        run.failure = "Error BootID receive = '" + std::string(150, 'x') + std::to_string(n) + "'";
        summarizer.Run(run, LinePlace{file, static_cast<uint64_t>(n + 1)});
    }
    const RecordsSummary& summary = summarizer.Summary();
    const std::string json = JsonText(RecordsSummaryJson(summary));
    EXPECT_LT(RecordsPage(summary, json).size(), 1000000u);
    EXPECT_EQ(Json::parse(json)["failures"].size(), kListedFailureTexts);
    EXPECT_EQ(Json::parse(json)["failures_left_out"]["texts"], 20000 - kListedFailureTexts);
}

// The boards failed on a station's suspect slot are to be tried again: listed by their record's
// place, bench, slot and port in the JSON and on the page; a repair or a run given up on such
// a slot is no board to try again, nor a failure on a slot not in doubt.
TEST_F(RecordsPageTest, BoardsFailedOnASuspectSlotAreToBeTriedAgain) {
    std::vector<Json> records;
    for (const char* outcome : {"failed", "repaired", "not finished", "failed"}) {
        Json record = Record("2026-12-16T06:50:20.920Z", outcome);
        record["slot"] = 3;
        record["port"] = Json{{"name", "COM7"}};
        record["slot_suspect"] = records.size() < 3;
        records.push_back(record);
    }
    const RecordsSummary summary = Summarize(records);
    EXPECT_EQ(summary.toRetry, 1u);
    const Json json = RecordsSummaryJson(summary);
    EXPECT_EQ(json["to_try_again"]["runs"], 1);
    ASSERT_EQ(json["to_try_again"]["first"].size(), 1u);
    const Json& board = json["to_try_again"]["first"][0];
    EXPECT_EQ(board["line"], 1);
    EXPECT_EQ(board["slot"], 3);
    EXPECT_EQ(board["port"], "COM7");
    EXPECT_EQ(board["host"], "bench-1");
    EXPECT_EQ(board["start"], "2026-12-16T06:50:20.920Z");
    const std::string page = RecordsPage(summary, JsonText(json));
    const size_t section = page.find("id=\"retry\"");
    ASSERT_NE(section, std::string::npos);
    EXPECT_LT(page.find("id=\"suspects\""), section);
    EXPECT_NE(page.find(u8"слот 3, COM7 — ", section), std::string::npos);

    const RecordsSummary none = Summarize({records[3]});
    EXPECT_EQ(RecordsPage(none, JsonText(RecordsSummaryJson(none))).find("id=\"retry\""),
              std::string::npos);
}

// Runs on two days or fewer are told by the hour as well; beyond, by the day alone.
TEST_F(RecordsPageTest, RunsByTheHourOverTwoDaysOrLess) {
    RecordsSummary summary = Summarize({Record("2026-12-15T23:10:00.000Z", "repaired"),
                                        Record("2026-12-16T06:50:20.920Z", "failed"),
                                        Record("2026-12-16T06:59:20.920Z", "repaired")});
    Json json = RecordsSummaryJson(summary);
    ASSERT_EQ(json["by_hour"].size(), 2u);
    EXPECT_EQ(json["by_hour"][1]["hour"], "2026-12-16T06");
    EXPECT_EQ(json["by_hour"][1]["runs"], 2);
    EXPECT_NE(RecordsPage(summary, JsonText(json)).find(u8"Запуски по часам"), std::string::npos);
    summary = Summarize({Record("2026-12-14T23:10:00.000Z", "repaired"),
                         Record("2026-12-15T06:50:20.920Z", "failed"),
                         Record("2026-12-16T06:59:20.920Z", "repaired")});
    json = RecordsSummaryJson(summary);
    EXPECT_TRUE(json["by_hour"].empty());
    EXPECT_NE(RecordsPage(summary, JsonText(json)).find(u8"Запуски по дням"), std::string::npos);
}

// The page a bench's front end saves: written whole, never over its records file.
TEST_F(RecordsPageTest, ThePageIsWrittenWholeAndNeverOverTheRecords) {
    const std::string records =
        Write("records.jsonl", JsonText(Record("2026-12-16T06:50:20.920Z", "failed")) + "\n");
    const std::string page = (folder_ / "report.html").string();
    std::string error;
    ASSERT_TRUE(WriteRecordsPage({records}, page, error)) << error;
    EXPECT_EQ(Content(page).rfind("<!DOCTYPE html>\n<html lang=\"ru\">", 0), 0u);
    for (const auto& entry : fs::directory_iterator(folder_)) {
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
    const std::string before = Content(records);
    EXPECT_FALSE(WriteRecordsPage({records}, records, error));
    EXPECT_NE(error.find("it is not written over"), std::string::npos) << error;
    EXPECT_EQ(Content(records), before);
    EXPECT_FALSE(WriteRecordsPage({records}, (folder_ / "no" / "report.html").string(), error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

}  // namespace
