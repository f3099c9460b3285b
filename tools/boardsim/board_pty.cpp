#include "tools/boardsim/board_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// How often the master is looked at while boardsim waits for the host to open or close.
constexpr auto kOpenPollStep = std::chrono::milliseconds(2);

char g_link_for_signals[PATH_MAX];
char g_slave_for_signals[PATH_MAX];

// Only calls that are safe in a signal handler: the link is removed only while it still
// points at this board's line, as RemoveLink does. A board killed while the next one has
// already put its link in the same place must not take that one away.
extern "C" void RemoveLinkAndDie(int signal_number) {
    char target[PATH_MAX];
    const ssize_t length = readlink(g_link_for_signals, target, sizeof target);
    bool ours = length >= 0 && static_cast<size_t>(length) < sizeof target &&
                g_slave_for_signals[length] == '\0';
    for (ssize_t i = 0; ours && i < length; ++i) {
        ours = target[i] == g_slave_for_signals[i];
    }
    if (ours) {
        unlink(g_link_for_signals);
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void RemoveLinkOnSignals(const std::string& path, const std::string& slave) {
    std::snprintf(g_link_for_signals, sizeof g_link_for_signals, "%s", path.c_str());
    std::snprintf(g_slave_for_signals, sizeof g_slave_for_signals, "%s", slave.c_str());
    std::signal(SIGINT, RemoveLinkAndDie);
    std::signal(SIGTERM, RemoveLinkAndDie);
    std::signal(SIGHUP, RemoveLinkAndDie);
}

std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// The line settings live with the slave; the master's own side is raw from the kernel, and
// tcsetattr() on the master would reach the slave's settings anyway.
bool MakeSlaveRaw(int slave) {
    struct termios settings;
    if (tcgetattr(slave, &settings) != 0) {
        return false;
    }
    cfmakeraw(&settings);
    cfsetspeed(&settings, B115200);
    return tcsetattr(slave, TCSANOW, &settings) == 0;
}

}  // namespace

BoardPty::~BoardPty() {
    HangUp();
    RemoveLink();
    if (closes_ >= 0) {
        close(closes_);
    }
}

bool BoardPty::Open(std::string& error) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        fcntl(master_, F_SETFL, O_NONBLOCK) != 0) {
        error = SystemError("cannot open a pseudo-terminal");
        return false;
    }
    char name[PATH_MAX];
    if (ptsname_r(master_, name, sizeof name) != 0) {
        error = SystemError("cannot name the pseudo-terminal's slave");
        return false;
    }
    slave_path_ = name;
    // Opening and closing the slave once also makes the master report a hang-up until the
    // host opens it: a master whose slave was never opened reports none.
    int slave = open(name, O_RDWR | O_NOCTTY);
    if (slave < 0) {
        error = SystemError("cannot open " + slave_path_);
        return false;
    }
    bool raw = MakeSlaveRaw(slave);
    close(slave);
    if (!raw) {
        error = SystemError("cannot make the line of " + slave_path_ + " raw");
        return false;
    }
    // The master reports a hang-up only while no one holds the slave: a host that closes it
    // and opens it again at once would go unseen.
    closes_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (closes_ < 0 || inotify_add_watch(closes_, name, IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        error = SystemError("cannot watch " + slave_path_);
        return false;
    }
    return true;
}

bool BoardPty::MakeLink(const std::string& path, std::string& error) {
    struct stat status;
    if (lstat(path.c_str(), &status) == 0) {
        if (!S_ISLNK(status.st_mode)) {
            error = path + " exists and is not a symbolic link";
            return false;
        }
        unlink(path.c_str());
    }
    if (symlink(slave_path_.c_str(), path.c_str()) != 0) {
        error = SystemError("cannot make the link " + path);
        return false;
    }
    link_path_ = path;
    RemoveLinkOnSignals(path, slave_path_);
    return true;
}

// Leaves alone a link that something else has put in the place of ours meanwhile.
void BoardPty::RemoveLink() {
    if (link_path_.empty()) {
        return;
    }
    char target[PATH_MAX];
    ssize_t length = readlink(link_path_.c_str(), target, sizeof target - 1);
    if (length >= 0) {
        target[length] = '\0';
        if (slave_path_ == target) {
            unlink(link_path_.c_str());
        }
    }
    link_path_.clear();
}

// While no one holds the slave open the master reports a hang-up.
bool BoardPty::HostHoldsSlave() {
    struct pollfd master = {master_, POLLIN, 0};
    return poll(&master, 1, 0) >= 0 && (master.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

bool BoardPty::HostClosedSlave() {
    bool closed = false;
    alignas(struct inotify_event) char events[1024];
    ssize_t count;
    while ((count = read(closes_, events, sizeof events)) > 0) {
        closed = true;  // only closes are watched
    }
    return closed;
}

PtyStatus BoardPty::WaitForHostOpen(const Deadline& deadline, int settle_ms) {
    HostClosedSlave();  // closes before this open belong to earlier hosts
    closeSeen_ = false;
    while (!HostHoldsSlave()) {
        if (DeadlinePassed(deadline)) {
            return PtyStatus::kTimeout;
        }
        std::this_thread::sleep_for(kOpenPollStep);
    }
    auto settled = SteadyClock::now() + std::chrono::milliseconds(settle_ms);
    while (SteadyClock::now() < settled) {
        if (!HostHoldsSlave()) {
            return PtyStatus::kHangup;
        }
        std::this_thread::sleep_for(kOpenPollStep);
    }
    if (!HostHoldsSlave()) {
        return PtyStatus::kHangup;
    }
    HostClosedSlave();  // a port scan's probe before the host that now holds the port
    return PtyStatus::kOk;
}

PtyStatus BoardPty::ReadSome(uint8_t* buffer, size_t max, const Deadline& deadline, size_t& got) {
    got = 0;
    for (;;) {
        struct pollfd watched[2] = {{master_, POLLIN, 0}, {closes_, POLLIN, 0}};
        struct pollfd& master = watched[0];
        int ready = poll(watched, 2, PollTimeoutMs(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return PtyStatus::kFailure;
        }
        if (ready == 0) {
            return PtyStatus::kTimeout;
        }
        if ((master.revents & POLLNVAL) != 0) {
            return PtyStatus::kFailure;
        }
        if ((watched[1].revents & POLLIN) != 0 && HostClosedSlave()) {
            closeSeen_ = true;
        }
        if (closeSeen_) {
            // The host closed the port (and may hold it again already); what it wrote
            // before is still taken first.
            const ssize_t count = read(master_, buffer, max);
            if (count > 0) {
                got = static_cast<size_t>(count);
                return PtyStatus::kOk;
            }
            closeSeen_ = false;
            return PtyStatus::kHangup;
        }
        if ((master.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        // Even on a hang-up without POLLIN: the host's last bytes may still be on their way
        // into the master's buffer, and the read waits for them.
        ssize_t count = read(master_, buffer, max);
        if (count > 0) {
            got = static_cast<size_t>(count);
            return PtyStatus::kOk;
        }
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        // The slave is closed and everything the host wrote before has been read.
        closeSeen_ = false;
        return PtyStatus::kHangup;
    }
}

PtyStatus BoardPty::WriteAll(const uint8_t* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t written = write(master_, bytes + done, count - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno == EAGAIN) {
            // A host that does not read fills the slave's buffer; one that has gone never will.
            struct pollfd master = {master_, POLLOUT, 0};
            if (poll(&master, 1, -1) > 0 && (master.revents & POLLHUP) != 0) {
                return PtyStatus::kHangup;
            }
            continue;
        }
        if (written < 0) {
            return errno == EIO ? PtyStatus::kHangup : PtyStatus::kFailure;
        }
        done += static_cast<size_t>(written);
    }
    return PtyStatus::kOk;
}

bool BoardPty::InputPending() {
    struct pollfd master = {master_, POLLIN, 0};
    return poll(&master, 1, 0) > 0 && (master.revents & POLLIN) != 0;
}

void BoardPty::HangUp() {
    if (master_ >= 0) {
        close(master_);
        master_ = -1;
    }
}
