// Serial ports on Linux. A port is held with flock, which other serial programs honour too,
// and with the terminal's exclusive mode against programs that do not run as root; a port
// that another program holds either way does not open. The read time-outs of the Windows
// driver are measured here with poll on the monotonic clock.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>

#include "serial/port_names.h"
#include "serial/port_probe.h"
#include "serial/port_side_state.h"
#include "serial/serial_port.h"

namespace {

constexpr int64_t kNsPerMs = 1000000;
constexpr int64_t kByteGapNs = 5 * kNsPerMs;
constexpr int64_t kPerByteNs = 2 * kNsPerMs;
constexpr int64_t kConstantNs = 100 * kNsPerMs;

int ToFd(PortHandle port) {
    return static_cast<int>(port);
}

int64_t NowNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Rounded up, so that a wait never ends before its deadline.
int PollTimeoutMs(int64_t remaining_ns) {
    const int64_t ms = (remaining_ns + kNsPerMs - 1) / kNsPerMs;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

// Non-blocking, so that neither a missing carrier nor a busy driver holds the caller; not
// the caller's controlling terminal; not inherited by child processes.
int OpenDevice(const char* name) {
    return open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// Another program holds the device when it has an flock on it, or when it has put the
// terminal into exclusive mode, which does not keep root out and is therefore read here.
// A free device's flock stays with fd until fd is closed.
bool HeldElsewhere(int fd) {
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return true;
    }
    int exclusive = 0;
    return isatty(fd) && ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

// Every byte passes unchanged both ways: no echo, no line editing, no signals, no CR/LF
// translation, no XON/XOFF, no parity marking.
void MakeRaw(termios& settings) {
    cfmakeraw(&settings);
    settings.c_iflag &= ~(IXOFF | IXANY | INPCK | IGNPAR);
}

// A Windows COM handle passes bytes untouched from the moment it is open; a terminal starts
// in line mode, which would echo the board's early bytes back to it and edit them before the
// first read. So the byte handling goes raw on open; the line itself is left for
// ConfigureComPort, and nothing is flushed.
bool TakeTerminal(int fd) {
    if (!isatty(fd)) {
        return true;
    }
    if (ioctl(fd, TIOCEXCL) != 0) {
        return false;
    }
    termios settings;
    if (tcgetattr(fd, &settings) == 0) {
        MakeRaw(settings);
        tcsetattr(fd, TCSANOW, &settings);
    }
    return true;
}

void ApplyLineSettings(int fd) {
    termios settings;
    if (tcgetattr(fd, &settings) != 0) {
        return;
    }
    MakeRaw(settings);
    cfsetispeed(&settings, B115200);
    cfsetospeed(&settings, B115200);
    settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    tcsetattr(fd, TCSANOW, &settings);
}

// ReadPort keeps the time-outs itself and needs every read of the device to give back at
// once what has arrived: the terminal's own read timer (VMIN, VTIME) is switched off. A
// device that is no terminal refuses this.
bool ApplyReadTimeouts(int fd) {
    termios settings;
    if (tcgetattr(fd, &settings) != 0) {
        return false;
    }
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &settings) == 0;
}

// Waits until fd can take more bytes; false when the wait itself fails.
bool AwaitWritable(int fd) {
    pollfd watch = {fd, POLLOUT, 0};
    return poll(&watch, 1, -1) >= 0 || errno == EINTR;
}

// The errors of a device that is no longer there: an adapter pulled out, the other end of a
// pseudo-terminal closed.
bool IsGoneError(int error) {
    return error == EIO || error == ENXIO || error == ENODEV;
}

// A hung-up terminal keeps reporting itself readable and gives no bytes.
bool HungUp(const pollfd& watch) {
    return (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

PortHandle OpenComPort(const char* name) {
    const int fd = OpenDevice(PortOpenName(name).c_str());
    if (fd < 0) {
        return kInvalidPortHandle;
    }
    if (HeldElsewhere(fd) || !TakeTerminal(fd)) {
        close(fd);
        return kInvalidPortHandle;
    }
    return fd;
}

bool ConfigureComPort(PortHandle port) {
    const int fd = ToFd(port);
    ApplyLineSettings(fd);
    return ApplyReadTimeouts(fd);
}

uint32_t ReadPort(PortHandle port, void* buffer, uint32_t count) {
    if (const uint32_t unread = TakeUnreadBytes(port, buffer, count)) {
        return unread;
    }
    if (PortDeviceGone(port)) {
        return 0;
    }
    const int fd = ToFd(port);
    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    const int64_t total_deadline = NowNs() + kPerByteNs * count + kConstantNs;
    int64_t deadline = total_deadline;
    uint32_t received = 0;
    while (received < count) {
        const int64_t now = NowNs();
        if (now >= deadline) {
            break;
        }
        pollfd watch = {fd, POLLIN, 0};
        const int ready = poll(&watch, 1, PollTimeoutMs(deadline - now));
        if (ready == 0 || (ready < 0 && errno == EINTR)) {
            continue;
        }
        if (ready < 0) {
            break;
        }
        const ssize_t got = read(fd, bytes + received, count - received);
        if (got > 0) {
            received += static_cast<uint32_t>(got);
            const int64_t gap_deadline = NowNs() + kByteGapNs;
            deadline = gap_deadline < total_deadline ? gap_deadline : total_deadline;
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            // Hung up or a device error: the read ends with what it has.
            if ((got == 0 && HungUp(watch)) || (got < 0 && IsGoneError(errno))) {
                MarkDeviceGone(port);
            }
            break;
        }
    }
    return received;
}

uint32_t WritePort(PortHandle port, const void* buffer, uint32_t count) {
    if (PortDeviceGone(port)) {
        return 0;
    }
    const int fd = ToFd(port);
    const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
    uint32_t written = 0;
    while (written < count) {
        const ssize_t sent = write(fd, bytes + written, count - written);
        if (sent > 0) {
            written += static_cast<uint32_t>(sent);
        } else if (sent < 0 && errno == EAGAIN) {
            if (!AwaitWritable(fd)) {
                break;
            }
        } else if (sent == 0 || errno != EINTR) {
            if (sent < 0 && IsGoneError(errno)) {
                MarkDeviceGone(port);
                return written;
            }
            break;
        }
    }
    // A write returns once its bytes are on the line, as the Windows driver's does.
    tcdrain(fd);
    return written;
}

void ClosePort(PortHandle port) {
    const int fd = ToFd(port);
    if (fd < 0) {
        return;
    }
    ForgetPort(port);
    ioctl(fd, TIOCNXCL);
    close(fd);
}

bool ProbeComPort(const char* name) {
    const int fd = OpenDevice(name);
    if (fd < 0) {
        return false;
    }
    const bool held = HeldElsewhere(fd);
    close(fd);
    return !held;
}
