// Operator keys on POSIX: the terminal without line editing and echo (signals stay on, so
// Ctrl-C still stops the station), read with poll so that the main loop never blocks.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "console/operator_keys.h"

struct OperatorKeys::Saved {
    termios settings;
};

OperatorKeys::OperatorKeys() {
    termios settings;
    if (isatty(STDIN_FILENO) == 0 || tcgetattr(STDIN_FILENO, &settings) != 0) {
        return;
    }
    saved_ = new Saved{settings};
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &settings);
}

OperatorKeys::~OperatorKeys() {
    if (saved_ != nullptr) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_->settings);
        delete saved_;
    }
}

std::string OperatorKeys::Take() {
    std::string keys;
    for (;;) {
        pollfd watch = {STDIN_FILENO, POLLIN, 0};
        if (poll(&watch, 1, 0) <= 0 || (watch.revents & POLLIN) == 0) {
            break;
        }
        char bytes[64];
        const ssize_t got = read(STDIN_FILENO, bytes, sizeof(bytes));
        if (got <= 0) {
            break;  // end of input: no more keys will come
        }
        for (ssize_t i = 0; i < got; ++i) {
            const char byte = bytes[i] == '\r' ? '\n' : bytes[i];
            if (saved_ != nullptr) {
                keys += byte;
            } else if (byte != '\n') {
                partialLine_ += byte;
            } else {
                keys += partialLine_.empty() ? '\n' : partialLine_[0];
                partialLine_.clear();
            }
        }
    }
    return keys;
}
