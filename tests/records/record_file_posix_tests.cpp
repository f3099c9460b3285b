// A line that does not fit on the disk leaves the records file as it was: the file-size limit
// stands in for a full disk.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "records/record_file.h"

namespace {

namespace fs = std::filesystem;

TEST(RecordFilePosix, ALineThatDoesNotFitLeavesTheFileAsItWas) {
    const fs::path folder =
        fs::temp_directory_path() / ("repairveld-records-full-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "records.jsonl";
    const std::string before = "{\"n\":1}\n{\"n\":2,\"to";  // torn: the append would end it
    std::ofstream(file, std::ios::binary) << before;

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = before.size() + 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string error;
    const bool appended =
        AppendRecordLine(file.string(), "{\"pad\":\"" + std::string(1000, 'x') + "\"}", error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(appended);
    EXPECT_NE(error.find("cannot write it ("), std::string::npos) << error;
    std::ifstream read(file, std::ios::binary);
    std::ostringstream content;
    content << read.rdbuf();
    EXPECT_EQ(content.str(), before);
    fs::remove_all(folder);
}

}  // namespace
