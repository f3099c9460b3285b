// The segments that the host sent, saved as DIR/segment1.bin to DIR/segment3.bin.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Creates the folder when it is missing.
bool PrepareSaveDir(const std::string& dir, std::string& error);
bool SaveSegment(const std::string& dir, int number, const std::vector<uint8_t>& bytes,
                 std::string& error);
