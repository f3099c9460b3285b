// Operator keys on Windows: key presses from the console's input buffer, or lines from a
// pipe when standard input is no console.
#include <windows.h>

#include "console/operator_keys.h"

// The input handle and its console mode as found, restored by the destructor.
struct OperatorKeys::Saved {
    HANDLE input;
    DWORD mode;
};

OperatorKeys::OperatorKeys() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // Input that is no console, such as a pipe, leaves saved_ null, so Take reads lines instead.
    if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) {
        return;
    }
    saved_ = new Saved{input, mode};
    // Only line input and echo are turned off; every other mode bit stays as it was.
    SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
}

OperatorKeys::~OperatorKeys() {
    if (saved_ != nullptr) {
        SetConsoleMode(saved_->input, saved_->mode);
        delete saved_;
    }
}

namespace {

std::string TakeConsoleKeys(HANDLE input) {
    std::string keys;
    DWORD waiting = 0;
    // Drains only the events already waiting, so Take never blocks.
    while (GetNumberOfConsoleInputEvents(input, &waiting) && waiting > 0) {
        INPUT_RECORD record;
        DWORD read = 0;
        if (!ReadConsoleInputA(input, &record, 1, &read) || read == 0) {
            break;
        }
        // Only key-downs count, so each press yields one key; releases and other events are
        // skipped, and keys without a character have AsciiChar zero.
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
            const char key = record.Event.KeyEvent.uChar.AsciiChar;
            if (key != '\0') {
                keys += key == '\r' ? '\n' : key;
            }
        }
    }
    return keys;
}

}  // namespace

std::string OperatorKeys::Take() {
    if (saved_ != nullptr) {
        return TakeConsoleKeys(saved_->input);
    }
    std::string keys;
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD available = 0;
    // PeekNamedPipe reports waiting bytes without blocking; when it fails, nothing is read.
    while (PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        char bytes[64];
        DWORD got = 0;
        if (!ReadFile(input, bytes, available < sizeof(bytes) ? available : sizeof(bytes), &got,
                      nullptr) ||
            got == 0) {
            break;
        }
        for (DWORD i = 0; i < got; ++i) {
            // Carriage returns are dropped so a CRLF line counts once.
            if (bytes[i] == '\r') {
                continue;
            }
            if (bytes[i] != '\n') {
                partialLine_ += bytes[i];
            } else {
                // A whole line counts as its first character, an empty one as Enter; an unfinished
                // line waits in partialLine_ for the next call.
                keys += partialLine_.empty() ? '\n' : partialLine_[0];
                partialLine_.clear();
            }
        }
    }
    return keys;
}
