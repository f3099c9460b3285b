// The calendar is computed here rather than through gmtime: no platform variant is needed
// and nothing is shared between threads.
#include "records/utc_time.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace {

struct CivilDate {
    int64_t year;
    int month;
    int day;
};

// Days since 1970-01-01 to the proleptic Gregorian calendar (eras of 400 years).
CivilDate DateFromDays(int64_t days) {
    // Shifts the epoch to 0000-03-01, so each year starts in March and the leap day falls at its
    // end; 719468 days lie from there to 1970-01-01.
    days += 719468;
    // 146097 days make 400 years; subtracting 146096 first rounds the era down for days before
    // 0000-03-01.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // The month is counted from March, 0 to 11, through the 153 days of each five-month stretch.
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // Day 0 gives era 4, year of era 369, day of year 306 and shifted month 10, which is January 1
    // of 369 + 1600 + 1 = 1970.
    return CivilDate{yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

int64_t FloorDivide(int64_t value, int64_t divisor) {
    const int64_t quotient = value / divisor;
    // Rounds toward minus infinity: -1500 / 1000 gives -1, corrected to -2.
    return quotient * divisor > value ? quotient - 1 : quotient;
}

}  // namespace

std::string FormatUtcTime(std::chrono::system_clock::time_point time) {
    const int64_t milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    const int64_t seconds = FloorDivide(milliseconds, 1000);
    const int64_t days = FloorDivide(seconds, 86400);
    // With floor division, this is 0 to 86399 even before 1970: -1500 ms is second 86398 of
    // 1969-12-31, milliseconds 500.
    const int64_t secondOfDay = seconds - days * 86400;
    const CivilDate date = DateFromDays(days);
    char text[48];
    std::snprintf(text, sizeof(text), "%04" PRId64 "-%02d-%02dT%02d:%02d:%02d.%03dZ", date.year,
                  date.month, date.day, static_cast<int>(secondOfDay / 3600),
                  static_cast<int>(secondOfDay / 60 % 60), static_cast<int>(secondOfDay % 60),
                  static_cast<int>(milliseconds - seconds * 1000));
    return text;
}

bool IsCalendarDate(const std::string& text) {
    static constexpr char kPattern[] = "0000-00-00";
    if (text.size() != sizeof(kPattern) - 1) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // A '0' in the pattern stands for any digit; every other character must match exactly.
        if (kPattern[i] == '0' ? !digit : text[i] != kPattern[i]) {
            return false;
        }
    }
    auto number = [&text](size_t from, size_t count) {
        int value = 0;
        for (size_t i = from; i < from + count; ++i) {
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    static constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    // February allows 29, less one in years that are not leap: 2000-02-29 passes, 1900-02-29 and
    // 2023-02-29 do not.
    return month >= 1 && month <= 12 && day >= 1 &&
           day <= kDaysInMonth[month - 1] - (month == 2 && !leap ? 1 : 0);
}
