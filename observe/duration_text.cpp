/*
 * Rounds to whole seconds, negatives counting as 0: 59.6 gives "1:00", 3725 gives "1:02:05",
 * minutes taken modulo 60 once hours appear.
 */
#include "observe/duration_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

std::string Duration(double seconds) {
    const int64_t whole = std::llround(std::max(0.0, seconds));
    const int minutes = static_cast<int>(whole / 60 % 60);
    const int rest = static_cast<int>(whole % 60);
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof(text), "%d:%02d:%02d", static_cast<int>(whole / 3600), minutes,
                      rest);
    } else {
        std::snprintf(text, sizeof(text), "%d:%02d", minutes, rest);
    }
    return text;
}
