#include "runtime/calendar.h"

#include <ctime>

#include "runtime/text.h"

namespace qv {

// Both directions count in 400-year eras of 146097 days that start on
// 0000-03-01, so that the leap day falls at the end of each year of the era;
// 719468 is the day count from 0000-03-01 to 1970-01-01.
namespace {
constexpr int64_t kDaysPerEra = 146097;
constexpr int64_t kEpochFromMarchZero = 719468;
}  // namespace

int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
    const int64_t a = month <= 2 ? year - 1 : year;
    const int64_t era = floorDiv(a, 400);
    const int64_t yearOfEra = a - 400 * era;  // 0 .. 399
    // Days from March 1 to the first of the month (March = 0); January and
    // February count as months 10 and 11 of the year before.
    const int64_t monthStart = (153 * month - 457 + (month <= 2 ? 1836 : 0)) / 5;
    return day - 1 + monthStart + kDaysPerEra * era + 365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100 -
           kEpochFromMarchZero;
}

CivilDate civilFromDays(int64_t days) {
    const int64_t z = days + kEpochFromMarchZero;
    const int64_t era = floorDiv(z, kDaysPerEra);
    const int64_t dayOfEra = z - era * kDaysPerEra;                                                      // 0 .. 146096
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;  // 0 .. 399
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);           // 0 .. 365
    const int64_t marchMonth = (5 * dayOfYear + 2) / 153;                                                 // March = 0
    CivilDate date;
    date.day = dayOfYear - (153 * marchMonth + 2) / 5 + 1;
    date.month = marchMonth < 10 ? marchMonth + 3 : marchMonth - 9;
    date.year = yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

String localTimeText() {
    static const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return "?";
    const int weekday = local.tm_wday >= 0 && local.tm_wday < 7 ? local.tm_wday : 0;
    const int month = local.tm_mon >= 0 && local.tm_mon < 12 ? local.tm_mon : 0;
    return formatString("%s %s %2d %02d:%02d:%02d %d", kWeekdays[weekday], kMonths[month], local.tm_mday,
                        local.tm_hour, local.tm_min, local.tm_sec, local.tm_year + 1900);
}

}  // namespace qv
