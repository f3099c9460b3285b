// The pseudo-terminal whose slave the host opens as its serial port: the master end, raw
// line settings, telling when the host opens and closes the slave (a close is seen even when
// the host opens the port again at once, as a repair station does), and the optional link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/boardsim/deadline.h"

enum class PtyStatus {
    kOk,
    kTimeout,
    kHangup,   // the host has closed the slave
    kFailure,  // the system refused an operation
};

class BoardPty {
public:
    BoardPty() = default;
    BoardPty(const BoardPty&) = delete;
    BoardPty& operator=(const BoardPty&) = delete;
    ~BoardPty();  // hangs up and removes the link

    bool Open(std::string& error);
    // Makes `path` a symbolic link to the slave, replacing an old link but nothing else.
    // The link is also removed when SIGINT, SIGTERM or SIGHUP ends the program.
    bool MakeLink(const std::string& path, std::string& error);
    const std::string& SlavePath() const { return slave_path_; }

    // kOk once the host has opened the slave and kept it open for settle_ms; kHangup when it
    // closed it again sooner (a port scan's probe); kTimeout at the deadline.
    PtyStatus WaitForHostOpen(const Deadline& deadline, int settle_ms);

    // Reads 1 to max bytes, waiting for the first one until the deadline. Bytes that the
    // host wrote before it closed the slave still come before kHangup.
    PtyStatus ReadSome(uint8_t* buffer, size_t max, const Deadline& deadline, size_t& got);
    PtyStatus WriteAll(const uint8_t* bytes, size_t count);
    // Bytes from the host are waiting to be read.
    bool InputPending();
    // Closes the master: the host's reads and writes fail from now on.
    void HangUp();
    // The master has been closed: the slave is gone for good.
    bool HungUp() const { return master_ < 0; }

private:
    bool HostHoldsSlave();
    // True when the host has closed the slave since the last call.
    bool HostClosedSlave();
    void RemoveLink();

    int master_ = -1;
    int closes_ = -1;         // inotify watch of the slave's closes
    bool closeSeen_ = false;  // reported once the host's last bytes are read
    std::string slave_path_;
    std::string link_path_;
};
