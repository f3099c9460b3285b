// Limits on boardsim's waits: a point in time, or none at all.
#pragma once

#include <chrono>
#include <optional>

using SteadyClock = std::chrono::steady_clock;
using Deadline = std::optional<SteadyClock::time_point>;

// No deadline for 0 seconds.
inline Deadline DeadlineAfterSeconds(int seconds) {
    if (seconds == 0) {
        return std::nullopt;
    }
    return SteadyClock::now() + std::chrono::seconds(seconds);
}

inline bool DeadlinePassed(const Deadline& deadline) {
    return deadline && SteadyClock::now() >= *deadline;
}

// The time-out for poll(): -1 without a deadline, else the milliseconds left, rounded up.
inline int PollTimeoutMs(const Deadline& deadline) {
    if (!deadline) {
        return -1;
    }
    auto left = *deadline - SteadyClock::now();
    if (left <= SteadyClock::duration::zero()) {
        return 0;
    }
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}
