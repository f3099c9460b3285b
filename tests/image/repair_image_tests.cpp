// LoadRepairImage on real files: what is loaded, every text with its order of message box
// and log, and that every failure leaves nothing allocated.
#include "flash/repair_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/image/image_samples.h"

namespace fs = std::filesystem;

namespace {

using Calls = std::vector<std::string>;

// Builds the single recorded call that RecordingSink makes for a log-only text, so expected
// sequences use the same "log:" prefix as the sink.
Calls Logged(const std::string& text) {
    return {"log:" + text};
}
// Most failures are expected to show the message box before logging the same text; the
// missing-file case below expects the reverse order.
Calls ShownThenLogged(const std::string& text) {
    return {"box:" + text, "log:" + text};
}
// Takes the first list by value, so chains such as Logged(a) + Logged(b) build a new list without
// changing their operands.
Calls operator+(Calls first, const Calls& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Two log lines per record that loads: its number line, then its loaded-length line. For example,
// RecordLines(2, 2, 300) expects " 2 file num = 2\r\n" and then the length line ending in 300.
Calls RecordLines(int number, int32_t numberRead, int32_t size) {
    return Logged(" " + std::to_string(number) + " file num = " + std::to_string(numberRead) +
                  "\r\n") +
           Logged("Загрузили len = " + std::to_string(size) + "\r\n");
}
// Only the number line, for a record that is refused after its number was read and logged.
Calls NumberLine(int number, int32_t numberRead) {
    return Logged(" " + std::to_string(number) + " file num = " + std::to_string(numberRead) +
                  "\r\n");
}

// Keeps every call in arrival order with a "log:" or "box:" prefix, so a test compares both the
// texts and the order of box and log.
class RecordingSink : public MessageSink {
public:
    void AppendLog(const char* text) override { calls.push_back("log:" + std::string(text)); }
    void ShowMessage(const char* text) override { calls.push_back("box:" + std::string(text)); }
    Calls calls;
};

// Allocations through malloc, counted, with one of them failing on request.
struct TrackedMemory {
    // Counts every request, including the one made to fail, so a load that stops at failing index
    // k leaves the count at k + 1.
    static int allocations;
    static int failingAllocation;  // index of the allocation that fails; -1 for none
    // Blocks handed out and not yet released; an empty set after a failed load shows every earlier
    // buffer was freed.
    static std::set<void*> live;

    // The index is compared before it is incremented, so failingAllocation 0 fails the very first
    // request. A failed request returns null and adds nothing to live.
    static void* Allocate(size_t size) {
        if (allocations++ == failingAllocation) {
            return nullptr;
        }
        void* block = std::malloc(size);
        live.insert(block);
        return block;
    }
    // Erasing must remove exactly one entry, so releasing a block twice or releasing a block that
    // Allocate never returned fails the test. A null block skips the check, and free does nothing
    // with it.
    static void Release(void* block) {
        if (block != nullptr) {
            EXPECT_EQ(live.erase(block), 1u) << "released a block it did not allocate";
        }
        std::free(block);
    }
    // Called before each load so that the count and the failing index refer to that load alone.
    static void Reset(int failing) {
        allocations = 0;
        failingAllocation = failing;
        live.clear();
    }
};
int TrackedMemory::allocations = 0;
int TrackedMemory::failingAllocation = -1;
std::set<void*> TrackedMemory::live;

// Allocator pair handed to the loader so that all of its buffers pass through the counting above.
constexpr ImageMemory kTrackedMemory{TrackedMemory::Allocate, TrackedMemory::Release};

class ImageFileTest : public testing::Test {
protected:
    // Each test gets its own empty temp folder. Parameterised test names contain '/', which is
    // replaced so the name stays a single path component.
    void SetUp() override {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        // Unique per process: builds of several presets may run these tests at once.
        std::string name = "repairveld-image-" + std::to_string(std::random_device()()) + "-" +
                           test->test_suite_name() + "-" + test->name();
        for (char& c : name) {
            if (c == '/') {
                c = '-';
            }
        }
        folder_ = fs::temp_directory_path() / name;
        // Removes any leftover folder of the same name, so each test starts empty.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        TrackedMemory::Reset(-1);
    }
    // Segment buffers that a successful load keeps are freed before the folder goes.
    void TearDown() override {
        ReleaseLoaded();
        fs::remove_all(folder_);
    }

    // ExeFolder form: ends with its separator.
    std::string FolderText() const { return (folder_ / "").string(); }
    // The file the loader is expected to open: the folder followed by kImageFileName.
    fs::path ImageFile() const { return folder_ / kImageFileName; }

    // Binary mode keeps the bytes unchanged. ASSERT_TRUE here returns only from this helper, not
    // from the test.
    void WriteImage(const Bytes& bytes) const {
        std::ofstream out(ImageFile(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good());
    }

    // A failingAllocation of -1 lets every allocation succeed.
    ImageLoadResult Load(int failingAllocation = -1) {
        TrackedMemory::Reset(failingAllocation);
        return LoadRepairImage(state_, FolderText().c_str(), sink_, kTrackedMemory);
    }

    // After any failure the test expects each segment reset to a null buffer and zero size, and no
    // tracked block still live.
    void ExpectNoSegments() const {
        for (const ImageSegment& segment : state_.Segments) {
            EXPECT_EQ(segment.buffer, nullptr);
            EXPECT_EQ(segment.size, 0);
        }
        EXPECT_TRUE(TrackedMemory::live.empty()) << "a buffer of the load was not released";
    }

    // Frees with std::free rather than Release, so a buffer missing from live does not add a
    // failure during teardown. Each segment is reset so that a second call does nothing.
    void ReleaseLoaded() {
        for (ImageSegment& segment : state_.Segments) {
            TrackedMemory::live.erase(segment.buffer);
            std::free(segment.buffer);
            segment = ImageSegment();
        }
    }

    fs::path folder_;
    FlashState state_;
    RecordingSink sink_;
};

// --- Files that load ---

struct LoadedCase {
    const char* name;
    Bytes file;
    std::vector<Bytes> segments;
};

// The fixture is parameterised by LoadedCase; each case names its file and the three segments
// expected from it.
class LoadedImage : public ImageFileTest, public testing::WithParamInterface<LoadedCase> {};

// Besides the bytes, each segment buffer must still be live in the tracker, because the loader
// keeps it. Even a segment of size 0 is expected to have a non-null buffer.
TEST_P(LoadedImage, HoldsTheThreeSegmentsAndLogsSixLines) {
    const LoadedCase& c = GetParam();
    WriteImage(c.file);

    ASSERT_EQ(Load(), ImageLoadResult::Loaded);

    Calls expected;
    for (int k = 0; k < kSegmentCount; ++k) {
        const ImageSegment& segment = state_.Segments[k];
        ASSERT_EQ(segment.size, static_cast<int32_t>(c.segments[k].size())) << k + 1;
        ASSERT_NE(segment.buffer, nullptr) << k + 1;
        EXPECT_EQ(Bytes(segment.buffer, segment.buffer + segment.size), c.segments[k]) << k + 1;
        EXPECT_EQ(TrackedMemory::live.count(segment.buffer), 1u) << k + 1;
        expected = expected + RecordLines(k + 1, k + 1, segment.size);
    }
    EXPECT_EQ(sink_.calls, expected);
    // Exactly three live blocks means the loader freed its whole-file buffer and kept only the
    // segment buffers.
    EXPECT_EQ(TrackedMemory::live.size(), 3u) << "the whole-file buffer was not released";
    EXPECT_EQ(state_.ImagePath, FolderText() + kImageFileName);
}

// Three good records followed by a fourth record and a stray byte. The expected result shows that
// reading stops after record 3.
Bytes WithTrailingBytes() {
    Bytes file = SampleImage();
    PutRecord(file, 4, SegmentBytes(9, 0x40));
    file.push_back(0xFF);
    return file;
}

// A record of size 0 still takes its place as segment 2, and its length line reports 0.
Bytes WithEmptySecondSegment() {
    Bytes file;
    PutRecord(file, 1, SampleSegment(1));
    PutRecord(file, 2, Bytes());
    PutRecord(file, 3, SampleSegment(3));
    return file;
}

// Three bare headers, 24 bytes in all, with no segment bytes.
Bytes AllSegmentsEmpty() {
    Bytes file;
    for (uint32_t number = 1; number <= 3; ++number) {
        PutRecord(file, number, Bytes());
    }
    return file;
}

// The name lambda turns each case name into the test's name suffix.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadedImage,
    testing::Values(LoadedCase{"ExactlyThreeRecords",
                               SampleImage(),
                               {SampleSegment(1), SampleSegment(2), SampleSegment(3)}},
                    LoadedCase{"TrailingBytesIgnored",
                               WithTrailingBytes(),
                               {SampleSegment(1), SampleSegment(2), SampleSegment(3)}},
                    LoadedCase{"EmptySegment",
                               WithEmptySecondSegment(),
                               {SampleSegment(1), Bytes(), SampleSegment(3)}},
                    LoadedCase{"OnlyHeaders", AllSegmentsEmpty(), {Bytes(), Bytes(), Bytes()}}),
    [](const testing::TestParamInfo<LoadedCase>& info) { return std::string(info.param.name); });

// --- Files that are refused after they opened ---

struct FailedCase {
    const char* name;
    Bytes file;
    Calls calls;
};

// The fixture is parameterised by FailedCase; each case names the file and the exact calls
// expected before the refusal.
class FailedImage : public ImageFileTest, public testing::WithParamInterface<FailedCase> {};

// Every refusal must return Failed, make exactly the listed calls and free everything it had
// allocated.
TEST_P(FailedImage, ReportsAndLeavesNothingAllocated) {
    const FailedCase& c = GetParam();
    WriteImage(c.file);

    EXPECT_EQ(Load(), ImageLoadResult::Failed);

    EXPECT_EQ(sink_.calls, c.calls);
    ExpectNoSegments();
}

// A prefix of the file, used to end it inside a header or inside a segment.
Bytes FirstBytes(const Bytes& file, size_t count) {
    return Bytes(file.begin(), file.begin() + count);
}

// A valid record 1, then bare headers, then tailBytes filler bytes, so a header can claim more
// bytes than follow it. For example, {{2, 51}} with 50 filler bytes gives 13 + 8 + 50 = 71 bytes,
// and record 2 lacks one byte.
Bytes WithHeaders(std::vector<std::pair<uint32_t, uint32_t>> headers, size_t tailBytes) {
    Bytes file;
    PutRecord(file, 1, SampleSegment(1));
    for (const auto& header : headers) {
        PutHeader(file, header.first, header.second);
    }
    const Bytes tail = SegmentBytes(tailBytes, 0x77);
    file.insert(file.end(), tail.begin(), tail.end());
    return file;
}

// Overwrites the first record's number field. The bytes are in file order, low byte first, so (0,
// 0, 0, 1) reads as 16777216.
Bytes FirstNumberBytes(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    Bytes file = SampleImage();
    file[0] = b0;
    file[1] = b1;
    file[2] = b2;
    file[3] = b3;
    return file;
}

// 8 + 5, 8 + 300 and 8 + 7 bytes make 336, the whole-file size in the allocation failure text
// below.
const Bytes kSample = SampleImage();
// The four log lines of records 1 and 2 as they load from kSample.
const Calls kFirstTwoRecords = RecordLines(1, 1, 5) + RecordLines(2, 2, 300);

// The offending record's number line is logged before the refusal, and the number is printed
// signed, so all-ones bytes appear as -1.
INSTANTIATE_TEST_SUITE_P(
    Numbering, FailedImage,
    testing::Values(FailedCase{"Order132", SampleImage({1, 3, 2}),
                               RecordLines(1, 1, 5) + NumberLine(2, 3) +
                                   ShownThenLogged("Ошибка нумерации файла 3\r\n")},
                    FailedCase{"MostSignificantByteFirst", FirstNumberBytes(0, 0, 0, 1),
                               NumberLine(1, 16777216) +
                                   ShownThenLogged("Ошибка нумерации файла 16777216\r\n")},
                    FailedCase{"NumberZero", FirstNumberBytes(0, 0, 0, 0),
                               NumberLine(1, 0) + ShownThenLogged("Ошибка нумерации файла 0\r\n")},
                    FailedCase{
                        "NumberAllOnes", FirstNumberBytes(0xFF, 0xFF, 0xFF, 0xFF),
                        NumberLine(1, -1) + ShownThenLogged("Ошибка нумерации файла -1\r\n")},
                    FailedCase{"ThirdNumberedTwo", SampleImage({1, 2, 2}),
                               kFirstTwoRecords + NumberLine(3, 2) +
                                   ShownThenLogged("Ошибка нумерации файла 2\r\n")}),
    [](const testing::TestParamInfo<FailedCase>& info) { return std::string(info.param.name); });

// The cuts fall at 7 bytes (inside header 1), 13 (right after record 1), 328 (7 bytes into header
// 3), 12 (4 of segment 1's 5 bytes) and 335 (6 of segment 3's 7 bytes).
INSTANTIATE_TEST_SUITE_P(
    ShortFiles, FailedImage,
    testing::Values(
        FailedCase{"Empty", Bytes(), ShownThenLogged("Ошибка чтения заголовка файла 1\r\n")},
        FailedCase{"SevenBytes", FirstBytes(kSample, 7),
                   ShownThenLogged("Ошибка чтения заголовка файла 1\r\n")},
        FailedCase{"EndsAfterFirstRecord", FirstBytes(kSample, 8 + 5),
                   RecordLines(1, 1, 5) + ShownThenLogged("Ошибка чтения заголовка файла 2\r\n")},
        FailedCase{"ThirdHeaderCut", FirstBytes(kSample, 16 + 5 + 300 + 7),
                   kFirstTwoRecords + ShownThenLogged("Ошибка чтения заголовка файла 3\r\n")},
        FailedCase{"FirstSegmentCut", FirstBytes(kSample, 8 + 4),
                   NumberLine(1, 1) + ShownThenLogged("Ошибка длины файла 1 '5' байт\r\n")},
        FailedCase{"ThirdSegmentOneByteShort", FirstBytes(kSample, kSample.size() - 1),
                   kFirstTwoRecords + NumberLine(3, 3) +
                       ShownThenLogged("Ошибка длины файла 3 '7' байт\r\n")}),
    [](const testing::TestParamInfo<FailedCase>& info) { return std::string(info.param.name); });

// Sizes that the file cannot hold never reach an allocation: only the number line precedes
// the refusal, and no size is ever printed negative.
INSTANTIATE_TEST_SUITE_P(
    SizesBeyondTheFile, FailedImage,
    testing::Values(FailedCase{"OneByteMore", WithHeaders({{2, 51}}, 50),
                               RecordLines(1, 1, 5) + NumberLine(2, 2) +
                                   ShownThenLogged("Ошибка длины файла 2 '51' байт\r\n")},
                    FailedCase{"LargestSigned", WithHeaders({{2, 0x7FFFFFFF}}, 50),
                               RecordLines(1, 1, 5) + NumberLine(2, 2) +
                                   ShownThenLogged("Ошибка длины файла 2 '2147483647' байт\r\n")},
                    FailedCase{"SignBitSet", WithHeaders({{2, 0x80000000}}, 50),
                               RecordLines(1, 1, 5) + NumberLine(2, 2) +
                                   ShownThenLogged("Ошибка длины файла 2 '2147483648' байт\r\n")},
                    FailedCase{"AllOnes", WithHeaders({{2, 0}, {3, 0xFFFFFFFF}}, 50),
                               RecordLines(1, 1, 5) + RecordLines(2, 2, 0) + NumberLine(3, 3) +
                                   ShownThenLogged("Ошибка длины файла 3 '4294967295' байт\r\n")},
                    // Wrapping 8 + size past 2^32 must not bring the record back inside the file.
                    FailedCase{"WrapsToHeaderStart", WithHeaders({{2, 0xFFFFFFF8}}, 50),
                               RecordLines(1, 1, 5) + NumberLine(2, 2) +
                                   ShownThenLogged("Ошибка длины файла 2 '4294967288' байт\r\n")}),
    [](const testing::TestParamInfo<FailedCase>& info) { return std::string(info.param.name); });

// --- Allocations that fail ---

struct AllocationCase {
    const char* name;
    int failingAllocation;  // 0: the whole file, then segments 1, 2, 3
    Calls calls;
};

class FailedAllocation : public ImageFileTest,
                         public testing::WithParamInterface<AllocationCase> {};

// Allocations equal to failingAllocation + 1 show that the load stops at the first failed
// allocation and tries no further.
TEST_P(FailedAllocation, ReportsAndReleasesEverythingEarlier) {
    const AllocationCase& c = GetParam();
    WriteImage(kSample);

    EXPECT_EQ(Load(c.failingAllocation), ImageLoadResult::Failed);

    EXPECT_EQ(sink_.calls, c.calls);
    EXPECT_EQ(TrackedMemory::allocations, c.failingAllocation + 1);
    ExpectNoSegments();
}

// A whole-file failure comes before any record line, and a segment failure comes after that
// record's number line. Only the first two failures are expected to show a box.
INSTANTIATE_TEST_SUITE_P(
    Buffers, FailedAllocation,
    testing::Values(
        AllocationCase{"WholeFile", 0,
                       ShownThenLogged("Ошибка выделения памяти под файл 1 '336' байт\r\n")},
        AllocationCase{
            "Segment1", 1,
            NumberLine(1, 1) + ShownThenLogged("Ошибка выделения памяти под файл 1 '5' байт\r\n")},
        AllocationCase{"Segment2LoggedOnly", 2,
                       RecordLines(1, 1, 5) + NumberLine(2, 2) +
                           Logged("Ошибка выделения памяти под файл 2 '300' байт\r\n")},
        AllocationCase{"Segment3LoggedOnly", 3,
                       kFirstTwoRecords + NumberLine(3, 3) +
                           Logged("Ошибка выделения памяти под файл 3 '7' байт\r\n")}),
    [](const testing::TestParamInfo<AllocationCase>& info) {
        return std::string(info.param.name);
    });

// --- Files that do not open ---

TEST_F(ImageFileTest, MissingFileIsLoggedThenShownWithItsFullPath) {
    // The missing file is logged before it is shown, and ImagePath is still set, with no
    // allocation made.
    EXPECT_EQ(Load(), ImageLoadResult::NotOpened);

    const std::string path = FolderText() + kImageFileName;
    // The text ends with a quote after CR LF; the log list's QuoteAfterCrLf case covers how that
    // tail is cut.
    const std::string text = "Ошибка открытия файла 1 '" + path + "'\r\n'";
    EXPECT_EQ(sink_.calls, (Calls{"log:" + text, "box:" + text}));
    EXPECT_EQ(state_.ImagePath, path);
    EXPECT_EQ(TrackedMemory::allocations, 0);
}

// A path one byte too long for ImagePath is reported whole and never opened cut; the longest
// path that fits is kept whole.
TEST_F(ImageFileTest, PathIsNeverCut) {
    // sizeof counts the array's terminating null, so it is subtracted to get the name's length.
    const size_t nameLength = sizeof kImageFileName - 1;
    // kPathTextSize - 1 characters fit together with the terminator; kPathTextSize is one byte too
    // long.
    for (size_t pathLength : {kPathTextSize - 1, kPathTextSize, kPathTextSize + 200}) {
        // Pads with 'd' so that the folder plus the name has exactly pathLength characters. The
        // folder does not exist, so the open fails.
        const std::string folder =
            FolderText() + std::string(pathLength - nameLength - FolderText().size(), 'd');
        const std::string path = folder + kImageFileName;
        sink_.calls.clear();

        EXPECT_EQ(LoadRepairImage(state_, folder.c_str(), sink_), ImageLoadResult::NotOpened);

        const std::string text = "Ошибка открытия файла 1 '" + path + "'\r\n'";
        EXPECT_EQ(sink_.calls, (Calls{"log:" + text, "box:" + text})) << pathLength;
        // ImagePath keeps the whole path when it fits, and is left empty otherwise.
        EXPECT_EQ(state_.ImagePath, pathLength < kPathTextSize ? path : "") << pathLength;
    }
}

// --- Files outside the format's signed 32-bit size ---

struct HugeCase {
    const char* name;
    uint64_t size;
    int failingAllocation;
    Calls calls;
};

class HugeFile : public ImageFileTest, public testing::WithParamInterface<HugeCase> {};

// Sparse files: no disk space is used and nothing is read.
TEST_P(HugeFile, IsRefusedBeforeAnyRead) {
    const HugeCase& c = GetParam();
    WriteImage(kSample);
    fs::resize_file(ImageFile(), c.size);
    // Load() is not used here, so the tracker is reset by hand for this case.
    TrackedMemory::Reset(c.failingAllocation);

    // This entry point takes the full file path instead of a folder.
    EXPECT_EQ(LoadRepairImageFile(state_, ImageFile().string().c_str(), sink_, kTrackedMemory),
              ImageLoadResult::Failed);

    EXPECT_EQ(sink_.calls, c.calls);
    EXPECT_EQ(TrackedMemory::allocations, c.failingAllocation + 1);
    ExpectNoSegments();
}

// The expected allocation counts show that sizes from 2 GiB up are refused with the size text
// before any allocation. The largest size inside the format reaches the first allocation, which is
// made to fail, so no 2 GiB block is taken.
INSTANTIATE_TEST_SUITE_P(
    Sizes, HugeFile,
    testing::Values(
        // The largest size inside the format goes on to the whole-file allocation.
        HugeCase{"LargestInside", 0x7FFFFFFFull, 0,
                 ShownThenLogged("Ошибка выделения памяти под файл 1 '2147483647' байт\r\n")},
        HugeCase{"TwoGiB", 0x80000000ull, -1,
                 ShownThenLogged("Ошибка размера файла '2147483648' байт\r\n")},
        // Its low 32 bits alone would make it look like the sample image.
        HugeCase{"FourGiBAndSample", 0x100000000ull + 336, -1,
                 ShownThenLogged("Ошибка размера файла '4294967632' байт\r\n")}),
    [](const testing::TestParamInfo<HugeCase>& info) { return std::string(info.param.name); });

// --- The texts' code page ---

TEST_F(ImageFileTest, TextsAreInTheCyrillicCodePage) {
#ifndef REPAIRVELD_TEXTS_CP1251
    // GTEST_SKIP returns from the test body, so the check below runs only when
    // REPAIRVELD_TEXTS_CP1251 is defined.
    GTEST_SKIP() << "this compiler keeps texts in UTF-8";
#endif
    WriteImage(SampleImage({1, 3, 2}));

    // The result is not checked. With records ordered 1, 3, 2, the last call is the log half of
    // the numbering error.
    Load();

    // "Ошибка нумерации файла 3\r\n"
    const unsigned char cp1251[] = {0xCE, 0xF8, 0xE8, 0xE1, 0xEA, 0xE0, 0x20, 0xED, 0xF3,
                                    0xEC, 0xE5, 0xF0, 0xE0, 0xF6, 0xE8, 0xE8, 0x20, 0xF4,
                                    0xE0, 0xE9, 0xEB, 0xE0, 0x20, 0x33, 0x0D, 0x0A};
    ASSERT_FALSE(sink_.calls.empty());
    EXPECT_EQ(sink_.calls.back(), "log:" + std::string(cp1251, cp1251 + sizeof cp1251));
}

}  // namespace
