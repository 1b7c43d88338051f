// The calendar helpers against Python's datetime (years 1 to 9999), the
// standard library's chrono calendar (years -32767 to 32767), and on far day
// counts against their own inverse and the day-after-day succession.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "runtime/calendar.h"
#include "tests/oracle.h"

namespace qv {
namespace {

constexpr int64_t kMjdOfYear1 = -678575;     // 0001-01-01
constexpr int64_t kMjdOfYear9999 = 2973483;  // 9999-12-31

void writeDayLine(FILE* f, int64_t mjd) {
    const CivilDate d = civilFromMjd(mjd);
    std::fprintf(f, "day %lld %lld %lld %lld %lld\n", (long long)mjd, (long long)d.year, (long long)d.month,
                 (long long)d.day, (long long)mjdFromCivil(d.year, d.month, d.day));
}

TEST(Calendar, MatchesPythonDatetimeFromYear1To9999) {
    const char* path = "calendar_cases.txt";
    FILE* f = std::fopen(path, "w");
    ASSERT_NE(f, nullptr);
    for (int64_t mjd = kMjdOfYear1; mjd <= kMjdOfYear9999; mjd += 29) writeDayLine(f, mjd);
    writeDayLine(f, kMjdOfYear9999);
    // Every day round MJD 0, negative MJD included, and round the leap days
    // and year ends of the years whose leap rule differs.
    for (int64_t mjd = -1500; mjd <= 1500; ++mjd) writeDayLine(f, mjd);
    for (int64_t year : {1, 4, 100, 200, 400, 1582, 1600, 1700, 1800, 1858, 1900, 1970, 2000, 2024, 2100, 2400, 9996}) {
        const int64_t feb20 = mjdFromCivil(year, 2, 20), dec24 = mjdFromCivil(year, 12, 24);
        for (int64_t k = 0; k < 20; ++k) writeDayLine(f, feb20 + k);
        for (int64_t k = 0; k < 15; ++k) writeDayLine(f, dec24 + k);
    }
    for (int64_t year = 1; year <= 9999; ++year) std::fprintf(f, "leap %lld %d\n", (long long)year, isLeapYear(year));
    ASSERT_EQ(std::fclose(f), 0);
    EXPECT_EQ(qvtest::runPythonOracle("tests/runtime/calendar_oracle.py", {path}), 0);
}

TEST(Calendar, MatchesChronoOverYearsBeforeOneAndAfter9999) {
    using namespace std::chrono;
    for (int y = -32767; y <= 32767; y += 13) {
        for (unsigned m = 1; m <= 12; ++m) {
            const year_month_day last = year(y) / month(m) / std::chrono::last;
            for (unsigned d : {1u, 28u, unsigned(last.day())}) {
                const int64_t expected = sys_days(year(y) / month(m) / day(d)).time_since_epoch().count();
                ASSERT_EQ(daysFromCivil(y, m, d), expected) << y << "-" << m << "-" << d;
                const CivilDate back = civilFromDays(expected);
                ASSERT_EQ(back.year, y);
                ASSERT_EQ(back.month, int64_t(m));
                ASSERT_EQ(back.day, int64_t(d));
            }
        }
    }
}

int64_t monthLength(int64_t year, int64_t month) {
    static const int64_t kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kLengths[month - 1];
}

// Far from any other oracle: each day is the day after the one before (with
// the month lengths of the leap rule) and converts back to its day count.
TEST(Calendar, FarDaysFollowOneAnotherAndConvertBack) {
    const int64_t kEdge = int64_t(1) << 62;
    for (int64_t start : {-kEdge, int64_t(-1000000000000000), int64_t(-146097 * 5 - 3), int64_t(-1000),
                          int64_t(1000000000000), kEdge - 3000}) {
        SCOPED_TRACE(start);
        CivilDate before = civilFromDays(start);
        for (int64_t day = start + 1; day < start + 3000; ++day) {
            const CivilDate now = civilFromDays(day);
            ASSERT_EQ(daysFromCivil(now.year, now.month, now.day), day);
            if (before.day < monthLength(before.year, before.month)) {
                ASSERT_EQ(now.year, before.year);
                ASSERT_EQ(now.month, before.month);
                ASSERT_EQ(now.day, before.day + 1);
            } else {
                ASSERT_EQ(now.day, 1);
                ASSERT_EQ(now.month, before.month == 12 ? 1 : before.month + 1);
                ASSERT_EQ(now.year, before.month == 12 ? before.year + 1 : before.year);
            }
            before = now;
        }
    }
}

// Months and days beyond their range run on into the next ones, so a typed
// date is checked by converting it back.
TEST(Calendar, OutOfRangeMonthsAndDaysRunOn) {
    EXPECT_EQ(daysFromCivil(2023, 13, 1), daysFromCivil(2024, 1, 1));
    EXPECT_EQ(daysFromCivil(2024, 14, 1), daysFromCivil(2025, 2, 1));
    EXPECT_EQ(daysFromCivil(2024, 0, 1), daysFromCivil(2023, 12, 1));
    EXPECT_EQ(daysFromCivil(2023, 2, 29), daysFromCivil(2023, 3, 1));
    EXPECT_EQ(daysFromCivil(2024, 3, 0), daysFromCivil(2024, 2, 29));
    const CivilDate back = civilFromDays(daysFromCivil(2023, 2, 30));
    EXPECT_EQ(back.month, 3);
    EXPECT_EQ(back.day, 2);
    EXPECT_EQ(mjdFromCivil(1858, 11, 17), 0);
    EXPECT_EQ(mjdFromCivil(1970, 1, 1), kMjdOfUnixEpoch);
}

TEST(Calendar, MillisecondsCarryByFloorDivision) {
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min(), kMax = std::numeric_limits<int64_t>::max();
    struct Case {
        int64_t day, ms, wantDay, wantMs;
    };
    const Case cases[] = {
        {5, 0, 5, 0},
        {5, kMsPerDay - 1, 5, kMsPerDay - 1},
        {5, kMsPerDay, 6, 0},
        {5, -1, 4, kMsPerDay - 1},
        {5, -kMsPerDay, 4, 0},
        {5, -kMsPerDay - 1, 3, kMsPerDay - 1},
        {0, 3 * kMsPerDay + 7, 3, 7},
        // The whole 64-bit range of milliseconds, without overflow.
        {0, kMax, kMax / kMsPerDay, kMax % kMsPerDay},
        {0, kMin, kMin / kMsPerDay - 1, kMin % kMsPerDay + kMsPerDay},
    };
    for (const Case& c : cases) {
        const DayMs got = carryMilliseconds(c.day, c.ms);
        EXPECT_EQ(got.day, c.wantDay) << c.day << " " << c.ms;
        EXPECT_EQ(got.ms, c.wantMs) << c.day << " " << c.ms;
    }
}

}  // namespace
}  // namespace qv
