// Calendar arithmetic and the local-time text of the programs' start and
// closing lines.
#pragma once

#include <cstdint>

#include "containers.h"

namespace qv {

// Modified Julian Day number of 1970-01-01, the first day of the Unix epoch.
constexpr int64_t kMjdOfUnixEpoch = 40587;

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (negative
// before it). Month and day are not range-tested: month 13 counts on into the
// next year as the formula gives.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day);

// The local time now as "Thu Dec 17 21:05:09 2026": weekday and month from a
// fixed English table, the day of the month in two columns.
String localTimeText();

}  // namespace qv
