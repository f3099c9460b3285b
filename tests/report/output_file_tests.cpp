// The file a report writes, against what a folder may hold beside its name: a file named as a
// fixed working name would be, another report writing the same name at once.
#include <gtest/gtest.h>

#include "records_folder.h"
#include "report/output_file.h"

namespace {

using namespace records_test;

// The working files left in the folder.
int WorkingFilesIn(const fs::path& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        count += entry.path().extension() == ".tmp" ? 1 : 0;
    }
    return count;
}

// A file beside the target is never taken for the working file: it stays as it was.
TEST_F(RecordsReadTest, AnOutputLeavesTheFilesBesideItAlone) {
    const std::string beside = Write("runs.csv.tmp", "precious\n");
    const fs::path target = folder_ / "runs.csv";
    std::string error;
    ASSERT_TRUE(WriteWholeFile(target.string(), "table\n", error)) << error;
    EXPECT_EQ(Content(beside), "precious\n");
    EXPECT_EQ(Content(target), "table\n");
    EXPECT_EQ(WorkingFilesIn(folder_), 1);
}

// Two reports writing one name at once each write a file of their own: the name ends with one
// of the tables whole, and nothing is left beside it.
TEST_F(RecordsReadTest, TwoOutputsOfOneNameNeverMix) {
    const std::string target = (folder_ / "runs.csv").string();
    OutputFile first;
    OutputFile second;
    std::string error;
    ASSERT_TRUE(first.Open(target, error)) << error;
    ASSERT_TRUE(second.Open(target, error)) << error;
    EXPECT_EQ(WorkingFilesIn(folder_), 2);
    first.Write(std::string(100000, 'a'));
    second.Write(std::string(10, 'b'));
    ASSERT_TRUE(second.Commit(error)) << error;
    ASSERT_TRUE(first.Commit(error)) << error;
    EXPECT_EQ(Content(target), std::string(100000, 'a'));
    EXPECT_EQ(WorkingFilesIn(folder_), 0);

    OutputFile given;
    ASSERT_TRUE(given.Open(target, error)) << error;
    given.Write("half");
    given.Discard();
    EXPECT_EQ(Content(target), std::string(100000, 'a'));
    EXPECT_EQ(WorkingFilesIn(folder_), 0);
}

}  // namespace
