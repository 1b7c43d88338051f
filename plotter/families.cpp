/*
 * Draws seven families of ten figures, one figure for each of the table columns 10 to 19.
 * plotSignalFamily numbers and names the figures of a family, asks the plot gate and calls the
 * routine from the family's table entry, which gathers the column, shapes it and hands a finished
 * figure to saveFigure. The families by right ascension, UTC, sidereal day and calendar cut the
 * time-ordered samples into coloured runs; the cut is made once per family and reused with the
 * values of each column. The derived data in the run's state (time order, calendar days, columns
 * sorted ahead) is shared between figures and must be filled before it is read.
 */
#include "plotter/families.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "plot/ticks.h"
#include "plotter/plot_common.h"
#include "plotter/plot_gate.h"
#include "runtime/sorting.h"
#include "runtime/text.h"
#include "runtime/work_pieces.h"

namespace qvvesk {

// Indexed by RunSeries::colorIndex. splitRunsOf gives out indexes 1 to 7, brown to violet, so
// black, grey and white do not occur in its runs.
const char* const kRunColours[10] = {"black", "brown", "red",    "orange", "yellow",
                                     "green", "blue",  "violet", "grey",   "white"};

namespace {

constexpr int32_t kFirstRunColour = 1;
constexpr int32_t kLastRunColour = 7;
// Sets both the number of counts in histogramOf and the number of bars in plotFamilyHist, which
// must agree.
constexpr int64_t kHistogramBins = 100;
constexpr double kHistogramEdgePx = 4.1667;  // 1 pt at 300 dpi
constexpr double kZeroTimeStep = 1e-14;      // days, in place of a time step of exactly 0
// 1 March 1949 as a Modified Julian Day; the year starts follow from it.
constexpr double kFirstMarch1949Mjd = 32976.0;
constexpr int kYearStarts = 101;  // 1 March of 1950 .. 2050
constexpr int kFirstStartYear = 1950;
// Day of 1 March counted from 0 in a year with a 29 February: 31 + 29 = 60, the same place as the
// "Mar" tick.
constexpr double kFirstMarchDay = 60.0;
constexpr double kCalendarYearDays = 366.0;
constexpr int32_t kSortThreads = 10;  // threads sorting the sorted family's ten columns ahead, one each

// The position ties three things together: entry i belongs to plot number base + 10 * i and to
// table column 10 + i. Reordering the names would mislabel files and axes.
const char* const kSignalNames[10] = {"Ant",  "AntMax",  "Ref",   "RefMax",   "AntB",
                                      "AntBMax", "AntRB", "AntRBMax", "AntXTVT", "AntXTVTMax"};

// What the figures of one family share: the runs of a run-split family,
// cut at its first figure.
struct FamilyShared {
    std::optional<RunSplit> split;
};

using FamilyRoutine = void (*)(PlotterRun& run, FamilyShared& shared, int64_t column, const String& fileName,
                               const String& title);

// One family: base plot number, its word in the file names, the text after
// the signal name in the y label, and the routine drawing one signal.
struct PlotFamily {
    int32_t base;
    const char* word;
    const char* titleSuffix;
    FamilyRoutine routine;
};

// For base 200 and i = 3 the number is 230, the file qvVesk230raRefMax.png and the column 13. The
// shared record lives for one call, so a split is not carried over to a family that cuts its runs
// differently.
void plotSignalFamily(PlotterRun& run, const PlotFamily& family) {
    FamilyShared shared;
    for (int i = 0; i < 10; ++i) {
        const int64_t number = family.base + 10 * i;
        const String fileName = qv::formatString("qvVesk%03lld%s%s.png", (long long)number, family.word,
                                                 kSignalNames[i]);
        // Asked before the routine runs, so a refused figure costs no sorting or splitting, and
        // the split is made by the first figure that passes.
        if (!plotGate(run.state.plotCountdown, run.settings.qvVeskPlotRangeL, run.state.fileNameLast, number,
                      fileName))
            continue;
        family.routine(run, shared, 10 + i, fileName, String(kSignalNames[i]) + family.titleSuffix);
    }
}

// Takes positions in the time order, not table rows; they also count samples that draw no point.
void printRunLine(int64_t first, int64_t last) {
    qv::printOut("\r         plotting %s          ,       %s\n", qv::formatThousands(first).c_str(),
                 qv::formatThousands(last).c_str());
}

// x of one sample in a run-split family.
double runX(RunFamily family, const SampleTable& table, const DoubleArray& calendar, int64_t row, double t0) {
    const double t = table.at(row, kColTimeUtcMjd);
    switch (family) {
        case RunFamily::Ra:
            return table.at(row, kColRaH);
        case RunFamily::Utc: {
            // The fraction of the day times 24: a time ending in .75 gives 18 hours. fmod keeps
            // the sign of its first argument, so a negative time needs one day added.
            double f = std::fmod(t, 1.0);
            if (f < 0.0) f += 1.0;
            return f * 24.0;
        }
        case RunFamily::Sid: {
            // Sidereal days are counted from the earliest sample, t0, so x = 0 is the time of that
            // sample. The remainder is in ordinary days, hence x ends near 23.93, the last tick of
            // this family.
            double f = std::fmod(t - t0, kSiderealDayDays);
            if (f < 0.0) f += kSiderealDayDays;
            return f * 24.0;
        }
        case RunFamily::Cal:
            return calendar[size_t(row)];
    }
    return NAN;
}

// A sample that belongs to no day or year of its family: in the utc family a
// time without a whole day number, in the cal family a time that is not
// finite (its calendar day would otherwise put it at 1 March). Such a sample
// draws no point; in the cal family it also neither starts nor ends a run.
bool outsideRuns(RunFamily family, double t) {
    switch (family) {
        case RunFamily::Utc:
            return qv::truncToInt64(t) == INT64_MIN;
        case RunFamily::Cal:
            return !std::isfinite(t);
        case RunFamily::Ra:
        case RunFamily::Sid:
            break;
    }
    return false;
}

// Draws the lines of a run-split family.
void plotSeriesList(PlotterRun& run, const String& fileName, std::vector<RunSeries> runs,
                    const String& xLabel, double left, double right, const DoubleArray& ticks,
                    const StringList& labels, const String& yLabel) {
    qv::Figure figure = newFileFigure(run.plots, fileName);
    qv::Axes& axes = figure.axes;
    for (RunSeries& series : runs) {
        // The series' points are moved in, not copied.
        qv::LineSeries line =
            qv::newLineSeriesXY(DoubleArray(), DoubleArray(), kRunColours[series.colorIndex], kLineWidthPt);
        line.x = std::move(series.x);
        line.y = std::move(series.y);
        qv::addLineSeries(axes, std::move(line));
    }
    axes.xLabel = xLabel;
    qv::setTicks(axes, true, ticks, labels);
    // left may be greater than right: the right ascension family passes 24 and 0 to have its axis
    // run backwards.
    axes.xMin = left;
    axes.xMax = right;
    axes.xLimitsSet = true;
    axes.yLabel = yLabel;
    // The figure is moved away here, so axes, a reference into it, must not be used afterwards.
    qv::saveFigure(run.plots, std::move(figure));
}

void plotRunFamily(PlotterRun& run, FamilyShared& shared, RunFamily family, int64_t column, const String& fileName,
                   const String& title) {
    PlotterState& state = run.state;
    // Comes first because splitRunsOf walks the samples in this order.
    buildTimeOrder(state.table, state.derived);
    // Rows, x values and cuts are the same for all ten signals; just the y values change with the
    // column.
    if (!shared.split.has_value())
        shared.split = splitRunsOf(family, state.table, state.derived.timeOrder, state.derived.calendar366Days);
    // Copies x out of the shared split, so the series can be moved into the figure while the split
    // stays whole for the next signal.
    std::vector<RunSeries> runs = runSeriesOf(*shared.split, columnOf(state.table, state.derived, column));
    const String count = qv::formatThousands(state.table.antLen);
    const DoubleArray hourTicks{0.0, 6.0, 12.0, 18.0, 24.0};
    const StringList hourLabels{"0", "6", "12", "18", "24"};
    switch (family) {
        case RunFamily::Ra:
            plotSeriesList(run, fileName, std::move(runs),
                           "Decreasing Right Ascension (Hours) (" + count + " Samples)", 24.0, 0.0, hourTicks,
                           hourLabels, title);
            break;
        case RunFamily::Utc:
            plotSeriesList(run, fileName, std::move(runs), "UTC hours  (" + count + " Samples)", 0.0, 24.0,
                           hourTicks, hourLabels, title);
            break;
        case RunFamily::Sid:
            plotSeriesList(run, fileName, std::move(runs), "Hours of Sidereal Day  (" + count + " Samples)", 0.0,
                           24.0, DoubleArray{0.0, 6.0, 12.0, 18.0, 23.93}, StringList{"0", "6", "12", "18", "23.93"},
                           title);
            break;
        case RunFamily::Cal:
            // Ticks stand at the month starts of a 366-day year, counted from 0, the scale that
            // calendar366Days produces.
            plotSeriesList(run, fileName, std::move(runs), "Calendar Year (Months) (" + count + " Samples)", 0.0,
                           kCalendarYearDays,
                           DoubleArray{0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
                           StringList{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov",
                                      "Dec"},
                           title);
            break;
    }
}

void plotFamilyRa(PlotterRun& run, FamilyShared& shared, int64_t column, const String& fileName,
                  const String& title) {
    plotRunFamily(run, shared, RunFamily::Ra, column, fileName, title);
}
void plotFamilyUtc(PlotterRun& run, FamilyShared& shared, int64_t column, const String& fileName,
                   const String& title) {
    plotRunFamily(run, shared, RunFamily::Utc, column, fileName, title);
}
void plotFamilySid(PlotterRun& run, FamilyShared& shared, int64_t column, const String& fileName,
                   const String& title) {
    plotRunFamily(run, shared, RunFamily::Sid, column, fileName, title);
}
void plotFamilyCal(PlotterRun& run, FamilyShared& shared, int64_t column, const String& fileName,
                   const String& title) {
    DerivedFromRows& derived = run.state.derived;
    // Filled by the first calendar figure and kept for the others, and it must be there before
    // plotRunFamily splits the runs. The test on antLen keeps an empty table from asking for the
    // range of no values.
    if (derived.calendar366Days.empty() && run.state.table.antLen > 0) {
        derived.calendar366Days = calendar366Days(run.state.table);
        const ValueRange range =
            nanPropagatingRange(derived.calendar366Days.data(), int64_t(derived.calendar366Days.size()));
        qv::printOut("\n         calendar366Days.max() = %s\n         calendar366Days.min() = %s\n",
                     qv::formatFloatRepr(range.max).c_str(), qv::formatFloatRepr(range.min).c_str());
    }
    plotRunFamily(run, shared, RunFamily::Cal, column, fileName, title);
}

// Uses the copy that plotFamiliesByValue sorted ahead, if there is one, and otherwise sorts here;
// both ways give the same figure.
void plotFamilySorted(PlotterRun& run, FamilyShared&, int64_t column, const String& fileName,
                      const String& title) {
    const SampleTable& table = run.state.table;
    std::vector<std::optional<DoubleArray>>& ahead = run.state.derived.sortedColumns;
    DoubleArray values;
    if (size_t(column - 10) < ahead.size() && ahead[size_t(column - 10)].has_value()) {
        values = std::move(*ahead[size_t(column - 10)]);
        // A moved-from optional still counts as holding a value. Without the reset a second call
        // for this column would draw the emptied array instead of sorting again.
        ahead[size_t(column - 10)].reset();
    } else {
        values = columnOf(table, run.state.derived, column);
        qv::sortDoubles(values);
    }
    qv::Figure figure = newFileFigure(run.plots, fileName);
    qv::Axes& axes = figure.axes;
    qv::addLineSeries(axes, qv::newLineSeriesXY(DoubleArray(), values, "C0", kLineWidthPt));
    axes.xLabel = qv::formatThousands(table.antLen) + " Samples Sorted by Value";
    const int64_t m = table.antLen;
    // Five percent beyond the index range 0 to m - 1 on both sides: 101 samples give -5 and 105. A
    // single sample has no range and gets a fixed small one. These bounds go to the ticks; the
    // axis limits below are set separately.
    const double lo = m >= 2 ? -0.05 * double(m - 1) : -0.055;
    const double hi = m >= 2 ? 1.05 * double(m - 1) : 0.055;
    setIndexTicks(axes, true, indexTickRange(m), lo, hi, table.antLen);
    axes.xMin = -0.01 * double(table.lastSample);
    axes.xMax = 1.01 * double(table.lastSample);
    axes.xLimitsSet = true;
    axes.yLabel = title;
    qv::saveFigure(run.plots, std::move(figure));
}

void plotFamilySlope(PlotterRun& run, FamilyShared&, int64_t column, const String& fileName,
                     const String& title) {
    const SampleTable& table = run.state.table;
    DerivedFromRows& derived = run.state.derived;
    // Both columns are in table row order, so each slope is between neighbouring rows, not between
    // neighbours in the time order.
    const DoubleArray slopes = slopesOf(columnOf(table, derived, column), columnOf(table, derived, kColTimeUtcMjd));
    qv::Figure figure = newFileFigure(run.plots, fileName);
    qv::Axes& axes = figure.axes;
    qv::addLineSeries(axes, qv::newLineSeriesXY(DoubleArray(), slopes, "C0", kLineWidthPt));
    axes.xLabel = qv::formatThousands(table.antLen) + " Samples";
    // One less than the number of samples, since a slope needs two of them; the label still names
    // the full sample count.
    const int64_t m = int64_t(slopes.size());
    const double lo = m >= 2 ? -0.05 * double(m - 1) : -0.055;
    const double hi = m >= 2 ? 1.05 * double(m - 1) : 0.055;
    setIndexTicks(axes, true, indexTickRange(m), lo, hi, table.antLen);
    axes.xMin = 1.0;
    axes.xMax = double(table.lastSample);
    axes.xLimitsSet = true;
    axes.yLabel = title;
    qv::saveFigure(run.plots, std::move(figure));
}

void plotFamilyHist(PlotterRun& run, FamilyShared&, int64_t column, const String& fileName,
                    const String& title) {
    const SampleTable& table = run.state.table;
    const Histogram h = histogramOf(columnOf(table, run.state.derived, column));
    qv::Figure figure = newFileFigure(run.plots, fileName);
    qv::Axes& axes = figure.axes;
    // The same formula as in histogramOf; with another width the bars would not stand where their
    // values were counted.
    const double w = (h.hi - h.lo) / double(kHistogramBins);
    int64_t largest = 0;
    if (h.finite > 0) {
        for (int64_t i = 0; i < kHistogramBins; ++i) {
            qv::AxesRect bar;
            bar.x0 = h.lo + double(i) * w;
            // The next bar computes its left edge by the same expression, so neighbours share the
            // exact edge and no gap appears.
            bar.x1 = h.lo + double(i + 1) * w;
            bar.y0 = 0.0;
            bar.y1 = double(h.counts[size_t(i)]);
            bar.fillColor = qv::colorByName("blue");
            bar.edgeColor = qv::colorByName("black");
            bar.edgeWidth = kHistogramEdgePx;
            axes.rects.push_back(bar);
            largest = std::max(largest, h.counts[size_t(i)]);
        }
    }
    axes.xLabel = "Sample Value (" + qv::formatThousands(table.antLen) + " Samples)";
    // With no finite value the axis shows 0 .. 1.
    axes.xMin = h.finite > 0 ? 0.99 * h.vmin : 0.0;
    axes.xMax = h.finite > 0 ? 1.01 * h.vmax : 1.0;
    axes.xLimitsSet = true;
    axes.yLabel = title;
    // Five percent of room above the tallest bar. Without bars top is 1, because niceTicks needs a
    // range that is not empty.
    const double top = 1.05 * double(largest) > 0.0 ? 1.05 * double(largest) : 1.0;
    const DoubleArray candidates = qv::niceTicks(0.0, top);
    setIndexTicks(axes, false, candidates, 0.0, top, table.antLen);
    // The last tick may lie above top. With a tallest bar of 200, top is 210, the step 25 and the
    // last tick 225, so the axis runs from -2.25 to 225.
    const double lastTick = candidates.empty() ? top : candidates.back();
    axes.yMin = -0.01 * lastTick;
    axes.yMax = std::max(top, lastTick);
    axes.yLimitsSet = true;
    qv::saveFigure(run.plots, std::move(figure));
}

// Drawn in the order listed, which keeps the figures in plot-number order.
const PlotFamily kTimeFamilies[] = {
    {200, "ra", " Spectrum Average by Right Ascension", plotFamilyRa},
    {300, "utc", " Spectrum Average by UTC day", plotFamilyUtc},
    {400, "sid", " Spectrum Average by Sidereal day", plotFamilySid},
};
// The sorted family has to stay first: plotFamiliesByValue takes the base of entry 0 to decide
// which columns to sort ahead.
const PlotFamily kValueFamilies[] = {
    {500, "sorted", " Spectrum Average Sorted by Value", plotFamilySorted},
    {600, "hist", " Spectrum Average Histogram", plotFamilyHist},
    {700, "cal", " Spectrum Average by Calendar Day", plotFamilyCal},
    {800, "slope", " Spectrum Average Value Slope", plotFamilySlope},
};

}  // namespace

RunSplit splitRunsOf(RunFamily family, const SampleTable& table, const Int64Array& timeOrder,
                     const DoubleArray& calendar) {
    RunSplit split;
    const int64_t n = int64_t(timeOrder.size());
    // Reading t0 below needs at least one sample; an empty table gives a split without runs.
    if (n == 0) return split;
    split.runs.reserve(8);
    split.rows.reserve(size_t(n));
    split.x.reserve(size_t(n));
    auto timeAt = [&](int64_t k) { return table.at(timeOrder[size_t(k)], kColTimeUtcMjd); };
    const double t0 = timeAt(0);
    // Appends the points of positions first .. end-1 as one run.
    auto addRun = [&](int64_t first, int64_t end, int32_t colour) {
        // first and last are positions in the time order, both inclusive. begin and end mark the
        // drawn points in split.rows and split.x, with end exclusive. They differ once a sample is
        // skipped, and a run whose samples are all skipped has begin equal to end.
        RunSplit::Run r;
        r.first = first;
        r.last = end - 1;
        r.begin = split.rows.size();
        r.colorIndex = colour;
        for (int64_t k = first; k < end; ++k) {
            const int64_t row = timeOrder[size_t(k)];
            if (outsideRuns(family, table.at(row, kColTimeUtcMjd))) continue;
            split.rows.push_back(row);
            split.x.push_back(runX(family, table, calendar, row, t0));
        }
        r.end = split.rows.size();
        split.runs.push_back(r);
    };
    double dayStart = t0;
    int32_t colour = kFirstRunColour;
    int64_t start = 0;
    for (int64_t k = 1; k < n; ++k) {
        const int64_t row = timeOrder[size_t(k)];
        const int64_t before = timeOrder[size_t(k - 1)];
        bool newRun = false;
        switch (family) {
            case RunFamily::Ra:
                // Right ascension grows with time until it wraps, so a fall such as 23.9 to 0.1
                // starts a run. A NaN on either side compares false and makes no cut.
                newRun = table.at(before, kColRaH) > table.at(row, kColRaH);
                break;
            case RunFamily::Utc: {
                const int64_t day = qv::truncToInt64(table.at(row, kColTimeUtcMjd));
                // A time without a day number does not cut. The first good time after one does,
                // because any real day is greater than INT64_MIN.
                newRun = day != INT64_MIN && day > qv::truncToInt64(table.at(before, kColTimeUtcMjd));
                break;
            }
            case RunFamily::Sid:
                // A long gap moves the day start on by one sidereal day per cut.
                newRun = timeAt(k) > dayStart + kSiderealDayDays;
                if (newRun) dayStart += kSiderealDayDays;
                break;
            case RunFamily::Cal:
                // Both neighbours must have finite times, since a calendar day made from a time
                // that is not finite would cut at random places. Otherwise a fall, as from 365 on
                // 31 December to 0 on 1 January, starts a run.
                newRun = !outsideRuns(family, table.at(before, kColTimeUtcMjd)) &&
                         !outsideRuns(family, table.at(row, kColTimeUtcMjd)) &&
                         calendar[size_t(before)] > calendar[size_t(row)];
                break;
        }
        if (!newRun) continue;
        // Closes the run before position k, which then opens the next one in the next colour;
        // after colour 7 comes 1 again.
        addRun(start, k, colour);
        colour = colour == kLastRunColour ? kFirstRunColour : colour + 1;
        start = k;
    }
    // The last run has no cut after it and is added here, so a table with samples yields at least
    // one run.
    addRun(start, n, colour);
    return split;
}

// Joins the shared split with the values of one signal. The column must have a value for each
// table row, because split.rows holds row numbers, not positions in the time order.
std::vector<RunSeries> runSeriesOf(const RunSplit& split, const DoubleArray& column) {
    std::vector<RunSeries> runs(split.runs.size());
    for (size_t i = 0; i < split.runs.size(); ++i) {
        const RunSplit::Run& r = split.runs[i];
        printRunLine(r.first, r.last);
        RunSeries& series = runs[i];
        series.colorIndex = r.colorIndex;
        series.x.assign(split.x.begin() + ptrdiff_t(r.begin), split.x.begin() + ptrdiff_t(r.end));
        series.y.resize(r.end - r.begin);
        // j counts through the points of all runs, and subtracting r.begin makes it an index into
        // this run's series.
        for (size_t j = r.begin; j < r.end; ++j) series.y[j - r.begin] = column[size_t(split.rows[j])];
    }
    return runs;
}

// Does both steps for a single column read from the table, without keeping the split for further
// columns.
std::vector<RunSeries> splitRuns(RunFamily family, const SampleTable& table, const Int64Array& timeOrder,
                                 const DoubleArray& calendar, int64_t column) {
    return runSeriesOf(splitRunsOf(family, table, timeOrder, calendar), tableColumn(table, column));
}

// Measures each time from the latest 1 March and adds 60, modulo 366. Counting from March puts the
// leap day at the end of the year, so 1 March is day 60 in every year within the table. Noon of 1
// March 1950, 33341.5, gives 60.5; 1 January is 306 days after 1 March, and 366 wraps to 0.
DoubleArray calendar366Days(const SampleTable& table) {
    double starts[kYearStarts];
    double start = kFirstMarch1949Mjd;
    for (int k = 0; k < kYearStarts; ++k) {
        // The step to 1 March of a year passes that year's February, so the year reached decides
        // between 365 and 366. Divisibility by 4 is enough for 1950 to 2050, as 2000 was a leap
        // year.
        start += (kFirstStartYear + k) % 4 == 0 ? 366.0 : 365.0;
        starts[k] = start;
    }
    // A negative sample count is taken as 0, since its conversion to size_t would be enormous.
    DoubleArray days(size_t(std::max<int64_t>(table.antLen, 0)));
    for (int64_t row = 0; row < int64_t(days.size()); ++row) {
        const double t = table.at(row, kColTimeUtcMjd);
        // The latest year start not after t (none for a NaN or an earlier time).
        const double* after = std::upper_bound(starts, starts + kYearStarts, t);
        // The NaN test is needed because upper_bound returns the end of the table for a NaN, not
        // its start. A NaN or a time before March 1950 gets d = 0 and so day 60; times after the
        // last year start count on from it.
        const double d = std::isnan(t) || after == starts ? 0.0 : t - after[-1];
        double day = std::fmod(d + kFirstMarchDay, kCalendarYearDays);
        if (day < 0.0) day += kCalendarYearDays;
        days[size_t(row)] = day;
    }
    return days;
}

// A first pass finds the range of the finite values, a second counts them into equal bins. NaN and
// infinite values are left out of both, so the counts add up to h.finite.
Histogram histogramOf(const DoubleArray& values) {
    Histogram h;
    h.counts.assign(size_t(kHistogramBins), 0);
    double vmin = HUGE_VAL, vmax = -HUGE_VAL;
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        ++h.finite;
        vmin = std::min(vmin, v);
        vmax = std::max(vmax, v);
    }
    // Leaves the counts at zero; plotFamilyHist checks finite before it uses the limits.
    if (h.finite == 0) return h;
    h.vmin = vmin;
    h.vmax = vmax;
    h.lo = vmin;
    h.hi = vmax;
    // Equal values would give bins of width 0, so the range becomes 1 wide around them. A table of
    // zeros runs from -0.5 to 0.5 and lands in bin 50.
    if (vmin == vmax) {
        h.lo = vmin - 0.5;
        h.hi = vmax + 0.5;
    }
    const double w = (h.hi - h.lo) / double(kHistogramBins);
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        // The largest value sits on the upper edge: for values from 0 to 10 the width is 0.1 and
        // 10 gives 100, one past the last bin, so it goes to bin 99.
        int64_t bin = qv::truncToInt64((v - h.lo) / w);
        // Out-of-range quotients (and INT64_MIN from a zero or infinite width) clamp to the end bins.
        if (bin >= kHistogramBins - 1) bin = kHistogramBins - 1;
        if (bin <= 0) bin = 0;
        ++h.counts[size_t(bin)];
    }
    return h;
}

// Entry i is the change from sample i to i + 1 per day. Arrays of different length are used up to
// the shorter one, and fewer than two samples give no slopes.
DoubleArray slopesOf(const DoubleArray& values, const DoubleArray& times) {
    const int64_t n = int64_t(std::min(values.size(), times.size()));
    DoubleArray slopes(size_t(n > 1 ? n - 1 : 0));
    for (int64_t i = 0; i + 1 < n; ++i) {
        double dt = times[size_t(i + 1)] - times[size_t(i)];
        // Two samples with the same time would divide by 0. With the tiny step, equal values give
        // slope 0 instead of NaN, and a change of 2 gives about 2e14.
        if (dt == 0.0) dt = kZeroTimeStep;
        slopes[size_t(i)] = (values[size_t(i + 1)] - values[size_t(i)]) / dt;
    }
    return slopes;
}

void plotFamiliesByTime(PlotterRun& run) {
    for (const PlotFamily& family : kTimeFamilies) plotSignalFamily(run, family);
}

void plotFamiliesByValue(PlotterRun& run) {
    // The sorted family's columns within the plot range are sorted at once on
    // helper threads (the same sort of the same values, so the same order),
    // not one after another on this thread between the figures.
    const PlotRange& range = run.settings.qvVeskPlotRangeL;
    std::vector<std::optional<DoubleArray>>& ahead = run.state.derived.sortedColumns;
    // All ten slots exist before the threads start, so each piece writes to its own element and
    // the vector does not change size under them.
    ahead.assign(10, std::nullopt);
    const int64_t base = kValueFamilies[0].base;
    const SampleTable& table = run.state.table;
    columnOf(table, run.state.derived, 10);  // every column gathered before the threads read them
    const std::vector<DoubleArray>& columns = run.state.derived.columns;
    qv::runPieces(10, kSortThreads, [&](int64_t i) {
        const int64_t number = base + 10 * i;
        // The slot stays empty. If such a figure is drawn after all, plotFamilySorted sorts its
        // column itself.
        if (number < range.low || number > range.high) return;
        // Sorts a copy: the histogram, calendar and slope families read the same columns later,
        // and the last two need them in row order.
        DoubleArray values = columns[size_t(10 + i)];
        qv::sortDoubles(values);
        ahead[size_t(i)] = std::move(values);
    });
    for (const PlotFamily& family : kValueFamilies) plotSignalFamily(run, family);
    // Releases the sorted copies whose figures were not drawn; the drawn ones were moved out by
    // plotFamilySorted.
    ahead.clear();
}

}  // namespace qvvesk
