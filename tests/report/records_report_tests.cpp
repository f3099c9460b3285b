// The report of records files: files named twice, durations no run has, the percentiles of
// the summary, and the CSV table a bench's front end saves: its cells, its decimal mark,
// written whole and never over the records.
#include <gtest/gtest.h>

#include <algorithm>

#include "records/json_text.h"
#include "report/records_csv.h"
#include "report/records_summary.h"
#include "report/records_summary_json.h"
#include "records_folder.h"

namespace {

using namespace records_test;

// Percentiles interpolate between ranks as a spreadsheet's inclusive percentile does: rank =
// fraction × (n − 1) over the sorted values. For example, {40, 10, 30, 20} at 0.95 sorts to 10,
// 20, 30, 40, so the rank is 2.85 and the result is 30 + 0.85 × 10 = 38.5. At 0.5 the rank is 1.5,
// giving 25. An empty list gives 0.
TEST(RecordsSummary, PercentilesAsASpreadsheetTakesThem) {
    const struct {
        std::vector<float> values;
        double fraction;
        double expected;
    } cases[] = {
        {{}, 0.5, 0},
        {{7}, 0.95, 7},
        {{10, 20}, 0.5, 15},
        {{3, 1, 2}, 0.5, 2},
        {{40, 10, 30, 20}, 0.5, 25},
        {{40, 10, 30, 20}, 0.95, 38.5},
    };
    for (const auto& c : cases) {
        // Each case hands Percentile its own copy, so the case table stays as written whatever
        // Percentile does to its argument.
        std::vector<float> values = c.values;
        EXPECT_DOUBLE_EQ(Percentile(values, c.fraction), c.expected) << c.values.size();
    }
    // The input is 100 down to 1, so the figures cannot rely on sorted input. The median's rank is
    // 0.5 × 99 = 49.5, between 50 and 51, giving 50.5. The 95th's rank is 94.05, giving 95 + 0.05
    // = 95.05, checked within a tolerance.
    std::vector<float> hundred;
    for (int n = 100; n >= 1; --n) {
        hundred.push_back(static_cast<float>(n));
    }
    const TimeFigures figures = FiguresOf(hundred);
    EXPECT_DOUBLE_EQ(figures.median, 50.5);
    EXPECT_NEAR(figures.percentile95, 95.05, 1e-9);
}

// With no runs, or only runs that never started, the yield is negative, meaning there is no
// figure. Runs not started stay out of the divisor: 3 repaired out of 3 + 1 failed + 1 not
// finished is 3 / 5 = 0.6.
TEST(RecordsSummary, TheYieldCountsTheRunsThatReachedABoard) {
    OutcomeCounts counts;
    EXPECT_LT(counts.Yield(), 0);
    counts.Add(RecordedOutcome::NotStarted);
    EXPECT_LT(counts.Yield(), 0);
    counts.Add(RecordedOutcome::Repaired);
    counts.Add(RecordedOutcome::Repaired);
    counts.Add(RecordedOutcome::Repaired);
    counts.Add(RecordedOutcome::Failed);
    counts.Add(RecordedOutcome::NotFinished);
    EXPECT_DOUBLE_EQ(counts.Yield(), 0.6);
}

// The table as a spreadsheet reads it: the mark, the header, CR LF, quotes where a field
// needs them, the decimal mark that goes with the separator; damaged lines left out.
TEST_F(RecordsReadTest, TheCsvTableOfARecordsFile) {
    // One record with every column filled, including the cells that need quoting: a path holding
    // the separator, and a failure text holding quotes and a newline.
    Json record = Record("2026-12-16T06:50:20.920Z", "failed");
    record["end"] = "2026-12-16T06:50:25.133Z";
    record["duration_seconds"] = 4.212;
    record["slot"] = 2;
    record["port"] = Json{
        {"name", "COM3"},
        {"identity",
         {{"kind", "usb"}, {"vendor_id", "1a86"}, {"product_id", "7523"}, {"location", "1-1.3"}}}};
    record["image"] = Json{{"path", "C:\\images\\image;repair.bin"}, {"sha256", "ab12"}};
    record["failure"] = "Error BootID receive = '\"X\"'\nsecond line";
    record["stage"] = "main_image";
    record["prompts_seen"] = 4;
    record["bytes_sent"] = 2500;
    record["tool_version"] = "1.0.0.1";
    const std::string records = Write("records.jsonl", JsonText(record) + "\n{\"format\":1,\"st\n");
    // The expected row has times without the T and milliseconds, and the duration with ',' as its
    // decimal mark. The adapter is written as vendor:product @location. The image path is quoted
    // because it holds ';'. The failure's quotes are doubled and the whole cell quoted, with its
    // newline kept inside. The row ends with the records path, the line number and CR LF.
    const std::string row =
        "2026-12-16 06:50:20;2026-12-16 06:50:25;4,212;bench-1;2;COM3;1a86:7523 @1-1.3;"
        "\"C:\\images\\image;repair.bin\";ab12;failed;\"Error BootID receive = '\"\"X\"\"'\n"
        "second line\";main_image;4;2500;0;1.0.0.1;" +
        records + ";1\r\n";
    // The header starts with the UTF-8 byte order mark, and its column order matches the row
    // above.
    const std::string header =
        "\xEF\xBB\xBFstart_utc;end_utc;duration_seconds;host;slot;port;adapter;image;image_sha256;"
        "outcome;failure;stage;prompts_seen;bytes_sent;adapter_gone;tool_version;records_file;"
        "line\r\n";
    const fs::path csv = folder_ / "runs.csv";
    std::string error;
    ASSERT_TRUE(WriteRecordsCsv({records}, csv.string(), ';', ',', error)) << error;
    EXPECT_EQ(Content(csv), header + row);
    // A successful write leaves no .tmp working file behind.
    for (const auto& entry : fs::directory_iterator(folder_)) {
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }

    // With ',' as separator and '.' as decimal mark, the duration needs no quotes.
    ASSERT_TRUE(WriteRecordsCsv({records}, csv.string(), ',', '.', error)) << error;
    EXPECT_NE(Content(csv).find("2026-12-16 06:50:25,4.212,bench-1,2,COM3,"), std::string::npos)
        << Content(csv);

    // The decimal mark is the locale's own, whatever the separator; a mark that is the
    // separator is quoted.
    ASSERT_TRUE(WriteRecordsCsv({records}, csv.string(), ';', '.', error)) << error;
    // The decimal mark is independent of the separator: ';' with '.' still writes 4.212.
    EXPECT_NE(Content(csv).find("06:50:25;4.212;bench-1;"), std::string::npos) << Content(csv);
    // When the decimal mark equals the separator, the number is quoted so the cell does not split.
    ASSERT_TRUE(WriteRecordsCsv({records}, csv.string(), ',', ',', error)) << error;
    EXPECT_NE(Content(csv).find("06:50:25,\"4,212\",bench-1,"), std::string::npos) << Content(csv);

    // A records file that cannot be opened fails the whole call, and the error names the file.
    EXPECT_FALSE(
        WriteRecordsCsv({(folder_ / "missing.jsonl").string()}, csv.string(), ';', ',', error));
    EXPECT_NE(error.find("missing.jsonl"), std::string::npos) << error;
    // An output in a folder that does not exist fails with "cannot write".
    EXPECT_FALSE(
        WriteRecordsCsv({records}, (folder_ / "no" / "runs.csv").string(), ';', ',', error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

// A text cell a spreadsheet would take for a formula starts with a '; numbers stay numbers.
TEST_F(RecordsReadTest, NoTextCellIsAFormula) {
    // Each case rewrites records.jsonl with one field changed and checks that field's cell. A text
    // starting with =, +, -, @, tab or CR gets a leading apostrophe; '=' later in the text does
    // not. A cell that also holds quotes or CR is then wrapped in double quotes.
    const struct {
        const char* key;
        Json value;
        const char* cell;
    } cases[] = {
        {"host", "=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"host", "+7 bench", "'+7 bench"},
        {"host", "-bench", "'-bench"},
        {"host", "@SUM(A1)", "'@SUM(A1)"},
        {"host", "\tbench", "'\tbench"},
        {"host", "\rbench", "\"'\rbench\""},
        {"host", "bench=1", "bench=1"},
        {"failure", "=1+1", "'=1+1"},
        {"tool_version", "-1", "'-1"},
        {"host", "-5", "'-5"},
        {"bytes_sent", 5, "5"},
    };
    for (const auto& c : cases) {
        Json record = Record("2026-12-16T06:50:20.920Z", "failed");
        record[c.key] = c.value;
        const std::string records = Write("records.jsonl", JsonText(record) + "\n");
        const fs::path csv = folder_ / "runs.csv";
        std::string error;
        ASSERT_TRUE(WriteRecordsCsv({records}, csv.string(), ';', ',', error)) << error;
        const std::string table = Content(csv);
        // The cell is looked for between two separators, so a match on part of a longer cell does
        // not count.
        EXPECT_NE(table.find(std::string(";") + c.cell + ";"), std::string::npos)
            << c.key << ": " << table;
    }
}

// A duration no run has (negative, longer than a day, beyond a double) makes its line damage:
// neither the table nor the summary makes a figure of it, and both are made.
TEST_F(RecordsReadTest, ADurationNoRunHasIsDamage) {
    // Each duration is out of range: negative, over 86400 seconds, or beyond a double (1e400). The
    // good record's 86400 is kept, so exactly a day is allowed.
    const char* const durations[] = {"1e16", "-1", "1e400", "86400.001", "-1e400"};
    Json good = Record("2026-12-16T06:50:20.920Z", "repaired");
    good["image"] = Json{{"path", "image_repair.bin"}, {"sha256", "ab12"}};
    good["duration_seconds"] = 86400;
    std::string content = JsonText(good) + "\n";
    for (const char* duration : durations) {
        // The number is spliced into the JSON text rather than set through Json, so a literal such
        // as 1e400, which no double holds, reaches the reader as written.
        std::string line = JsonText(good);
        const std::string recorded = "\"duration_seconds\":86400";
        line.replace(line.find(recorded), recorded.size(),
                     std::string("\"duration_seconds\":") + duration);
        content += line + "\n";
    }
    const std::string records = Write("records.jsonl", content);

    const fs::path csv = folder_ / "runs.csv";
    std::string error;
    ASSERT_TRUE(WriteRecordsCsv({records}, csv.string(), ';', ',', error)) << error;
    const std::string table = Content(csv);
    // Two newlines mean the header and the single good row; all five spliced lines are left out.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 2) << table;
    // The kept duration is written with three decimals and the ',' mark.
    EXPECT_NE(table.find(";86400,000;"), std::string::npos) << table;

    RecordsFiles files;
    ASSERT_TRUE(files.Open({records}, error)) << error;
    RecordsSummarizer summarizer{DateRange()};
    Collector collector;
    // The summarizer and the collector read the same pass, so the collector's account explains the
    // summary's counts.
    ASSERT_TRUE(files.Read(DateRange(), {&summarizer, &collector}, error)) << error;
    const RecordsSummary& summary = summarizer.Summary();
    EXPECT_EQ(summary.totals.runs, 1);
    EXPECT_EQ(summary.damaged, 5u);
    ASSERT_EQ(summary.repairTimes.size(), 1u);
    // Repair times are grouped by image digest; only the good record's 86400 is there.
    EXPECT_EQ(summary.repairTimes.at("ab12").seconds, std::vector<float>{86400});
    EXPECT_EQ(collector.seen,
              "1 run 2026-12-16\n"
              "2 duration out of range\n"
              "3 duration out of range\n"
              "4 duration out of range\n"
              "5 duration out of range\n"
              "6 duration out of range\n"
              "records.jsonl 6 lines\n");
}

// The records file itself, in any spelling, is never the table: refused before anything is
// written, the records as they were.
TEST_F(RecordsReadTest, TheTableIsNeverWrittenOverTheRecords) {
    const std::string content = JsonText(Record("2026-12-16T06:50:20.920Z", "failed")) + "\n";
    const std::string records = Write("records.jsonl", content);
    fs::create_directories(folder_ / "sub");
    // A hard link is the same file under another name, so it must be refused like the name itself.
    fs::create_hard_link(records, folder_ / "hard-link.jsonl");
    const struct {
        const char* name;
        std::string input;
        std::string output;
    } cases[] = {
        {"the same name", records, records},
        {"another spelling", records, (folder_ / "sub" / ".." / "records.jsonl").string()},
        {"a hard link", records, (folder_ / "hard-link.jsonl").string()},
    };
    for (const auto& c : cases) {
        std::string error;
        // Each spelling is refused with an error, the records keep their content, and no table
        // appears under the default name.
        EXPECT_FALSE(WriteRecordsCsv({c.input}, c.output, ';', ',', error)) << c.name;
        EXPECT_NE(error.find("it is not written over"), std::string::npos) << error;
        EXPECT_EQ(Content(c.input), content) << c.name;
        EXPECT_FALSE(fs::exists(folder_ / "runs.csv")) << c.name;
    }
}

// A table that cannot be made whole leaves an earlier one as it was and nothing beside it.
TEST_F(RecordsReadTest, AFailedTableLeavesTheEarlierOneAsItWas) {
    const std::string records =
        Write("records.jsonl", JsonText(Record("2026-12-16T06:50:20.920Z", "failed")) + "\n");
    const fs::path csv = folder_ / "runs.csv";
    std::string error;
    ASSERT_TRUE(WriteRecordsCsv({records}, csv.string(), ';', ',', error)) << error;
    const std::string earlier = Content(csv);
    // A folder named as a records file is refused.
    const fs::path folder = folder_ / "a-folder.jsonl";
    fs::create_directories(folder);
    // The second input is a folder, so the read fails after the first file. The earlier table must
    // survive untouched, and no working file may be left.
    EXPECT_FALSE(WriteRecordsCsv({records, folder.string()}, csv.string(), ';', ',', error));
    EXPECT_EQ(error, "cannot read '" + folder.string() + "': is a folder");
    EXPECT_EQ(Content(csv), earlier);
    for (const auto& entry : fs::directory_iterator(folder_)) {
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
}

// A file named again, in any spelling, is read once and told as named again.
TEST_F(RecordsReadTest, AFileNamedTwiceIsReadOnce) {
    const std::string records =
        Write("records.jsonl", JsonText(Record("2026-12-16T06:50:20.920Z", "failed")) + "\n");
    const std::string other =
        Write("other.jsonl", JsonText(Record("2026-12-17T06:50:20.920Z", "failed")) + "\n");
    fs::create_hard_link(records, folder_ / "hard-link.jsonl");
    // The "." spelling, like the hard link, leads to records.jsonl.
    const std::string again = (folder_ / "." / "records.jsonl").string();
    RecordsFiles files;
    std::string error;
    ASSERT_TRUE(files.Open({records, other, again, (folder_ / "hard-link.jsonl").string()}, error))
        << error;
    class Named : public Collector {
    public:
        void FileNamedAgain(const std::string& file, const std::string& sameAs) override {
            seen += fs::path(file).filename().string() + " is " +
                    fs::path(sameAs).filename().string() + "\n";
        }
    } collector;
    RecordsSummarizer summarizer{DateRange()};
    ASSERT_TRUE(files.Read(DateRange(), {&collector, &summarizer}, error)) << error;
    // Only the first naming is read. Repeats are told after the two files read, each by its own
    // name and the name first read; the "." spelling shows as records.jsonl.
    EXPECT_EQ(collector.seen,
              "1 run 2026-12-16\n"
              "records.jsonl 1 lines\n"
              "1 run 2026-12-17\n"
              "other.jsonl 1 lines\n"
              "records.jsonl is records.jsonl\n"
              "hard-link.jsonl is records.jsonl\n");
    const RecordsSummary& summary = summarizer.Summary();
    EXPECT_EQ(summary.totals.runs, 2);
    ASSERT_EQ(summary.files.size(), 4u);
    // Entry 2 is the "." spelling: it points at the first name and counts no lines because it was
    // not read.
    EXPECT_EQ(summary.files[2].sameAs, records);
    EXPECT_EQ(summary.files[2].lines, 0u);
    const Json json = RecordsSummaryJson(summary);
    // The first naming has a null same_as; a repeat carries the first path, and its own file field
    // keeps the name it was given.
    EXPECT_EQ(json["files"][0]["same_as"], nullptr);
    EXPECT_EQ(json["files"][3]["same_as"], records);
    EXPECT_EQ(json["files"][3]["file"], (folder_ / "hard-link.jsonl").string());
}

}  // namespace
