// Wall-clock times in records: UTC in ISO 8601 with milliseconds, 2024-02-29T13:05:09.042Z.
#pragma once

#include <chrono>
#include <string>

std::string FormatUtcTime(std::chrono::system_clock::time_point time);
