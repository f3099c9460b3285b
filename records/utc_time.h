// Wall-clock times in records: UTC in ISO 8601 with milliseconds, 2024-02-29T13:05:09.042Z.
#pragma once

#include <chrono>
#include <string>

std::string FormatUtcTime(std::chrono::system_clock::time_point time);

// A day of the calendar written YYYY-MM-DD, such as 2024-02-29.
bool IsCalendarDate(const std::string& text);
