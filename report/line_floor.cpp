#include "report/line_floor.h"

#include "observe/line_rate.h"
#include "records/prompt_counter.h"

namespace {

// What the tool sends besides the segments: 'A', 'U' '3', the load address and size of
// segment 1 (4 + 4 bytes), 'p' and those of segment 2, "Fill" and those of segment 3.
constexpr int64_t kCommandBytes = 1 + 2 + 8 + 1 + 8 + 4 + 8;
// The pause between the board's last prompt and the run's end.
constexpr double kFixedPauseSeconds = 0.1;

}  // namespace

double LineFloorSeconds(int64_t segmentBytes) {
    if (segmentBytes < 0) {
        return -1;
    }
    // The board's prompts cross the line too, each before the tool's answer.
    const int64_t lineBytes = segmentBytes + kCommandBytes + kExchangePrompts;
    return static_cast<double>(lineBytes) / kLineBytesPerSecond + kFixedPauseSeconds;
}
