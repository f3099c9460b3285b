// The entries that the program's log list holds after the port scan and during and after a
// repair run, in the program's own words, and the comparison of a log read from the window
// against them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ImageSizes {
    int32_t segment[3] = {0, 0, 0};
};

// The board's prompts are numbered 1 to 9 in the order they come.
constexpr int kPromptCount = 9;
// The prompt after which the program asks the operator to release the keys.
constexpr int kKeyPromptAfter = 4;

// The whole exchange's transcript, one entry per line, without line ends.
std::vector<std::wstring> TranscriptLines(const ImageSizes& sizes);
// How many of those lines stand in the transcript while the program awaits prompt `prompt`.
size_t TranscriptLinesBeforePrompt(int prompt);
// ... and once its "Found" line has been written.
size_t TranscriptLinesThroughPrompt(int prompt);

// A run's log: the preparation lines for `port` and the image's six lines; then the first
// `copied` lines of `transcript` as copied during the run, for some `copied` from
// `min_copied` to `max_copied`; then `tail`. On a mismatch `why` says where.
struct RunLogShape {
    std::wstring port;
    ImageSizes sizes;
    std::vector<std::wstring> transcript;
    size_t min_copied = 0;
    size_t max_copied = 0;
    std::vector<std::wstring> tail;
};
bool MatchRunLog(const std::vector<std::wstring>& log, const RunLogShape& shape, std::wstring* why);

// The scan's log after start: one "'name'" entry per port found in the order of the port
// numbers, then the count; the same names as in the port list.
bool MatchScanLog(const std::vector<std::wstring>& log, const std::vector<std::wstring>& ports,
                  std::wstring* why);

std::wstring JoinEntries(const std::vector<std::wstring>& entries);
