// The console's window width, and ECMA-48 clearing where the console takes it (Windows 10
// and later); older consoles overwrite with spaces. The width is read at every draw, so no
// change of size needs to be followed.
#include "console/terminal.h"

#include <windows.h>
#include <io.h>

namespace {

constexpr DWORD kVirtualTerminalProcessing = 0x0004;

HANDLE StreamHandle(std::FILE* stream) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

}  // namespace

TerminalControls QueryTerminal(std::FILE* stream) {
    TerminalControls controls;
    const HANDLE console = StreamHandle(stream);
    DWORD mode = 0;
    if (GetConsoleMode(console, &mode) &&
        SetConsoleMode(console, mode | kVirtualTerminalProcessing)) {
        controls.clearToEnd = "\x1b[K";
        controls.lineUp = "\x1b[A";
        controls.green = "\x1b[32m";
        controls.red = "\x1b[31m";
        controls.yellow = "\x1b[33m";
        controls.normal = "\x1b[0m";
    }
    return controls;
}

int TerminalColumns(std::FILE* stream) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(StreamHandle(stream), &info)) {
        return 0;
    }
    return info.srWindow.Right - info.srWindow.Left + 1;
}

unsigned TerminalResizeCount() {
    return 0;
}
