/*
 * Models the line as a queue draining at lineRate_: reported bytes join pending_, and each Update
 * moves at most rate times elapsed of them to carried_, adding the time spent to busySeconds_.
 * Start must come first; recent_ holds carried and busy samples over about three seconds for
 * RecentRate, while AverageRate and SecondsLeft use the totals.
 */
#include "observe/line_rate.h"

#include <algorithm>

namespace {

// Reports closer together than this come from a run that is sending: bytes reported after a
// longer pause were written at its end, not spread over it.
constexpr double kSendingGap = 0.5;
constexpr double kRecentSpan = 3.0;
constexpr double kShortestRecentBusy = 0.5;

double Seconds(SteadyTime from, SteadyTime to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

void LineRateMeter::Start(SteadyTime time) {
    last_ = time;
    written_ = 0;
    pending_ = 0;
    carried_ = 0;
    busySeconds_ = 0;
    recent_.clear();
    recent_.push_back(Sample{time, 0, 0});
}

void LineRateMeter::Update(SteadyTime time, int64_t bytesWritten) {
    const double elapsed = std::max(0.0, Seconds(last_, time));
    const double arrived = static_cast<double>(std::max<int64_t>(0, bytesWritten - written_));
    const double capacity = lineRate_ * elapsed;
    // Within 0.5 s the whole gap counts as busy: 4000 bytes after 0.25 s carry 2880 and leave 1120
    // pending. After a longer gap only what was pending drains, busy for taken/rate, and the new
    // bytes wait.
    const bool sending = arrived > 0 && elapsed <= kSendingGap;
    double taken;
    if (sending) {
        taken = std::min(pending_ + arrived, capacity);
        pending_ += arrived - taken;
        busySeconds_ += elapsed;
    } else {
        taken = std::min(pending_, capacity);
        pending_ += arrived - taken;
        busySeconds_ += taken / lineRate_;
    }
    carried_ += taken;
    written_ = std::max(written_, bytesWritten);
    last_ = time;

    recent_.push_back(Sample{time, carried_, busySeconds_});
    // Drops samples older than three seconds but always keeps one.
    while (recent_.size() > 1 && Seconds(recent_.front().time, time) > kRecentSpan) {
        recent_.pop_front();
    }
}

double LineRateMeter::RecentRate() const {
    if (!recent_.empty()) {
        const Sample& first = recent_.front();
        const Sample& latest = recent_.back();
        const double busy = latest.busySeconds - first.busySeconds;
        // Needs half a second of busy time in the window, else falls back to the average; capped
        // at the line's rate.
        if (busy >= kShortestRecentBusy) {
            return std::min(lineRate_, (latest.carried - first.carried) / busy);
        }
    }
    return AverageRate();
}

double LineRateMeter::AverageRate() const {
    return busySeconds_ > 0 ? std::min(lineRate_, carried_ / busySeconds_) : 0.0;
}

double LineRateMeter::SecondsLeft(int64_t total) const {
    const double left = std::max(0.0, static_cast<double>(total) - carried_);
    // Before any rate is known the line's own rate is used: 23040 bytes left gives 2 seconds.
    const double rate = AverageRate() > 0 ? AverageRate() : lineRate_;
    return left / rate;
}
