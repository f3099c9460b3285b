// UTF-8 output on the Windows console.
#include "console/console_text.h"

#include <windows.h>
#include <io.h>

// A console, not just any character device: _isatty says yes to NUL and to serial ports too.
bool IsTerminal(std::FILE* stream) {
    DWORD mode = 0;
    return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &mode) != 0;
}

void PrepareConsole() {
    SetConsoleOutputCP(CP_UTF8);
}
