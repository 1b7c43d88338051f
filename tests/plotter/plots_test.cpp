// The plotter's plot arithmetic called directly: time texts, the sample
// axis, run splitting of the ra, utc and sid families, the 366-day calendar,
// histogram bins, slopes, the defined-day bins of plot 481 and the
// galactic-latitude trace and plane crossings of plot 191.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "plotter/families.h"
#include "plotter/plot_common.h"
#include "plotter/plots_by_sample.h"
#include "plotter/single_plots.h"
#include "runtime/calendar.h"
#include "runtime/text.h"

using namespace qvvesk;

namespace {

// A table whose rows have the given times, right ascensions and values of
// column 18 (AntXTVTAvg, the column the tests plot); other columns 0.
SampleTable makeTable(const std::vector<double>& times, const std::vector<double>& ra = {},
                      const std::vector<double>& values = {}) {
    SampleTable table;
    table.antLen = int64_t(times.size());
    table.lastSample = table.antLen - 1;
    table.values.assign(times.size() * kQvbColumns, 0.0);
    for (size_t r = 0; r < times.size(); ++r) {
        table.values[r * kQvbColumns + kColTimeUtcMjd] = times[r];
        if (r < ra.size()) table.values[r * kQvbColumns + kColRaH] = ra[r];
        table.values[r * kQvbColumns + kColAntXTVTAvg] = r < values.size() ? values[r] : double(r);
    }
    return table;
}

std::vector<RunSeries> runsOf(RunFamily family, const SampleTable& table, const DoubleArray& calendar = {}) {
    DerivedFromRows derived;
    buildTimeOrder(table, derived);
    return splitRuns(family, table, derived.timeOrder, calendar, kColAntXTVTAvg);
}

std::vector<DoubleArray> runYs(const std::vector<RunSeries>& runs) {
    std::vector<DoubleArray> ys;
    for (const RunSeries& r : runs) ys.push_back(r.y);
    return ys;
}

StringList runColours(const std::vector<RunSeries>& runs) {
    StringList colours;
    for (const RunSeries& r : runs) colours.push_back(kRunColours[r.colorIndex]);
    return colours;
}

}  // namespace

TEST(PlotterTimeTexts, ClockAndDateTexts) {
    const double day = double(qv::mjdFromCivil(2024, 7, 20));
    struct Case {
        double mjd;
        const char* clock;
        const char* date;
    };
    const Case cases[] = {
        {day + 0.5, "12:00", "2024-07-20   12:00"},
        {day + (12 * 3600 + 34 * 60 + 59.9) / 86400.0, "12:34", "2024-07-20   12:34"},
        // Rounded to the millisecond, 23:59:59.9996 is the next day's 00:00.
        {day + (86400.0 - 0.0004) / 86400.0, "00:00", "2024-07-21   00:00"},
        {NAN, "??:??", "nan"},
        {INFINITY, "??:??", "nan"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sampleTimeLabel(c.mjd), c.clock) << c.mjd;
        EXPECT_EQ(mjdDateTimeText(c.mjd), c.date) << c.mjd;
    }
}

TEST(PlotterSampleAxis, SeparatorOfTheFirstBuilderAndTheLastLabel) {
    // 1,234 samples one minute apart from 12:00.
    std::vector<double> times;
    for (int s = 0; s <= 1233; ++s) times.push_back(60511.5 + s / 1440.0);
    const SampleTable table = makeTable(times);

    SampleAxis oneBlank;
    buildSampleAxis(table, oneBlank, " ");
    ASSERT_GE(oneBlank.labels.size(), 3u);
    EXPECT_EQ(oneBlank.labels[0], "0 12:00");
    EXPECT_EQ(oneBlank.labels[1], "200 15:20");
    EXPECT_EQ(oneBlank.ticks.back(), 1233.0);
    // The last label always has two blanks.
    EXPECT_EQ(oneBlank.labels.back(), "1,233  08:33");
    EXPECT_EQ(oneBlank.label, "Sample Number (last=1,233) with UTC Hour:Min (last=08:33)");
    // Built once: a later call with another separator changes nothing.
    buildSampleAxis(table, oneBlank, "  ");
    EXPECT_EQ(oneBlank.labels[0], "0 12:00");

    SampleAxis twoBlanks;
    buildSampleAxis(table, twoBlanks, "  ");
    EXPECT_EQ(twoBlanks.labels[0], "0  12:00");

    // A tick above 97.5 % of the last sample number leaves the last one bare.
    DoubleArray ticks{0.0, 500.0, 1000.0, 1190.0, 1200.0};
    EXPECT_TRUE(lastTickCrowded(ticks, 1200));
    ticks[3] = 1100.0;
    EXPECT_FALSE(lastTickCrowded(ticks, 1200));
}

TEST(PlotterRunSplitting, RightAscensionWrapUtcDaysAndSiderealGaps) {
    // Right ascension: no wrap draws one brown line; a wrap cuts after the
    // last sample before it.
    {
        const std::vector<RunSeries> runs = runsOf(RunFamily::Ra, makeTable({1, 2, 3, 4}, {20, 21, 22, 23}));
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_STREQ(kRunColours[runs[0].colorIndex], "brown");
        EXPECT_EQ(runs[0].y, (DoubleArray{0, 1, 2, 3}));
    }
    {
        const std::vector<RunSeries> runs = runsOf(RunFamily::Ra, makeTable({1, 2, 3, 4, 5}, {20, 22, 23, 1, 2}));
        EXPECT_EQ(runYs(runs), (std::vector<DoubleArray>{{0, 1, 2}, {3, 4}}));
        EXPECT_EQ(runs[0].x, (DoubleArray{20, 22, 23}));
        EXPECT_EQ(runs[1].x, (DoubleArray{1, 2}));
    }
    // A NaN right ascension starts no run (neither before nor after it).
    {
        const std::vector<RunSeries> runs = runsOf(RunFamily::Ra, makeTable({1, 2, 3}, {20, NAN, 1}));
        EXPECT_EQ(runs.size(), 1u);
    }
    // Three UTC days, table out of time order: runs follow the time order.
    {
        const SampleTable table = makeTable({60512.9, 60511.1, 60511.6, 60513.2, 60512.1});
        const std::vector<RunSeries> runs = runsOf(RunFamily::Utc, table);
        EXPECT_EQ(runYs(runs), (std::vector<DoubleArray>{{1, 2}, {4, 0}, {3}}));
        EXPECT_EQ(runColours(runs), (StringList{"brown", "red", "orange"}));
        EXPECT_NEAR(runs[1].x[1], 0.9 * 24.0, 1e-6);
    }
    // A sample without a time joins no UTC run.
    {
        const std::vector<RunSeries> runs = runsOf(RunFamily::Utc, makeTable({60511.1, NAN, 60511.2}));
        EXPECT_EQ(runYs(runs), (std::vector<DoubleArray>{{0, 2}}));
    }
    // The colour cycle runs 1 .. 7 and starts again at 1 (brown).
    {
        std::vector<double> days;
        for (int d = 0; d < 9; ++d) days.push_back(60511.5 + d);
        const std::vector<RunSeries> runs = runsOf(RunFamily::Utc, makeTable(days));
        ASSERT_EQ(runs.size(), 9u);
        EXPECT_STREQ(kRunColours[runs[6].colorIndex], "violet");
        EXPECT_STREQ(kRunColours[runs[7].colorIndex], "brown");
    }
    // Sidereal: after a gap of three days the day start moves on by one
    // sidereal day per cut, so each later sample starts its own run until it
    // catches up.
    {
        const double t0 = 60511.0;
        const SampleTable table = makeTable({t0, t0 + 0.5, t0 + 3.2, t0 + 3.4, t0 + 3.45, t0 + 3.5});
        const std::vector<RunSeries> runs = runsOf(RunFamily::Sid, table);
        EXPECT_EQ(runYs(runs), (std::vector<DoubleArray>{{0, 1}, {2}, {3}, {4, 5}}));
        EXPECT_NEAR(runs[0].x[1], 12.0, 1e-9);
        EXPECT_NEAR(runs[1].x[0], std::fmod(3.2, kSiderealDayDays) * 24.0, 1e-6);
    }
}

// The runs one column at a time as they were cut before the split was
// shared between the columns: every run walked again for each column, x and
// y read from the table row by row.
std::vector<RunSeries> plainRuns(RunFamily family, const SampleTable& table, const Int64Array& order,
                                 const DoubleArray& calendar, int64_t column) {
    std::vector<RunSeries> runs;
    const int64_t n = int64_t(order.size());
    if (n == 0) return runs;
    const double t0 = table.at(order[0], kColTimeUtcMjd);
    auto outside = [&](double t) {
        return family == RunFamily::Utc ? qv::truncToInt64(t) == INT64_MIN
                                        : family == RunFamily::Cal && !std::isfinite(t);
    };
    auto xOf = [&](int64_t row) {
        const double t = table.at(row, kColTimeUtcMjd);
        double f = 0.0;
        switch (family) {
            case RunFamily::Ra: return table.at(row, kColRaH);
            case RunFamily::Utc:
                f = std::fmod(t, 1.0);
                return (f < 0.0 ? f + 1.0 : f) * 24.0;
            case RunFamily::Sid:
                f = std::fmod(t - t0, kSiderealDayDays);
                return (f < 0.0 ? f + kSiderealDayDays : f) * 24.0;
            case RunFamily::Cal: return calendar[size_t(row)];
        }
        return 0.0;
    };
    auto add = [&](int64_t first, int64_t end, int32_t colour) {
        RunSeries r;
        r.colorIndex = colour;
        for (int64_t k = first; k < end; ++k) {
            const int64_t row = order[size_t(k)];
            if (outside(table.at(row, kColTimeUtcMjd))) continue;
            r.x.push_back(xOf(row));
            r.y.push_back(table.at(row, column));
        }
        runs.push_back(r);
    };
    double dayStart = t0;
    int32_t colour = 1;
    int64_t start = 0;
    for (int64_t k = 1; k < n; ++k) {
        const int64_t row = order[size_t(k)], before = order[size_t(k - 1)];
        const double t = table.at(row, kColTimeUtcMjd), tb = table.at(before, kColTimeUtcMjd);
        bool cut = false;
        switch (family) {
            case RunFamily::Ra: cut = table.at(before, kColRaH) > table.at(row, kColRaH); break;
            case RunFamily::Utc:
                cut = qv::truncToInt64(t) != INT64_MIN && qv::truncToInt64(t) > qv::truncToInt64(tb);
                break;
            case RunFamily::Sid:
                cut = t > dayStart + kSiderealDayDays;
                if (cut) dayStart += kSiderealDayDays;
                break;
            case RunFamily::Cal:
                cut = !outside(tb) && !outside(t) && calendar[size_t(before)] > calendar[size_t(row)];
                break;
        }
        if (!cut) continue;
        add(start, k, colour);
        colour = colour == 7 ? 1 : colour + 1;
        start = k;
    }
    add(start, n, colour);
    return runs;
}

bool sameBits(const DoubleArray& a, const DoubleArray& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

TEST(PlotterRunSplitting, OneSplitServesEveryColumnBitForBit) {
    // Two months of samples with gaps, a few times out of order, missing
    // or infinite times, right ascensions that wrap or are missing, a year
    // boundary and noisy values with NaNs in every column.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int64_t rows = 6000;
    SampleTable table;
    table.antLen = rows;
    table.lastSample = rows - 1;
    table.values.resize(size_t(rows * kQvbColumns));
    double t = double(qv::mjdFromCivil(2023, 12, 10));
    for (int64_t r = 0; r < rows; ++r) {
        t += unit(random) < 0.01 ? 2.5 * unit(random) : 0.01;
        for (int64_t c = 0; c < kQvbColumns; ++c) table.values[size_t(r * kQvbColumns + c)] = unit(random) * 100.0;
        double& time = table.values[size_t(r * kQvbColumns + kColTimeUtcMjd)];
        const double pick = unit(random);
        time = pick < 0.005 ? NAN : pick < 0.007 ? INFINITY : pick < 0.02 ? t - 3.0 * unit(random) : t;
        double& ra = table.values[size_t(r * kQvbColumns + kColRaH)];
        ra = unit(random) < 0.005 ? NAN : std::fmod(t * 24.06, 24.0);
        if (unit(random) < 0.01) table.values[size_t(r * kQvbColumns + kColAntAvg)] = NAN;
    }
    DerivedFromRows derived;
    buildTimeOrder(table, derived);
    const DoubleArray calendar = calendar366Days(table);
    for (RunFamily family : {RunFamily::Ra, RunFamily::Utc, RunFamily::Sid, RunFamily::Cal}) {
        const RunSplit split = splitRunsOf(family, table, derived.timeOrder, calendar);
        EXPECT_GE(split.runs.size(), 2u) << int(family);
        for (int64_t column : {kColAntAvg, kColAntXTVTMax, kColTimeUtcMjd}) {
            const std::vector<RunSeries> shared = runSeriesOf(split, tableColumn(table, column));
            const std::vector<RunSeries> plain = plainRuns(family, table, derived.timeOrder, calendar, column);
            ASSERT_EQ(shared.size(), plain.size()) << int(family) << " " << column;
            for (size_t i = 0; i < plain.size(); ++i) {
                EXPECT_EQ(shared[i].colorIndex, plain[i].colorIndex) << int(family) << " run " << i;
                EXPECT_TRUE(sameBits(shared[i].x, plain[i].x)) << int(family) << " run " << i;
                EXPECT_TRUE(sameBits(shared[i].y, plain[i].y)) << int(family) << " " << column << " run " << i;
            }
        }
    }
}

TEST(PlotterColumns, EveryColumnGatheredOnceAsTheTableHoldsIt) {
    SampleTable table;
    table.antLen = 1001;
    for (int64_t i = 0; i < table.antLen * kQvbColumns; ++i) table.values.push_back(double(i) * 0.5 - 3.0);
    table.values[7 * kQvbColumns + 4] = NAN;
    DerivedFromRows derived;
    for (int64_t c : {int64_t(4), int64_t(0), kQvbColumns - 1}) {
        const DoubleArray& gathered = columnOf(table, derived, c);
        EXPECT_TRUE(sameBits(gathered, tableColumn(table, c))) << c;
    }
    EXPECT_EQ(derived.columns.size(), size_t(kQvbColumns));
    EXPECT_EQ(&columnOf(table, derived, 3), &derived.columns[3]);  // built once, then only read
}

TEST(PlotterCalendar, DaysOfA366DayYear) {
    auto mjd = [](int64_t y, int64_t m, int64_t d) { return double(qv::mjdFromCivil(y, m, d)); };
    struct Case {
        double time;
        double day;
    };
    const Case cases[] = {
        {mjd(2024, 1, 1), 0.0},          {mjd(2024, 2, 29), 59.0},        {mjd(2024, 3, 1), 60.0},
        {mjd(2023, 2, 28), 58.0},        {mjd(2023, 3, 1) + 0.5, 60.5},  {mjd(2023, 12, 31) + 0.5, 365.5},
        {mjd(1950, 3, 1) + 0.25, 60.25}, {mjd(2000, 2, 29), 59.0},        {mjd(1949, 12, 1), 60.0},
        {NAN, 60.0},
    };
    std::vector<double> times;
    for (const Case& c : cases) times.push_back(c.time);
    const DoubleArray days = calendar366Days(makeTable(times));
    for (size_t i = 0; i < days.size(); ++i) EXPECT_NEAR(days[i], cases[i].day, 1e-9) << "case " << i;
    // A new calendar year starts a new run of the cal family.
    const SampleTable table = makeTable({mjd(2023, 12, 30), mjd(2023, 12, 31), mjd(2024, 1, 1), mjd(2024, 6, 1)});
    const std::vector<RunSeries> runs = runsOf(RunFamily::Cal, table, calendar366Days(table));
    EXPECT_EQ(runYs(runs), (std::vector<DoubleArray>{{0, 1}, {2, 3}}));

    // A time that is not finite joins no calendar run: it draws no point at
    // 1 March (or anywhere) and neither starts nor ends a run. y is the row.
    struct RunCase {
        std::vector<double> times;
        std::vector<DoubleArray> ys;
        std::vector<DoubleArray> xs;
    };
    const RunCase runCases[] = {
        {{mjd(2024, 6, 1), NAN, mjd(2024, 6, 2)}, {{0, 2}}, {{152, 153}}},
        {{mjd(2023, 12, 31), NAN, mjd(2024, 1, 1), -INFINITY, INFINITY, mjd(2024, 6, 1)},
         {{0}, {2, 5}},
         {{365}, {0, 152}}},
        {{NAN, -INFINITY}, {{}}, {{}}},
    };
    for (const RunCase& c : runCases) {
        const SampleTable t = makeTable(c.times);
        const std::vector<RunSeries> r = runsOf(RunFamily::Cal, t, calendar366Days(t));
        EXPECT_EQ(runYs(r), c.ys) << c.times.size() << " samples";
        std::vector<DoubleArray> xs;
        for (const RunSeries& one : r) xs.push_back(one.x);
        EXPECT_EQ(xs, c.xs) << c.times.size() << " samples";
    }
}

TEST(PlotterHistogram, BinsOfConstantSpreadAndMissingValues) {
    {
        const Histogram h = histogramOf(DoubleArray(7, 2.0));
        EXPECT_EQ(h.lo, 1.5);
        EXPECT_EQ(h.hi, 2.5);
        EXPECT_EQ(h.counts[50], 7);
    }
    {
        const Histogram h = histogramOf(DoubleArray{NAN, 0.0, 0.3, 1.0, INFINITY, 1.0});
        EXPECT_EQ(h.finite, 4);
        EXPECT_EQ(h.lo, 0.0);
        EXPECT_EQ(h.hi, 1.0);
        EXPECT_EQ(h.counts[0], 1);
        EXPECT_EQ(h.counts[29] + h.counts[30], 1);
        EXPECT_EQ(h.counts[99], 2);  // the largest value falls into the last bin
        int64_t total = 0;
        for (int64_t c : h.counts) total += c;
        EXPECT_EQ(total, 4);
    }
    {
        // No finite value: an empty histogram over 0 .. 1.
        const Histogram h = histogramOf(DoubleArray{NAN, NAN});
        EXPECT_EQ(h.finite, 0);
        EXPECT_EQ(h.lo, 0.0);
        EXPECT_EQ(h.hi, 1.0);
        for (int64_t c : h.counts) EXPECT_EQ(c, 0);
    }
}

TEST(PlotterSlope, ChangePerDayWithEqualTimes) {
    const DoubleArray slopes = slopesOf(DoubleArray{1.0, 3.0, 4.0}, DoubleArray{10.0, 10.0, 10.5});
    ASSERT_EQ(slopes.size(), 2u);
    EXPECT_EQ(slopes[0], 2.0 / 1e-14);
    EXPECT_EQ(slopes[1], 2.0);
}

TEST(PlotterMedian, OddEvenAndNone) {
    EXPECT_EQ(medianOf({3.0, 1.0, 2.0}), 2.0);
    EXPECT_EQ(medianOf({4.0, 1.0, 2.0, 3.0}), 2.5);
    EXPECT_TRUE(std::isnan(medianOf({})));
}

TEST(PlotterDefinedDay, BinsOfThePhase) {
    const double t0 = 60511.0;
    // 12 hours after the first sample with the default day and resolution
    // lies in bin 12 x 2880 / 23.9345 + 0.5, truncated: 1444. A sample one
    // defined day later shares bin 0; one without a time is dropped.
    const double day = 23.9345 / 24.0;
    const SampleTable table = makeTable({t0 + 0.5, t0, t0 + day, NAN}, {}, {4.0, 1.0, 3.0, 100.0});
    DerivedFromRows derived;
    buildTimeOrder(table, derived);
    const PhaseBins bins = phaseBinsOf(table, derived.timeOrder, 23.9345, 2880);
    ASSERT_EQ(bins.sums.size(), 2881u);
    EXPECT_EQ(bins.counts[1444], 1);
    EXPECT_EQ(bins.sums[1444], 4.0);
    EXPECT_EQ(bins.counts[0] + bins.counts[2880], 2);
    EXPECT_EQ(bins.sums[0] + bins.sums[2880], 4.0);
    int64_t total = 0;
    for (int64_t c : bins.counts) total += c;
    EXPECT_EQ(total, 3);
}

TEST(PlotterPlaneCrossings, SignChangesUpToTwenty) {
    // Zero is not above the plane: 1 -> 0 crosses, 0 -> -1 does not.
    EXPECT_EQ(planeCrossings({1.0, 0.0, -1.0}), (Int64Array{0}));
    EXPECT_EQ(planeCrossings({-1.0, 2.0, 3.0, -1.0, -2.0, 1.0}), (Int64Array{0, 2, 4}));
    EXPECT_EQ(planeCrossings({5.0, NAN, 5.0}), (Int64Array{0, 1}));
    EXPECT_TRUE(planeCrossings(DoubleArray(10, 0.0)).empty());
    DoubleArray zigzag;
    for (int i = 0; i < 50; ++i) zigzag.push_back(i % 2 == 0 ? 1.0 : -1.0);
    EXPECT_EQ(int64_t(planeCrossings(zigzag).size()), kMaxPlaneCrossings);
}

TEST(PlotterLatitudeTrace, ScaleFromTheFiniteLatitudesAndGapsAtTheOthers) {
    struct Case {
        DoubleArray glat;
        DoubleArray trace;
    };
    const Case cases[] = {
        {{30, -60, 10}, {46.5, -93, 15.5}},
        {{30, NAN, -60, 10}, {46.5, NAN, -93, 15.5}},
        {{NAN, 20, 40}, {NAN, 46.5, 93}},
        {{INFINITY, 20, -10}, {INFINITY, 93, -46.5}},
        {{5, 5, NAN}, {0, 0, NAN}},
        {{NAN, NAN}, {NAN, NAN}},
        {{}, {}},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        const DoubleArray trace = latitudeTrace(c.glat);
        ASSERT_EQ(trace.size(), c.trace.size()) << "case " << k;
        for (size_t i = 0; i < trace.size(); ++i) {
            if (std::isnan(c.trace[i]))
                EXPECT_TRUE(std::isnan(trace[i])) << "case " << k << ", sample " << i;
            else
                EXPECT_DOUBLE_EQ(trace[i], c.trace[i]) << "case " << k << ", sample " << i;
        }
    }
}
