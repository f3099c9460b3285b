/*
 * Generates deterministic segment bytes and the image file around them. MakeSegmentContent seeds a
 * 64-bit generator from the seed and the segment number, and splits each word into eight bytes.
 * WriteRepairImage puts a little-endian number-and-size header in front of each segment. Both the
 * image and the separate segment files go through WriteBytesFile's single write.
 */
#include "tools/make_image/image_content.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// SplitMix64: small, and fixed here, so the content does not depend on a library's generator.
uint64_t NextRandom(uint64_t& state) {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t mixed = state;
    mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ull;
    mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBull;
    return mixed ^ (mixed >> 31);
}

// Lowest byte first: for example, 12345 (0x3039) appends 39 30 00 00.
void AppendLittleEndian(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
}

}  // namespace

std::vector<uint8_t> MakeSegmentContent(uint64_t seed, int number, uint32_t size) {
    // Mixing in the segment number gives each segment of one seed its own stream, and the same
    // seed and number always restart that stream.
    uint64_t state = seed * 0x100000001B3ull + static_cast<uint64_t>(number);
    std::vector<uint8_t> bytes;
    bytes.reserve(size);
    uint64_t word = 0;
    for (uint32_t i = 0; i < size; ++i) {
        if (i % 8 == 0) {
            word = NextRandom(state);
        }
        // Byte i takes the word's bits from 8*(i%8) up, lowest byte first, so a shorter segment is
        // a prefix of a longer one with the same seed and number.
        bytes.push_back(static_cast<uint8_t>(word >> (8 * (i % 8))));
    }
    return bytes;
}

bool WriteRepairImage(const std::string& path, const std::vector<std::vector<uint8_t>>& segments,
                      std::string& error) {
    std::vector<uint8_t> image;
    for (size_t i = 0; i < segments.size(); ++i) {
        AppendLittleEndian(image, static_cast<uint32_t>(i + 1));
        AppendLittleEndian(image, static_cast<uint32_t>(segments[i].size()));
        image.insert(image.end(), segments[i].begin(), segments[i].end());
    }
    return WriteBytesFile(path, image, error);
}

bool WriteBytesFile(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // An empty vector skips fwrite and still leaves an empty file; fclose runs even after a failed
    // write, so the file is not left open.
    bool written = bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, file) == 1;
    bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
