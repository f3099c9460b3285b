// A records file whose flush or close fails keeps no part of the line: a full share often
// says so only there. The program's own fdatasync and close stand in for the system's here
// (this test program defines them, so the records library's calls come here first): armed,
// the next call does its work and then fails with EIO, as a file system that lost the data
// would.
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "records/record_file.h"

namespace {

bool failNextSync = false;
bool failNextClose = false;

template <typename Function>
Function SystemCall(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int fdatasync(int fd) noexcept {
    static const auto system = SystemCall<int (*)(int)>("fdatasync");
    const int result = system(fd);
    if (failNextSync) {
        failNextSync = false;
        errno = EIO;
        return -1;
    }
    return result;
}

int close(int fd) {
    static const auto system = SystemCall<int (*)(int)>("close");
    const int result = system(fd);
    if (failNextClose) {
        failNextClose = false;
        errno = EIO;
        return -1;
    }
    return result;
}

}  // extern "C"

namespace {

namespace fs = std::filesystem;

std::string Content(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(RecordFileFaults, AFailedFlushOrCloseLeavesTheFileAsItWas) {
    const fs::path folder =
        fs::temp_directory_path() / ("repairveld-records-faults-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "records.jsonl";
    const struct {
        const char* name;
        bool* fault;
        const char* said;
    } faults[] = {
        {"the flush fails", &failNextSync, "cannot flush it (Input/output error)"},
        {"the close fails", &failNextClose, "cannot close it (Input/output error)"},
    };
    const struct {
        const char* name;
        bool exists;
        std::string content;
    } files[] = {
        {"whole lines", true, "{\"n\":1}\n"},
        {"a torn tail the append would end", true, "{\"n\":1}\n{\"n\":2,\"to"},
        {"no file yet", false, ""},
    };
    for (const auto& fault : faults) {
        for (const auto& before : files) {
            fs::remove(file);
            if (before.exists) {
                std::ofstream(file, std::ios::binary) << before.content;
            }
            std::string error;
            *fault.fault = true;
            const bool appended = AppendRecordLine(file.string(), "{\"n\":3}", error);
            *fault.fault = false;
            EXPECT_FALSE(appended) << fault.name << ", " << before.name;
            EXPECT_NE(error.find(fault.said), std::string::npos) << error;
            EXPECT_EQ(fs::exists(file), before.exists) << fault.name << ", " << before.name;
            EXPECT_EQ(Content(file), before.content) << fault.name << ", " << before.name;
        }
    }
    // The next append, with the system well again, adds to the file as it was.
    std::string error;
    ASSERT_TRUE(AppendRecordLine(file.string(), "{\"n\":4}", error)) << error;
    EXPECT_EQ(Content(file), "{\"n\":4}\n");
    fs::remove_all(folder);
}

}  // namespace
