// The board's side of a repair run as the exchange fuzzer's input tells it: the image's
// segment sizes, then what the board sends, where it falls silent and where it stops.
//
// Byte 0 chooses the sizes: bits 0-1, 2-3 and 4-5 pick segment 1, 2 and 3 from
// kFuzzSegmentSizes; bit 6 makes the run outwait the worker's end before it cleans up; bit 7
// makes the port's device go away where the stream ends (a pulled adapter).
// The rest is the stream, in bursts (bytes that arrive together):
//   any byte but 0xFF     the board sends it
//   0xFF 0xFF             the board sends 0xFF
//   0xFF 0x00             a gap: the burst ends, though no read finds silence
//   0xFF n, n 0x01..0x7F  the burst ends and n reads find silence
//   0xFF n, n 0x80..0xFE  the burst goes on repeating itself for (n - 0x7F) * 1024 bytes
// After the last byte of the input, every read finds silence. A lone 0xFF at the end is
// ignored. Bytes and silences beyond what any run can read are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "flash/flash_state.h"

class ScriptedPort;

constexpr int32_t kFuzzSegmentSizes[] = {0, 37, 100, 250};

struct BoardInput {
    int32_t sizes[kSegmentCount] = {};
    bool outwaitWorker = false;
    bool deviceGoneAtEnd = false;
    // Bursts in order; an empty one is a read that finds silence.
    std::vector<std::string> steps;
};

BoardInput DecodeBoardInput(const uint8_t* data, size_t size);

// Scripts the port's reads with the input's steps, and the device's end.
void ScriptBoard(const BoardInput& input, ScriptedPort& port);

// The bytes of segment k (0, 1, 2) of the image: each segment and each offset has its own
// pattern, so that a chunk sent twice, late or from the wrong segment shows.
std::string FuzzSegmentBytes(int k, int32_t size);

// The image file of these segments, as the run loads it.
std::string FuzzImageFile(const BoardInput& input);
