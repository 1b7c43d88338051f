#include "runtime/calendar.h"

#include <ctime>

#include "runtime/text.h"

namespace qv {

int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
    const int64_t a = month <= 2 ? year - 1 : year;
    const int64_t era = (a >= 0 ? a : a - 399) / 400;
    const int64_t yoe = a - 400 * era;
    return day + (153 * month - 457 + (month <= 2 ? 1836 : 0)) / 5 + 146097 * era + 365 * yoe + yoe / 4 -
           yoe / 100 - 719469;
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
