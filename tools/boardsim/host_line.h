// The board's end of the serial line to the host: the pseudo-terminal's master, optionally
// held to the pace of a 115200 8N1 line in both directions, with byte counts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/boardsim/board_pty.h"

// 115200 bit/s with a start bit, 8 data bits and a stop bit per byte.
constexpr uint64_t kLineBytesPerSecond = 11520;

class HostLine {
public:
    HostLine(BoardPty& pty, bool paced) : pty_(pty), paced_(paced) {}

    // Paced, each byte reaches the host one byte time after the one before.
    PtyStatus Send(const uint8_t* bytes, size_t count);
    // Reads exactly count bytes unless the deadline passes or the host hangs up first; `got`
    // tells how many came. Paced, a byte counts as received only when a real line would have
    // brought it, and the reads hold the host's writes back to that rate once the
    // pseudo-terminal's buffer is full.
    PtyStatus Receive(uint8_t* buffer, size_t count, const Deadline& deadline, size_t& got);
    // Reads whatever the host sends next, up to max bytes; kHangup when it closes the port.
    PtyStatus ReceiveAny(uint8_t* buffer, size_t max, const Deadline& deadline, size_t& got);
    bool InputPending() { return pty_.InputPending(); }
    void HangUp() { pty_.HangUp(); }

    uint64_t BytesSent() const { return bytes_sent_; }
    uint64_t BytesReceived() const { return bytes_received_; }

private:
    // Moves the direction's line clock on by count byte times and sleeps until then.
    static void WaitForLine(SteadyClock::time_point& line_free, size_t count);

    BoardPty& pty_;
    bool paced_;
    SteadyClock::time_point send_line_free_{};
    SteadyClock::time_point receive_line_free_{};
    uint64_t bytes_sent_ = 0;
    uint64_t bytes_received_ = 0;
};
