// Records files named that are no regular file, on POSIX: a FIFO, a device.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "records_folder.h"

namespace {

using namespace records_test;

// What is not a regular file is refused by name at once: a FIFO no one writes to or a device
// would keep the report waiting for ever.
TEST_F(RecordsReadTest, OnlyRegularFilesAreRead) {
    const std::string fifo = (folder_ / "fifo.jsonl").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = (folder_ / "folder.jsonl").string();
    fs::create_directories(folder);
    RecordsFiles files;
    std::string error;
    EXPECT_FALSE(files.Open({fifo, "/dev/null", folder}, error));
    EXPECT_EQ(error, "cannot read '" + fifo +
                         "': is not a regular file\n"
                         "cannot read '/dev/null': is not a regular file\n"
                         "cannot read '" +
                         folder + "': is a folder");
}

}  // namespace
