#include "tools/boardsim/host_line.h"

#include <algorithm>
#include <thread>

namespace {

// Paced reads take at most one of the host's chunks at a time, so that the line clock
// advances smoothly.
constexpr size_t kPacedReadPiece = 100;

// A line that carries one byte after another keeps its own clock, however late this process
// wakes up to take the bytes: lateness below this is caught up, not added to the line's
// time. A line idle for longer starts its clock afresh.
constexpr auto kLineClockSlack = std::chrono::milliseconds(5);

}  // namespace

void HostLine::WaitForLine(SteadyClock::time_point& line_free, size_t count) {
    auto duration = std::chrono::nanoseconds(count * 1000000000ull / kLineBytesPerSecond);
    line_free = std::max(line_free, SteadyClock::now() - kLineClockSlack) + duration;
    std::this_thread::sleep_until(line_free);
}

PtyStatus HostLine::Send(const uint8_t* bytes, size_t count) {
    if (!paced_) {
        PtyStatus status = pty_.WriteAll(bytes, count);
        if (status == PtyStatus::kOk) {
            bytes_sent_ += count;
        }
        return status;
    }
    for (size_t i = 0; i < count; ++i) {
        WaitForLine(send_line_free_, 1);
        PtyStatus status = pty_.WriteAll(bytes + i, 1);
        if (status != PtyStatus::kOk) {
            return status;
        }
        ++bytes_sent_;
    }
    return PtyStatus::kOk;
}

PtyStatus HostLine::Receive(uint8_t* buffer, size_t count, const Deadline& deadline, size_t& got) {
    got = 0;
    while (got < count) {
        size_t piece = paced_ ? std::min(count - got, kPacedReadPiece) : count - got;
        size_t read = 0;
        PtyStatus status = ReceiveAny(buffer + got, piece, deadline, read);
        got += read;
        if (status != PtyStatus::kOk) {
            return status;
        }
    }
    return PtyStatus::kOk;
}

PtyStatus HostLine::ReceiveAny(uint8_t* buffer, size_t max, const Deadline& deadline, size_t& got) {
    PtyStatus status = pty_.ReadSome(buffer, max, deadline, got);
    if (status == PtyStatus::kOk) {
        bytes_received_ += got;
        if (paced_) {
            WaitForLine(receive_line_free_, got);
        }
    }
    return status;
}
