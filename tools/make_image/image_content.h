// The content of a test repair image: deterministic pseudo-random segments, and the image
// file of three records (an 8-byte header of number and size, then the bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The same seed, number and size give the same bytes on every machine.
std::vector<uint8_t> MakeSegmentContent(uint64_t seed, int number, uint32_t size);

// Records numbered 1, 2, 3 ... in the order given.
bool WriteRepairImage(const std::string& path, const std::vector<std::vector<uint8_t>>& segments,
                      std::string& error);
bool WriteBytesFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
