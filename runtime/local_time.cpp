/*
 * Splits a time into local calendar fields with the reentrant localtime_r and prints them through
 * the fixed name tables.
 */
#include "runtime/local_time.h"

#include "runtime/text.h"

namespace qv {

String localTimeText(std::time_t when) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm parts{};
    // This fails when the year does not fit tm_year, and the caller then gets an empty text.
    if (localtime_r(&when, &parts) == nullptr) return "";
    const int day = parts.tm_wday >= 0 && parts.tm_wday < 7 ? parts.tm_wday : 0;
    const int month = parts.tm_mon >= 0 && parts.tm_mon < 12 ? parts.tm_mon : 0;
    // tm_year counts from 1900, so 126 prints as 2026.
    return formatString("%s %s %2d %02d:%02d:%02d %d", kDays[day], kMonths[month], parts.tm_mday, parts.tm_hour,
                        parts.tm_min, parts.tm_sec, parts.tm_year + 1900);
}

String localTimeNowText() { return localTimeText(std::time(nullptr)); }

}  // namespace qv
