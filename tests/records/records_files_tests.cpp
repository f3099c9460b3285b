// Records files read back: lines of every length and ending, files that cannot be read.
#include <gtest/gtest.h>

#include "records/json_text.h"
#include "records_folder.h"

namespace {

using namespace records_test;

// Lines longer than the pieces the file is read in, a line end with CR, empty lines, lines too
// long to hold, a last line without its end; the days asked for.
TEST_F(RecordsReadTest, EveryLineToldByItsNumber) {
    Json large = Record("2026-12-15T10:00:00.000Z", "repaired");
    large["log"] = Json::array();
    for (int line = 0; line < 40000; ++line) {
        large["log"].push_back(std::string(60, 'x'));  // some 2.5 MB, over two pieces
    }
    const std::string content =
        JsonText(Record("2026-12-14T10:00:00.000Z", "repaired")) + "\n" + JsonText(large) + "\r\n" +
        "\n" + std::string(kLongestRecordLine + 10, ' ') + "\n" +
        JsonText(Record("2026-12-16T10:00:00.000Z", "failed")) + "\n" +
        JsonText(Record("2026-12-17T10:00:00.000Z", "failed")) + "\n" +
        JsonText(Record("2026-12-17T10:00:00.000Z", "failed")).substr(0, 40);
    const std::string path = Write("records.jsonl", content);

    RecordsFiles files;
    std::string error;
    ASSERT_TRUE(files.Open({path}, error)) << error;
    Collector collector;
    DateRange dates;
    dates.since = "2026-12-15";
    dates.until = "2026-12-16";
    ASSERT_TRUE(files.Read(dates, {&collector}, error)) << error;
    EXPECT_EQ(collector.seen,
              "1 outside\n"
              "2 run 2026-12-15\n"
              "4 longer than 16 MB\n"
              "5 run 2026-12-16\n"
              "6 outside\n"
              "7 cut short\n"
              "records.jsonl 7 lines\n");
}

TEST_F(RecordsReadTest, EveryFileThatCannotBeOpenedIsNamed) {
    const std::string readable = Write("a.jsonl", "");
    const std::string missing1 = (folder_ / "missing-1.jsonl").string();
    const std::string missing2 = (folder_ / "missing-2.jsonl").string();
    RecordsFiles files;
    std::string error;
    EXPECT_FALSE(files.Open({missing1, readable, missing2}, error));
    EXPECT_EQ(error.find("cannot read '" + missing1 + "': "), 0u) << error;
    EXPECT_NE(error.find("\ncannot read '" + missing2 + "': "), std::string::npos) << error;
    EXPECT_EQ(error.find("a.jsonl"), std::string::npos) << error;
}

// A file put in the place of one named, after it was identified, is not read as that one.
TEST_F(RecordsReadTest, AFileReplacedAfterItWasIdentifiedIsNotRead) {
    const std::string path =
        Write("records.jsonl", JsonText(Record("2026-12-16T06:50:20.920Z", "failed")) + "\n");
    RecordsFiles files;
    std::string error;
    ASSERT_TRUE(files.Open({path}, error)) << error;
    const std::string other =
        Write("other.jsonl", JsonText(Record("2026-12-17T06:50:20.920Z", "failed")) + "\n");
    fs::rename(other, path);
    Collector collector;
    EXPECT_FALSE(files.Read(DateRange(), {&collector}, error));
    EXPECT_EQ(error, "cannot read '" + path + "': it was replaced while the report ran");
    EXPECT_EQ(collector.seen, "");
}

}  // namespace
