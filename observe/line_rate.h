// What the serial line has carried, estimated from the bytes the run reports as written.
// A write returns as soon as a driver's or pseudo-terminal's buffer has taken the bytes, so
// the line is taken to drain what was written at most at its own rate (115200 8N1 carries
// 11,520 bytes a second): the rate and the time left describe the line, never a buffer
// filling up.
#pragma once

#include <cstdint>
#include <deque>

#include "observe/run_observer.h"

constexpr double kLineBytesPerSecond = 11520.0;

class LineRateMeter {
public:
    explicit LineRateMeter(double lineBytesPerSecond = kLineBytesPerSecond)
        : lineRate_(lineBytesPerSecond) {}

    void Start(SteadyTime time);
    // The bytes written so far, as the run reports them.
    void Update(SteadyTime time, int64_t bytesWritten);

    // Bytes taken to have crossed the line.
    int64_t CarriedBytes() const { return static_cast<int64_t>(carried_); }
    // Over the line's busy time in the last few seconds; the average until there is enough
    // of it; 0 before any byte has crossed.
    double RecentRate() const;
    // Over the time the line was busy, so that waits for the board and the operator do not
    // count.
    double AverageRate() const;
    // What is left of total at the rate the line achieves (its own rate until one is known).
    double SecondsLeft(int64_t total) const;

private:
    struct Sample {
        SteadyTime time;
        double carried;
        double busySeconds;
    };

    const double lineRate_;
    SteadyTime last_;
    int64_t written_ = 0;
    double pending_ = 0;  // written, not yet carried
    double carried_ = 0;
    double busySeconds_ = 0;
    std::deque<Sample> recent_;
};
