// The proleptic Gregorian calendar as day counts: civil dates to and from days
// since 1970-01-01 and Modified Julian Days, and the one carry of a time of day
// given in milliseconds. Integer arithmetic only, exact over the whole range
// the suite can meet (days within +-2^62).
#pragma once

#include <cstdint>

#include "runtime/containers.h"

namespace qv {

constexpr int64_t kMsPerDay = 86400000;
// MJD of 1970-01-01: MJD day = days since 1970-01-01 + this.
constexpr int64_t kMjdOfUnixEpoch = 40587;

struct CivilDate {
    int64_t year = 1970;  // astronomical numbering: year 0 is 1 BC, -1 is 2 BC
    int64_t month = 1;    // 1 .. 12
    int64_t day = 1;      // 1 .. 31
};

// Floor division (the quotient rounded toward minus infinity); b > 0.
constexpr int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && (a < 0) ? 1 : 0); }

// Days from 1970-01-01 to a date (negative before it). The month is not
// range-checked: month 13 counts as January of the next year and month 0 as
// the December before (days run on past the month's end the same way), so a
// caller checks a typed date by converting it back with civilFromDays.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day);
// The date of a count of days from 1970-01-01.
CivilDate civilFromDays(int64_t days);

inline int64_t mjdFromCivil(int64_t year, int64_t month, int64_t day) {
    return daysFromCivil(year, month, day) + kMjdOfUnixEpoch;
}
inline CivilDate civilFromMjd(int64_t mjd) { return civilFromDays(mjd - kMjdOfUnixEpoch); }

// Divisible by 4, except centuries not divisible by 400.
constexpr bool isLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// A day with a time of day in whole milliseconds, 0 <= ms < kMsPerDay.
struct DayMs {
    int64_t day = 0;
    int64_t ms = 0;
};
// Moves the whole days of ms (of any sign, any 64-bit value) into the day by
// floor division, so the time of day is the one the date text would show:
// (day 5, -1 ms) gives (day 4, 86399999 ms). With day 0 it splits a count of
// milliseconds since an epoch into days and time of day. Never overflows in
// the milliseconds; day + the carried days must fit in 64 bits.
constexpr DayMs carryMilliseconds(int64_t day, int64_t ms) {
    int64_t days = ms / kMsPerDay;
    int64_t rest = ms % kMsPerDay;
    if (rest < 0) {
        rest += kMsPerDay;
        days -= 1;
    }
    return DayMs{day + days, rest};
}

// The local time now as "Thu Dec 17 21:05:09 2026": weekday and month from a
// fixed English table (no locale), the day of the month in two columns; "?"
// when the system can not tell the local time.
String localTimeText();

}  // namespace qv
