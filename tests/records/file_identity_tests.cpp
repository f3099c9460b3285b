// File identities decided on every platform: an output that may be a records file on a volume
// that gives no index (a mapped drive beside its UNC path) is taken for it, two records files
// known apart are not; names Windows opens as a serial port are told before any open.
#include <gtest/gtest.h>

#include "records/file_identity.h"

namespace {

// Index 0 means the volume gave no file index. Only such identities with a name get a path, on a
// share. This way the name cases look like one file reached by two spellings.
FileIdentity Identity(uint64_t volume, uint64_t index, const char* name) {
    FileIdentity identity;
    identity.volume = volume;
    identity.index = index;
    identity.name = name;
    identity.path = index == 0 && *name != '\0' ? std::string("\\\\SRV\\SHARE\\") + name : "";
    return identity;
}

struct IdentityCase {
    const char* what;
    FileIdentity a;
    FileIdentity b;
    bool mayBeOne;
};

class Identities : public ::testing::TestWithParam<IdentityCase> {};

// Each pair is checked both ways round, so MayBeOneFile must give the same answer whatever the
// order.
TEST_P(Identities, MayBeOneFileOnlyWhenTheSystemCannotTellThemApart) {
    const IdentityCase& c = GetParam();
    EXPECT_EQ(MayBeOneFile(c.a, c.b), c.mayBeOne) << c.what;
    EXPECT_EQ(MayBeOneFile(c.b, c.a), c.mayBeOne) << c.what;
}

// Equal indexes make one file and different indexes make two. When either side lacks an index, the
// same volume and the same non-empty final name make one file whatever the paths say. Another
// name, another volume or an unknown name make two.
INSTANTIATE_TEST_SUITE_P(
    Table, Identities,
    ::testing::Values(
        IdentityCase{"one file by its index", Identity(7, 42, ""), Identity(7, 42, ""), true},
        IdentityCase{"two files by their index", Identity(7, 42, ""), Identity(7, 43, ""), false},
        IdentityCase{"no index, one name spelled two ways", Identity(7, 0, "REPAIRS.JSONL"),
                     [] {
                         // The same name reached through a mapped drive path: the path differs,
                         // but the verdict must not.
                         FileIdentity unc = Identity(7, 0, "REPAIRS.JSONL");
                         unc.path = "Z:\\BENCH\\REPAIRS.JSONL";
                         return unc;
                     }(),
                     true},
        IdentityCase{"no index on one side only", Identity(7, 0, "REPAIRS.JSONL"),
                     Identity(7, 42, "REPAIRS.JSONL"), true},
        IdentityCase{"no index, other names", Identity(7, 0, "REPAIRS.JSONL"),
                     Identity(7, 0, "RUNS.CSV"), false},
        IdentityCase{"no index, other volumes", Identity(7, 0, "REPAIRS.JSONL"),
                     Identity(8, 0, "REPAIRS.JSONL"), false},
        IdentityCase{"no index, a name unknown", Identity(7, 0, ""),
                     Identity(7, 0, "REPAIRS.JSONL"), false}));

// Trailing separators of either kind are dropped before the last part is taken. A path made only
// of separators gives an empty name.
TEST(FinalName, IsThePathsLastPart) {
    EXPECT_EQ(FinalName("Z:\\bench\\repairs.jsonl"), "repairs.jsonl");
    EXPECT_EQ(FinalName("\\\\srv\\share\\bench\\"), "bench");
    EXPECT_EQ(FinalName("records/a.jsonl//"), "a.jsonl");
    EXPECT_EQ(FinalName("a.jsonl"), "a.jsonl");
    EXPECT_EQ(FinalName("\\\\"), "");
}

struct DeviceCase {
    const char* path;
    bool device;
};

class DeviceNames : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceNames, AreToldBeforeAnyOpen) {
    // NamesDevice decides from the text alone, without opening anything.
    EXPECT_EQ(NamesDevice(GetParam().path), GetParam().device) << GetParam().path;
}

// COM with a number is a device in any case and whatever comes with it: a device-namespace prefix,
// a drive, a folder, a colon, or a space before an extension. A physical drive in the device
// namespace also counts. A bare COM, a number followed by more letters, a COM folder, a share
// path, a Unix device and a plain name are not devices.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceNames,
    ::testing::Values(DeviceCase{"COM3", true}, DeviceCase{"com12", true},
                      DeviceCase{"\\\\.\\COM12", true}, DeviceCase{"//./com3", true},
                      DeviceCase{"\\\\.\\PhysicalDrive0", true}, DeviceCase{"COM3:", true},
                      DeviceCase{"C:\\bench\\com3.jsonl", true}, DeviceCase{"C:COM3", true},
                      DeviceCase{"COM3 .csv", true}, DeviceCase{"\\\\?\\COM3", true},
                      DeviceCase{"COM", false}, DeviceCase{"COM3a.jsonl", false},
                      DeviceCase{"C:\\COM3\\repairs.jsonl", false},
                      DeviceCase{"\\\\srv\\share\\repairs.jsonl", false},
                      DeviceCase{"/dev/ttyUSB0", false}, DeviceCase{"records.jsonl", false}));

}  // namespace
