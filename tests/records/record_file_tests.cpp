// Appending to a records file: old lines kept, new ones whole and added in place, a torn tail
// ended, several writers taking turns, and a file that cannot be written reported with the
// file unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "records/record_file.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string Content(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class RecordFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("repairveld-records-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        file_ = folder_ / "records.jsonl";
    }
    void TearDown() override { fs::remove_all(folder_); }

    bool Append(const std::string& line) {
        error_.clear();
        return AppendRecordLine(file_.string(), line, error_);
    }

    fs::path folder_;
    fs::path file_;
    std::string error_;
};

TEST_F(RecordFileTest, EachAppendAddsOneWholeLineAndLeavesNoCopyBehind) {
    ASSERT_TRUE(Append(R"({"n":1})")) << error_;
    ASSERT_TRUE(Append(R"({"n":2})")) << error_;
    EXPECT_EQ(Content(file_), "{\"n\":1}\n{\"n\":2}\n");
    EXPECT_FALSE(fs::exists(folder_ / "records.jsonl.tmp"));
    EXPECT_TRUE(fs::exists(folder_ / "records.jsonl.lock"));
}

// What a crash or a power cut leaves at the end of the file stays a line of its own, which
// a reader skips; the new record starts clean.
TEST_F(RecordFileTest, ATornTailIsEndedBeforeTheNewRecord) {
    const struct {
        const char* name;
        std::string tail;
    } cases[] = {
        {"a line without its end", "{\"n\":1}\n{\"n\":2,\"lo"},
        {"zero bytes after a whole line", "{\"n\":1}\n\0\0\0\0"s},
        {"a line ending in zero bytes", "{\"n\":1}\n{\"n\0\0"s},
    };
    for (const auto& c : cases) {
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << c.tail;
        ASSERT_TRUE(Append(R"({"n":3})")) << c.name << ": " << error_;
        EXPECT_EQ(Content(file_), c.tail + "\n{\"n\":3}\n") << c.name;
    }
}

// The file is added to where it is, never copied or replaced: a reader that opened it before
// reads on into the new line.
TEST_F(RecordFileTest, AnAppendAddsToTheFileInPlace) {
    ASSERT_TRUE(Append(R"({"n":1})")) << error_;
    std::ifstream reader(file_, std::ios::binary);
    std::string line;
    ASSERT_TRUE(std::getline(reader, line));
    ASSERT_TRUE(Append(R"({"n":2})")) << error_;
    reader.clear();
    ASSERT_TRUE(std::getline(reader, line));
    EXPECT_EQ(line, R"({"n":2})");
}

TEST_F(RecordFileTest, AFileThatCannotBeWrittenIsReportedAndNothingChanges) {
    file_ = folder_ / "missing" / "records.jsonl";
    EXPECT_FALSE(Append("{}"));
    EXPECT_NE(error_.find(file_.string()), std::string::npos) << error_;
    EXPECT_FALSE(fs::exists(folder_ / "missing"));

    file_ = folder_ / "a-folder";
    fs::create_directories(file_ / "inside");
    EXPECT_FALSE(Append("{}"));
    EXPECT_NE(error_.find("a-folder"), std::string::npos) << error_;
    EXPECT_TRUE(fs::is_directory(file_ / "inside"));
}

TEST_F(RecordFileTest, WritersAppendingAtOnceTakeTurns) {
    constexpr int kWriters = 6;
    constexpr int kRecords = 30;
    std::vector<std::thread> writers;
    std::vector<std::string> errors(kWriters);
    for (int writer = 0; writer < kWriters; ++writer) {
        writers.emplace_back([this, writer, &errors] {
            for (int n = 0; n < kRecords; ++n) {
                const std::string line = "{\"writer\":" + std::to_string(writer) +
                                         ",\"n\":" + std::to_string(n) + ",\"pad\":\"" +
                                         std::string(3000, 'x') + "\"}";
                if (!AppendRecordLine(file_.string(), line, errors[writer])) {
                    return;
                }
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    for (const std::string& error : errors) {
        EXPECT_EQ(error, "");
    }
    std::istringstream lines(Content(file_));
    std::set<std::string> seen;
    std::string line;
    while (std::getline(lines, line)) {
        ASSERT_EQ(line.size(), line.find("\"pad\"") + 3009) << "a line cut or mixed";
        EXPECT_TRUE(seen.insert(line.substr(0, line.find(",\"pad\""))).second) << line;
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kWriters * kRecords));
}

}  // namespace
