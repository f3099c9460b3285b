// Terminfo's el for clearing, cuu1 for a line up, setaf and sgr0 for colours where the
// terminal has eight or more; TIOCGWINSZ for the width, SIGWINCH for size changes. The
// handler restarts interrupted calls: the key prompt's read from standard input goes on.
#include "console/terminal.h"

#include <curses.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

// A signal handler can reach nothing else: the one count of the process's terminal, lock
// free so that the handler may touch it and any thread read it.
std::atomic<unsigned> resizeCount{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "a signal handler needs it");

void CountResize(int) {
    const int savedErrno = errno;
    resizeCount.fetch_add(1, std::memory_order_relaxed);
    errno = savedErrno;
}

void FollowResizes() {
    struct sigaction action = {};
    action.sa_handler = CountResize;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGWINCH, &action, nullptr);
}

std::string Capability(const char* name) {
    char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) {
        return std::string();
    }
    return value;
}

}  // namespace

TerminalControls QueryTerminal(std::FILE* stream) {
    TerminalControls controls;
    int error = 0;
    if (setupterm(nullptr, fileno(stream), &error) == OK) {
        controls.clearToEnd = Capability("el");
        controls.lineUp = Capability("cuu1");
        const std::string foreground = Capability("setaf");
        const std::string normal = Capability("sgr0");
        if (tigetnum(const_cast<char*>("colors")) >= 8 && !foreground.empty() && !normal.empty()) {
            controls.green = tiparm(foreground.c_str(), COLOR_GREEN);
            controls.red = tiparm(foreground.c_str(), COLOR_RED);
            controls.yellow = tiparm(foreground.c_str(), COLOR_YELLOW);
            controls.normal = normal;
        }
        del_curterm(cur_term);
    }
    FollowResizes();
    return controls;
}

int TerminalColumns(std::FILE* stream) {
    struct winsize size = {};
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) != 0) {
        return 0;
    }
    return size.ws_col;
}

unsigned TerminalResizeCount() {
    return resizeCount.load(std::memory_order_relaxed);
}
