// What a run's observers learn of the image: SHA-256, the facts read in one pass, the
// whole path.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "observe/absolute_path.h"
#include "observe/image_facts.h"
#include "observe/sha256.h"

namespace {

namespace fs = std::filesystem;

// Feeds the bytes in pieces of the given size, the last one shorter, so a digest can be checked
// for independence from how Update calls split the input.
std::string Digest(const std::string& bytes, size_t piece) {
    Sha256 hash;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        hash.Update(bytes.data() + at, std::min(piece, bytes.size() - at));
    }
    return hash.HexDigest();
}

TEST(Sha256, KnownDigestsFedInPiecesOfAnySize) {
    EXPECT_EQ(Digest("", 1), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Digest("abc", 1), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::string million(1000000, 'a');
    // One call, pieces of one 64-byte block, and 7-byte pieces that never line up with a block
    // must all give the same digest.
    for (size_t piece : {size_t{1000000}, size_t{64}, size_t{7}}) {
        EXPECT_EQ(Digest(million, piece),
                  "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    }
}

// Same byte order as the image samples' writer: low byte first.
std::string LittleEndian(uint32_t value) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) {
        bytes += static_cast<char>(value >> shift);
    }
    return bytes;
}

// The segment is filled with the number's low byte, so the three segments differ.
std::string Record(uint32_t number, uint32_t size) {
    return LittleEndian(number) + LittleEndian(size) + std::string(size, static_cast<char>(number));
}

class ImageFactsTest : public ::testing::Test {
protected:
    // The fixture object's address keeps paths apart within one process; the file itself is made
    // by FactsOf.
    void SetUp() override {
        path_ = (fs::temp_directory_path() /
                 ("repairveld-facts-" + std::to_string(reinterpret_cast<uintptr_t>(this))))
                    .string();
    }
    void TearDown() override { fs::remove(path_); }

    ImageFacts FactsOf(const std::string& content) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before it is read.
        std::ofstream(path_, std::ios::binary) << content;
        return ReadImageFacts(path_);
    }

    std::string path_;
};

TEST_F(ImageFactsTest, SizeDigestAndSegmentsOfAnImageLargerThanOneReadBlock) {
    // 2500 + 70000 + 12345 = 84845. The trailer counts in size and digest but not in the segment
    // total.
    const std::string image = Record(1, 2500) + Record(2, 70000) + Record(3, 12345) + "trailer";
    const ImageFacts facts = FactsOf(image);
    EXPECT_TRUE(facts.read);
    EXPECT_EQ(facts.size, static_cast<int64_t>(image.size()));
    EXPECT_EQ(facts.sha256, Digest(image, image.size()));
    ASSERT_TRUE(facts.segmentsKnown);
    EXPECT_EQ(facts.segmentSizes[0], 2500);
    EXPECT_EQ(facts.segmentSizes[1], 70000);
    EXPECT_EQ(facts.segmentSizes[2], 12345);
    EXPECT_EQ(facts.TotalBytes(), 84845);
}

TEST_F(ImageFactsTest, ALayoutTheRunWouldRefuseLeavesTheSegmentsUnknownButTheDigest) {
    // None of these holds records 1, 2 and 3 whole and in order; the digest is still computed,
    // while TotalBytes is 0 when the segments are unknown.
    const std::string cases[] = {
        Record(1, 10) + Record(3, 10) + Record(2, 10),                // out of order
        Record(1, 10) + Record(2, 10) + Record(3, 10).substr(0, 15),  // ends inside segment 3
        Record(1, 10) + Record(2, 10) + LittleEndian(3),              // ends inside a header
        Record(1, 0) + Record(2, 0),                                  // two segments only
        std::string(),
    };
    for (const std::string& image : cases) {
        const ImageFacts facts = FactsOf(image);
        EXPECT_TRUE(facts.read);
        EXPECT_FALSE(facts.segmentsKnown) << image.size();
        EXPECT_EQ(facts.TotalBytes(), 0);
        EXPECT_EQ(facts.sha256, Digest(image, 1));
    }
    // Three headers of size 0 are enough for the segments to be known.
    EXPECT_TRUE(FactsOf(Record(1, 0) + Record(2, 0) + Record(3, 0)).segmentsKnown);
}

TEST_F(ImageFactsTest, AFileThatDoesNotOpenIsNotRead) {
    const ImageFacts facts = ReadImageFacts(path_ + "-missing");
    EXPECT_FALSE(facts.read);
    EXPECT_TRUE(facts.sha256.empty());
    EXPECT_FALSE(facts.segmentsKnown);
}

// Records are read where the run's folder is not known.
TEST(AbsolutePath, ARelativePathIsMadeWholeAgainstTheCurrentFolderAndAWholeOneStays) {
    // Relative paths, with or without a folder part, are expected to match
    // std::filesystem::absolute; an empty path stays empty.
    for (const std::string path : {"image_repair.bin", "images/image_repair.bin"}) {
        EXPECT_EQ(AbsolutePath(path), fs::absolute(path).string());
    }
    const std::string whole = fs::absolute("image_repair.bin").string();
    EXPECT_EQ(AbsolutePath(whole), whole);
    EXPECT_EQ(AbsolutePath(""), "");
}

}  // namespace
