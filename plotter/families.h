// The seven plot families of the ten signal columns (plots 200 to 890): by
// right ascension, UTC day, sidereal day, sorted, histogram, calendar day and
// slope. The run-split families draw one line per run of samples in time
// order, cut where the right ascension wraps, a UTC day or a sidereal day
// begins, or a new calendar year starts.
#pragma once

#include <cstdint>
#include <vector>

#include "plotter/run.h"

namespace qvvesk {

// Length of the sidereal day the sid family cuts at, in days.
constexpr double kSiderealDayDays = 0.99726957;

// One line of a run-split family: its points and its colour index into the
// run colour cycle (1 .. 7).
struct RunSeries {
    DoubleArray x;
    DoubleArray y;
    int32_t colorIndex = 1;
};

// The ten colours of the run cycle; the runs use indexes 1 .. 7 in turn.
extern const char* const kRunColours[10];

enum class RunFamily { Ra, Utc, Sid, Cal };

// The runs of a run-split family, the same for every column it draws: the
// rows whose points are drawn, run after run, and their x.
struct RunSplit {
    struct Run {
        int64_t first = 0;  // first and last position of the run in the time order
        int64_t last = 0;
        size_t begin = 0;  // its points: rows[begin] .. rows[end - 1], likewise in x
        size_t end = 0;
        int32_t colorIndex = 1;
    };
    std::vector<Run> runs;
    Int64Array rows;
    DoubleArray x;
};

// Cuts the samples, walked in time order, into runs by the family's test.
// calendar is the per-row calendar day (Cal only). Samples whose x is not a
// number are kept in their run but draw nothing; for Utc those without a
// whole day number, for Cal those without a finite time, join no run's
// points (and a Cal one starts no run).
RunSplit splitRunsOf(RunFamily family, const SampleTable& table, const Int64Array& timeOrder,
                     const DoubleArray& calendar);
// One RunSeries per run of the split, y from the column (in table order).
// Prints the first and last position of each run.
std::vector<RunSeries> runSeriesOf(const RunSplit& split, const DoubleArray& column);
// splitRunsOf, then runSeriesOf with the table's column.
std::vector<RunSeries> splitRuns(RunFamily family, const SampleTable& table, const Int64Array& timeOrder,
                                 const DoubleArray& calendar, int64_t column);

// The day of a 366-day year of every row: 1 January is 0, 29 February 59,
// 1 March 60 in every year (counted from the latest 1 March of 1950 .. 2050
// not after the time; a time before 1 March 1950 or not a number gives 60).
DoubleArray calendar366Days(const SampleTable& table);

// The 100 bins of a histogram of the finite values.
struct Histogram {
    double lo = 0.0;   // left edge of bin 0
    double hi = 1.0;   // right edge of bin 99
    double vmin = 0.0; // smallest and largest finite value (0, 1 with none)
    double vmax = 1.0;
    int64_t finite = 0;
    std::vector<int64_t> counts;  // 100 counts
};
Histogram histogramOf(const DoubleArray& values);

// (value[i+1] - value[i]) / (time[i+1] - time[i]) for i = 0 .. n-2, a time
// step of exactly 0 counted as 1e-14 days.
DoubleArray slopesOf(const DoubleArray& values, const DoubleArray& times);

// The families 200 "ra", 300 "utc" and 400 "sid".
void plotFamiliesByTime(PlotterRun& run);
// The families 500 "sorted", 600 "hist", 700 "cal" and 800 "slope".
void plotFamiliesByValue(PlotterRun& run);

}  // namespace qvvesk
