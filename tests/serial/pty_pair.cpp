/*
 * Wraps openpty for the port tests: the constructor opens both ends and keeps the slave's path,
 * and HangUp closes only the master. SendFromMaster and ReceiveAtMaster act on the master's
 * descriptor, so the code under test only ever sees the slave. A failed openpty leaves both
 * descriptors at -1, which ok() reports and the destructor skips.
 */
#include "tests/serial/pty_pair.h"

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <climits>

PtyPair::PtyPair() {
    // openpty writes the slave's name without being told the buffer size, so the buffer is sized
    // for the longest path.
    char path[PATH_MAX] = {};
    if (openpty(&master_, &slave_, path, nullptr, nullptr) != 0) {
        // Both ends are set back to -1 so that ok() is false and the destructor closes nothing;
        // slave_path_ stays empty.
        master_ = slave_ = -1;
        return;
    }
    slave_path_ = path;
}

PtyPair::~PtyPair() {
    if (master_ >= 0) {
        close(master_);
    }
    if (slave_ >= 0) {
        close(slave_);
    }
}

void PtyPair::HangUp() {
    if (master_ >= 0) {
        close(master_);
        // Set to -1 so that the destructor does not close the same descriptor again.
        master_ = -1;
    }
}

void PtyPair::SendFromMaster(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = write(master_, bytes.data() + sent, bytes.size() - sent);
        // A failed or zero-length write ends the send silently, so a test sees a short send only
        // through what arrives at the other end.
        if (n <= 0) {
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

std::string PtyPair::ReceiveAtMaster(size_t count, int timeout_ms) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string received;
    // Ends at count bytes, at the deadline, or when a read fails. For example, count 64 with 50 ms
    // gets the 9 echoed bytes "pending\r\n", then poll times out and those 9 are returned.
    while (received.size() < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd watch = {master_, POLLIN, 0};
        // The time left is worked out again on each pass, so the whole call waits no longer than
        // timeout_ms in total. A poll timeout (0) or error ends the loop.
        if (left.count() <= 0 || poll(&watch, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char chunk[512];
        const size_t wanted = count - received.size();
        // Asks for no more than is still wanted, capped at the chunk size, so the result never
        // exceeds count.
        const ssize_t n = read(master_, chunk, wanted < sizeof(chunk) ? wanted : sizeof(chunk));
        if (n <= 0) {
            break;
        }
        received.append(chunk, static_cast<size_t>(n));
    }
    return received;
}
