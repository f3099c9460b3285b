// Records files named that are no regular file, on POSIX: a FIFO, a device, a terminal, none
// of them ever opened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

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

// A serial device named as records is refused without being opened: its first open raises
// the modem lines and resets a board waiting on the port. A terminal (a pseudo-terminal's
// far end, as a serial port is one) and a FIFO are watched for any open.
TEST_F(RecordsReadTest, WhatIsNotARegularFileIsNeverOpened) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);
    const std::string fifo = (folder_ / "fifo.jsonl").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, terminal.c_str(), IN_OPEN), 0);
    ASSERT_GE(inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);

    RecordsFiles files;
    std::string error;
    EXPECT_FALSE(files.Open({terminal, fifo}, error));
    EXPECT_EQ(error, "cannot read '" + terminal +
                         "': is not a regular file\n"
                         "cannot read '" +
                         fifo + "': is not a regular file");
    alignas(inotify_event) char events[4096];
    EXPECT_LT(read(watch, events, sizeof(events)), 0) << "a device or FIFO was opened";
    close(watch);
    close(master);
}

}  // namespace
