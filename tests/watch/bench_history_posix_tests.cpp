// The bench's history is read from what is named as its records only when that is a regular
// file: a FIFO would keep the station from starting (an open waits for a writer), so it gives
// no history and the reason, at once.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "watch/bench_history.h"

namespace {

TEST(BenchHistory, AFifoNamedAsRecordsGivesNoHistoryAndDoesNotWait) {
    const std::filesystem::path fifo = std::filesystem::temp_directory_path() /
                                       ("repairveld-history-fifo-" + std::to_string(::getpid()));
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    EXPECT_TRUE(ReadBenchHistory(fifo.string(), "bench-1", error).empty());
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    std::filesystem::remove(fifo);
}

}  // namespace
