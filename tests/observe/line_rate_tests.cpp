// The line's rate and time left from the bytes a run reports as written, on a simulated
// line behind a buffer: writes return while the buffer has room, and the line drains it at
// its own pace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "observe/line_rate.h"

namespace {

using std::chrono::milliseconds;

constexpr int64_t kChunk = 100;

// A writer of 100-byte chunks in front of a buffer that a line drains at lineRate. Like a
// pseudo-terminal, a full buffer lets the writer go on only once it is half empty, so the
// reports come in bursts.
struct SimulatedLine {
    double lineRate;
    int64_t bufferBytes;
    int64_t written = 0;
    double carried = 0;
    bool blocked = false;

    // One millisecond; the reports the writer makes in it are handed to report.
    template <typename Report>
    void Step(int64_t total, Report report) {
        carried = std::min(static_cast<double>(written), carried + lineRate / 1000.0);
        const double queued = static_cast<double>(written) - carried;
        if (blocked && queued <= bufferBytes / 2.0) {
            blocked = false;
        }
        while (!blocked && written < total) {
            if (static_cast<double>(written + kChunk) - carried > bufferBytes) {
                blocked = true;
                break;
            }
            written += kChunk;
            report(written);
        }
    }
};

TEST(LineRate, ABufferFillingIsNotShownAsSpeedAndTimeLeftFollowsTheLine) {
    const int64_t total = 300000;
    SimulatedLine line{kLineBytesPerSecond, 16384};
    LineRateMeter meter;
    const SteadyTime start;
    meter.Start(start);
    double worstOvershoot = 0;
    int checked = 0;
    for (int ms = 1; line.carried < total; ++ms) {
        const SteadyTime now = start + milliseconds(ms);
        line.Step(total, [&](int64_t written) { meter.Update(now, written); });
        if (ms % 50 != 0) {
            continue;
        }
        meter.Update(now, line.written);  // the display's tick
        EXPECT_LE(meter.RecentRate(), kLineBytesPerSecond);
        EXPECT_LE(static_cast<double>(meter.CarriedBytes()), line.carried + kChunk);
        worstOvershoot = std::max(worstOvershoot, line.written - line.carried);
        if (ms > 2000) {
            const double trueLeft = (total - line.carried) / kLineBytesPerSecond;
            EXPECT_NEAR(meter.SecondsLeft(total), trueLeft, 0.1 * trueLeft + 0.2) << ms;
            EXPECT_GT(meter.RecentRate(), 0.95 * kLineBytesPerSecond) << ms;
            ++checked;
        }
    }
    EXPECT_GT(worstOvershoot, 8000) << "the buffer ran ahead of the line";
    EXPECT_GT(checked, 400);
    EXPECT_NEAR(meter.AverageRate(), kLineBytesPerSecond, 0.02 * kLineBytesPerSecond);
}

TEST(LineRate, ASlowerLineShowsItsOwnRate) {
    const int64_t total = 60000;
    SimulatedLine line{6000, kChunk};
    LineRateMeter meter;
    const SteadyTime start;
    meter.Start(start);
    for (int ms = 1; line.carried < total; ++ms) {
        const SteadyTime now = start + milliseconds(ms);
        line.Step(total, [&](int64_t written) { meter.Update(now, written); });
        if (ms > 3000 && ms % 100 == 0) {
            EXPECT_NEAR(meter.RecentRate(), 6000, 300) << ms;
            const double trueLeft = (total - line.carried) / 6000;
            EXPECT_NEAR(meter.SecondsLeft(total), trueLeft, 0.05 * trueLeft + 0.1) << ms;
        }
    }
    EXPECT_NEAR(meter.AverageRate(), 6000, 300);
}

TEST(LineRate, WaitsForTheOperatorDoNotCountAndABurstAfterThemIsNotCarriedAtOnce) {
    LineRateMeter meter;
    const SteadyTime start;
    meter.Start(start);
    // First segment: 2500 bytes through an idle line, carried by the time the board answers.
    for (int chunk = 1; chunk <= 25; ++chunk) {
        meter.Update(start + milliseconds(1000 + chunk), chunk * kChunk);
    }
    meter.Update(start + milliseconds(1300), 2500);
    EXPECT_EQ(meter.CarriedBytes(), 2500);
    // A minute at the key prompt, then 16 KB into a buffer within a few milliseconds.
    const SteadyTime resumed = start + milliseconds(61300);
    meter.Update(resumed, 2500);
    meter.Update(resumed + milliseconds(3), 2500 + 16384);
    EXPECT_LE(meter.CarriedBytes(), 2500 + 100);
    meter.Update(resumed + milliseconds(503), 2500 + 16384);
    EXPECT_NEAR(static_cast<double>(meter.CarriedBytes()), 2500 + 0.5 * kLineBytesPerSecond, 150);
    EXPECT_NEAR(meter.AverageRate(), kLineBytesPerSecond, 0.02 * kLineBytesPerSecond)
        << "the minute at the prompt is no time of the line's";
    EXPECT_LE(meter.RecentRate(), kLineBytesPerSecond);
}

TEST(LineRate, BeforeAnyByteTheTimeLeftAssumesTheLinesOwnRate) {
    LineRateMeter meter;
    const SteadyTime start;
    meter.Start(start);
    EXPECT_EQ(meter.RecentRate(), 0);
    EXPECT_NEAR(meter.SecondsLeft(115200), 10.0, 1e-9);
}

}  // namespace
