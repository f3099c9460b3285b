// What a complete boot exchange looks like: the board's prompts, numbers as they go on the
// wire, the transcript the host keeps.
#pragma once

#include <cstdint>
#include <string>

inline constexpr char kBoardPrompts[] = "55RXottZO";

inline std::string LittleEndian(uint32_t value) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) {
        bytes += static_cast<char>((value >> shift) & 0xFF);
    }
    return bytes;
}

// The transcript of a complete exchange with segments of these sizes.
inline std::string FullTranscript(int32_t s1, int32_t s2, int32_t s3) {
    auto size = [](int32_t value) { return "Sending size = " + std::to_string(value) + "\r\n"; };
    return "Found '5'\r\nSending 'A'\r\nFound '5'\r\nSending 'U3'\r\nFound 'R'\r\n"
           "Sending start adress = 0\r\n" +
           size(s1) +
           "Sending First Loader\r\nFound 'X'\r\nSending 'p'\r\n"
           "Sending start adress = 80000004\r\n" +
           size(s2) +
           "Found 'o'\r\nFound 't'\r\nFound 't'\r\nSending 'FILL'\r\n"
           "Sending start adress = 80000004\r\n" +
           size(s3) + "Found 'Z'\r\nFound 'O'\r\n";
}
