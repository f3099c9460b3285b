// Repair image files built byte by byte, for the image tests and the fuzzer's seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void PutLittleEndian32(Bytes& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

inline void PutHeader(Bytes& out, uint32_t number, uint32_t size) {
    PutLittleEndian32(out, number);
    PutLittleEndian32(out, size);
}

// size bytes that differ from those of other segments (seed) and along the segment.
inline Bytes SegmentBytes(size_t size, uint8_t seed) {
    Bytes bytes;
    for (size_t i = 0; i < size; ++i) {
        bytes.push_back(static_cast<uint8_t>(seed + i * 7));
    }
    return bytes;
}

// A record whose size field matches its bytes.
inline void PutRecord(Bytes& out, uint32_t number, const Bytes& segment) {
    PutHeader(out, number, static_cast<uint32_t>(segment.size()));
    out.insert(out.end(), segment.begin(), segment.end());
}

// The three segments of the samples below: 5, 300 and 7 bytes.
inline Bytes SampleSegment(int number) {
    static const size_t sizes[] = {5, 300, 7};
    return SegmentBytes(sizes[number - 1], static_cast<uint8_t>(0x10 * number));
}

// Records numbered as given, holding the sample segments of the same position.
inline Bytes SampleImage(std::vector<uint32_t> numbers = {1, 2, 3}) {
    Bytes image;
    for (size_t i = 0; i < numbers.size(); ++i) {
        PutRecord(image, numbers[i], SampleSegment(static_cast<int>(i) + 1));
    }
    return image;
}
