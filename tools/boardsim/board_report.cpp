#include "tools/boardsim/board_report.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

double BoardReport::SecondsSinceStart() const {
    return std::chrono::duration<double>(SteadyClock::now() - start_).count();
}

// The line goes out in one write, so that it stays whole beside the host's own output.
void BoardReport::Line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::vector<char> text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    std::fprintf(stderr, "boardsim: [%8.3f] %s%s\n", SecondsSinceStart(), prefix_.c_str(),
                 text.data());
}
