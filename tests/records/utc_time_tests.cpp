// Wall-clock times in records.
#include <gtest/gtest.h>

#include <chrono>
#include <utility>

#include "records/utc_time.h"

namespace {

TEST(UtcTime, IsoWithMillisecondsAcrossTheCalendar) {
    // The cases cross the epoch and the leap-day rules. 2000 and 2024 have a February 29, 2100
    // does not, and -1 ms falls back into 1969 instead of being cut toward zero.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
        {951782400000, "2000-02-29T00:00:00.000Z"},
        {1709211909042, "2024-02-29T13:05:09.042Z"},
        {4107542399999, "2100-02-28T23:59:59.999Z"},
        {7258118399999, "2199-12-31T23:59:59.999Z"},
    };
    for (const auto& c : cases) {
        // The milliseconds are cast to the clock's own duration so the time point holds exactly
        // that instant.
        const auto time = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::milliseconds(c.first)));
        EXPECT_EQ(FormatUtcTime(time), c.second) << c.first;
    }
}

}  // namespace
