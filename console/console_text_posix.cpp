// POSIX terminals speak UTF-8 already.
#include "console/console_text.h"

#include <unistd.h>

bool IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) != 0;
}

void PrepareConsole() {}
