// A pseudo-terminal pair for the port tests: the slave end is the port under test, opened
// by its path; the master end plays the board.
#pragma once

#include <string>

class PtyPair {
public:
    // The slave starts in the terminal's default line mode, as a serial device would.
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0; }
    int master() const { return master_; }
    // Kept open all along, like another program that has the terminal open.
    int slave() const { return slave_; }
    const std::string& slave_path() const { return slave_path_; }

    void SendFromMaster(const std::string& bytes);
    // Closes the master end, as a board's adapter that is pulled out: the slave's device is
    // gone for whoever still has it open.
    void HangUp();
    // What has reached the master within timeout_ms, up to count bytes.
    std::string ReceiveAtMaster(size_t count, int timeout_ms);

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slave_path_;
};
