/*
 * Reads an image once in 64 KiB blocks, feeding each block to a SHA-256 hash and to a parser
 * expecting segments 1, 2 and 3 in order, each an 8-byte little-endian header (number, size)
 * followed by that many bytes. Sizes are written into the facts as headers arrive and are kept
 * only when all three segments end whole and the file is at most INT32_MAX bytes; otherwise they
 * are zeroed. A read error leaves read false and size 0.
 */
#include "observe/image_facts.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>

#include "observe/absolute_path.h"
#include "observe/sha256.h"

namespace {

constexpr size_t kHeaderBytes = 8;
constexpr int64_t kLargestSegment = INT32_MAX;

uint32_t LittleEndian32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Follows the record layout through the file as it streams past: each header, then as many
// bytes as it announces.
class LayoutReader {
public:
    explicit LayoutReader(ImageFacts& facts) : facts_(facts) {}

    void Take(const uint8_t* bytes, size_t count) {
        size_t position = 0;
        // Once segment 3's content is consumed the rest of the data is ignored, so trailing bytes
        // do not spoil the layout; a bad header stops parsing for good.
        while (position < count && !broken_ && (next_ <= kSegmentCount || contentLeft_ > 0)) {
            if (contentLeft_ > 0) {
                // Takes the smaller of what the segment still needs and what the block still
                // holds, so a segment can span many blocks.
                const size_t take = contentLeft_ < static_cast<int64_t>(count - position)
                                        ? static_cast<size_t>(contentLeft_)
                                        : count - position;
                contentLeft_ -= static_cast<int64_t>(take);
                position += take;
                continue;
            }
            // Header bytes can also be split across blocks; headerFill_ keeps the count between
            // calls.
            header_[headerFill_++] = bytes[position++];
            if (headerFill_ == kHeaderBytes) {
                TakeHeader();
            }
        }
    }

    // Whether the three segments were whole when the file ended.
    bool Complete() const { return !broken_ && next_ > kSegmentCount && contentLeft_ == 0; }

private:
    void TakeHeader() {
        headerFill_ = 0;
        const int32_t number = static_cast<int32_t>(LittleEndian32(header_));
        // Read as unsigned 32 bits into 64, so a size is never negative.
        const int64_t size = LittleEndian32(header_ + 4);
        // The number must equal the one expected next, 1 then 2 then 3; any other, or a size above
        // INT32_MAX, marks the file broken.
        if (number != next_ || size > kLargestSegment) {
            broken_ = true;
            return;
        }
        facts_.segmentSizes[next_ - 1] = size;
        contentLeft_ = size;
        ++next_;
    }

    ImageFacts& facts_;
    uint8_t header_[kHeaderBytes] = {};
    size_t headerFill_ = 0;
    int next_ = 1;
    int64_t contentLeft_ = 0;
    bool broken_ = false;
};

}  // namespace

int64_t ImageFacts::TotalBytes() const {
    if (!segmentsKnown) {
        return 0;
    }
    int64_t total = 0;
    for (int64_t size : segmentSizes) {
        total += size;
    }
    return total;
}

ImageFacts ReadImageFacts(const std::string& path) {
    ImageFacts facts;
    facts.path = AbsolutePath(path);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) {
        return facts;
    }
    Sha256 hash;
    LayoutReader layout(facts);
    uint8_t block[64 * 1024];
    size_t count;
    while ((count = std::fread(block, 1, sizeof(block), file.get())) > 0) {
        hash.Update(block, count);
        layout.Take(block, count);
        facts.size += static_cast<int64_t>(count);
    }
    if (std::ferror(file.get())) {
        facts.size = 0;
        return facts;
    }
    facts.read = true;
    facts.sha256 = hash.HexDigest();
    facts.segmentsKnown = layout.Complete() && facts.size <= kLargestSegment;
    if (!facts.segmentsKnown) {
        std::fill(std::begin(facts.segmentSizes), std::end(facts.segmentSizes), 0);
    }
    return facts;
}
