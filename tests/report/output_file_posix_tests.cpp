// The file a report writes, on POSIX, against links beside or at its name, a FIFO, a device,
// a folder, the target's permissions, a working file taken away and a link put in its place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "report/output_file.h"
#include "records_folder.h"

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

// Links at names a working file might take, or at the target, never make the output write
// over the file they lead to; a link's file gets the output, the link stays.
TEST_F(RecordsReadTest, AnOutputNeverWritesThroughALinkBesideIt) {
    const std::string records = Write("records.jsonl", "precious\n");
    const fs::path target = folder_ / "runs.csv";
    fs::create_symlink(records, folder_ / "runs.csv.tmp");
    std::string error;
    ASSERT_TRUE(WriteWholeFile(target.string(), "table\n", error)) << error;
    EXPECT_EQ(Content(records), "precious\n");
    EXPECT_EQ(Content(target), "table\n");

    const std::string named = Write("named.csv", "earlier\n");
    const fs::path link = folder_ / "link.csv";
    fs::create_symlink(named, link);
    ASSERT_TRUE(WriteWholeFile(link.string(), "through\n", error)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Content(named), "through\n");
    EXPECT_EQ(WorkingFilesIn(folder_), 1);  // runs.csv.tmp, the link left alone
}

// A target that is no regular file is refused with its reason and nothing made beside it;
// an existing file keeps its permission bits, owner and group (another user's only when the
// test runs as root), but no set-group-ID bit.
TEST_F(RecordsReadTest, AnOutputIsARegularFileAndKeepsItsPermissions) {
    fs::create_directories(folder_ / "a-folder.csv");
    ASSERT_EQ(mkfifo((folder_ / "fifo.csv").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", folder_ / "device.csv");
    const struct {
        const char* name;
        const char* reason;
    } refused[] = {
        {"a-folder.csv", "is a folder"},
        {"fifo.csv", "is not a regular file"},
        {"device.csv", "is not a regular file"},
    };
    for (const auto& c : refused) {
        const std::string target = (folder_ / c.name).string();
        std::string error;
        EXPECT_FALSE(WriteWholeFile(target, "table\n", error)) << c.name;
        EXPECT_EQ(error, "cannot write '" + target + "': " + c.reason);
    }
    EXPECT_EQ(WorkingFilesIn(folder_), 0);
    EXPECT_EQ(fs::status(folder_ / "fifo.csv").type(), fs::file_type::fifo);

    const std::string kept = Write("kept.csv", "earlier\n");
    const uid_t owner = geteuid() == 0 ? 4321 : geteuid();
    const gid_t group = geteuid() == 0 ? 4322 : getegid();
    ASSERT_EQ(chown(kept.c_str(), owner, group), 0);
    ASSERT_EQ(chmod(kept.c_str(), 02640), 0);
    std::string error;
    ASSERT_TRUE(WriteWholeFile(kept, "table\n", error)) << error;
    struct stat status;
    ASSERT_EQ(stat(kept.c_str(), &status), 0);
    EXPECT_EQ(Content(kept), "table\n");
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(status.st_uid, owner);
    EXPECT_EQ(status.st_gid, group);
}

// A working file taken away and its name made a link to the records: giving up removes
// neither.
TEST_F(RecordsReadTest, GivingUpRemovesOnlyTheFileItMade) {
    const std::string target = (folder_ / "runs.csv").string();
    std::string error;
    const std::string records = Write("records.jsonl", "precious\n");
    OutputFile output;
    ASSERT_TRUE(output.Open(target, error)) << error;
    for (const auto& entry : fs::directory_iterator(folder_)) {
        if (entry.path().extension() == ".tmp") {
            fs::rename(entry.path(), folder_ / "moved.away");
            fs::create_symlink(records, entry.path());
        }
    }
    output.Discard();
    EXPECT_EQ(WorkingFilesIn(folder_), 1);
    EXPECT_EQ(Content(records), "precious\n");
}

}  // namespace
