// Writes the fuzzer's seed corpus: the image files of the image tests, one file each, into
// the folder given as the only argument.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/image/image_samples.h"

namespace {

// Takes the bytes by value and keeps only the first size of them, so sample below stays whole for
// the next seed.
Bytes Cut(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

std::vector<std::pair<const char*, Bytes>> Seeds() {
    Bytes trailing = SampleImage();
    PutRecord(trailing, 4, SegmentBytes(9, 0x40));

    Bytes emptySegments;
    for (uint32_t number = 1; number <= 3; ++number) {
        PutRecord(emptySegments, number, Bytes());
    }

    Bytes sizeBeyondEnd;
    PutRecord(sizeBeyondEnd, 1, SampleSegment(1));
    // A second header whose length, 0xFFFFFFFF, runs far past the end of the file, with no bytes
    // behind it.
    PutHeader(sizeBeyondEnd, 2, 0xFFFFFFFF);

    Bytes mostSignificantFirst = SampleImage();
    // Swapping bytes 0 and 3 stores the first word's low byte last, as a file written most
    // significant byte first would hold it.
    std::swap(mostSignificantFirst[0], mostSignificantFirst[3]);

    const Bytes sample = SampleImage();
    return {{"valid", sample},
            {"trailing", trailing},
            {"empty-segments", emptySegments},
            {"order-1-3-2", SampleImage({1, 3, 2})},
            {"most-significant-first", mostSignificantFirst},
            {"size-beyond-end", sizeBeyondEnd},
            {"short-header", Cut(sample, 7)},
            {"short-segment", Cut(sample, sample.size() - 1)}};
}

}  // namespace

// Exits with 2 on a wrong argument count and with 1 at the first file that cannot be written,
// leaving earlier seeds in place; the folder must already exist, since fopen does not create it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: image_seeds FOLDER\n");
        return 2;
    }
    for (const auto& seed : Seeds()) {
        const std::string path = std::string(argv[1]) + "/" + seed.first;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr ||
            std::fwrite(seed.second.data(), 1, seed.second.size(), file) != seed.second.size() ||
            std::fclose(file) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
