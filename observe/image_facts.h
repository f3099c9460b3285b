// What a record tells of the repair image: the file's size, the SHA-256 of all its bytes and
// the sizes of its three segments, learnt in one pass over the file before the run loads it.
#pragma once

#include <cstdint>
#include <string>

#include "flash/flash_state.h"

struct ImageFacts {
    std::string path;   // made absolute, in the platform's own text
    bool read = false;  // the file was read to its end
    int64_t size = 0;
    std::string sha256;  // empty when the file was not read
    // Known when the file holds segments 1, 2 and 3 in order, each whole, as the run
    // loads them.
    bool segmentsKnown = false;
    int64_t segmentSizes[kSegmentCount] = {};

    // The three segments together; 0 when they are not known.
    int64_t TotalBytes() const;
};

ImageFacts ReadImageFacts(const std::string& path);
