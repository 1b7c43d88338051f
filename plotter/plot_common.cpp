/*
 * Supplies the pieces that plots over sample number share: time labels, value ranges, cached table
 * columns, tick lists and the drawing of one column. Drawing a column makes a figure, adds the
 * line, sets the x axis, applies fixed y limits if asked and saves the figure. The columns, the
 * time order and the labelled sample axis are built on first use and kept in the run's derived
 * data. Nothing here clears them, so the table rows must be final before the first request.
 */
#include "plotter/plot_common.h"

#include <algorithm>
#include <cmath>

#include "explorer_common/explorer_containers.h"
#include "plot/ticks.h"
#include "runtime/calendar.h"
#include "runtime/sorting.h"
#include "runtime/text.h"
#include "runtime/work_pieces.h"

namespace qvvesk {

namespace {

constexpr double kMsPerDayDouble = 86400000.0;
constexpr int64_t kMsPerHour = 3600000;
constexpr int64_t kMsPerMinute = 60000;
// Beyond this many days the calendar routines leave their exact range.
constexpr double kMaxDateDays = 4611686018427387904.0;  // 2^62
constexpr double kCrowdedLastTickFraction = 0.975;
const char kUnknownClock[] = "??:??";

// Milliseconds of a day fraction (0 <= fraction < 1), rounded; a result of a
// whole day is carried by the caller.
int64_t roundedMsOfDay(double fraction) { return qv::truncToInt64(std::floor(fraction * kMsPerDayDouble + 0.5)); }

// Cuts to whole minutes and does not round: 45000000 ms gives 12:30, and 86399999 ms gives 23:59.
// The input must be below one day, or the hour would reach 24.
String clockText(int64_t msOfDay) {
    return qv::formatString("%02lld:%02lld", (long long)(msOfDay / kMsPerHour),
                            (long long)(msOfDay / kMsPerMinute % 60));
}

// Label for a final tick that already stands at the last sample. With withTime the row of that
// sample is read, so it must exist.
String lastSampleLabel(const SampleTable& table, const DoubleArray& ticks, bool withTime) {
    const int64_t last = table.lastSample;
    // An empty label keeps the tick mark but avoids printing over its neighbour.
    if (lastTickCrowded(ticks, last)) return String();
    String label = qv::formatThousands(last);
    if (withTime) label += "  " + sampleTimeLabel(table.at(last, kColTimeUtcMjd));
    return label;
}

}  // namespace

// Hour and minute of a day number. Subtracting the floor keeps the fraction positive for negative
// days too: -0.25 becomes 0.75, which is 18:00.
String sampleTimeLabel(double mjd) {
    if (!std::isfinite(mjd)) return kUnknownClock;
    const int64_t ms = roundedMsOfDay(mjd - std::floor(mjd));
    if (ms == INT64_MIN) return kUnknownClock;
    // A time within half a millisecond of midnight rounds up to 86400000 ms; the carry turns that
    // into 00:00 instead of 24:00. The day is dropped because only the clock is shown.
    return clockText(qv::carryMilliseconds(0, ms).ms);
}

// Date and clock of a modified Julian day, so 60000.5 gives 2023-02-25, three spaces and 12:00.
// Values that are not finite or are too large for the calendar give nan.
String mjdDateTimeText(double mjd) {
    if (!std::isfinite(mjd) || std::fabs(mjd) >= kMaxDateDays) return "nan";
    const double dayFloor = std::floor(mjd);
    const int64_t ms = roundedMsOfDay(mjd - dayFloor);
    if (ms == INT64_MIN) return "nan";
    // Here the carried day matters: rounding up to midnight must move the date as well as the
    // clock.
    const qv::DayMs when = qv::carryMilliseconds(qv::truncToInt64(dayFloor), ms);
    const qv::CivilDate date = qv::civilFromMjd(when.day);
    return qv::formatString("%04lld-%02lld-%02lld   ", (long long)date.year, (long long)date.month,
                            (long long)date.day) +
           clockText(when.ms);
}

ValueRange nanPropagatingRange(const double* values, int64_t n) {
    ValueRange range;
    for (int64_t i = 0; i < n; ++i) {
        const double x = values[i];
        // Needs its own test, because std::max and std::min with the running value first would
        // silently skip a NaN. One NaN makes both ends NaN.
        if (std::isnan(x)) return ValueRange{NAN, NAN};
        range.max = std::max(range.max, x);
        range.min = std::min(range.min, x);
    }
    return range;
}

// Ignores NaN and infinities. With no finite value the range keeps its initial state, so callers
// must allow for that.
ValueRange finiteRange(const double* values, int64_t n) {
    ValueRange range;
    for (int64_t i = 0; i < n; ++i) {
        const double x = values[i];
        if (!std::isfinite(x)) continue;
        range.max = std::max(range.max, x);
        range.min = std::min(range.min, x);
    }
    return range;
}

DoubleArray tableColumn(const SampleTable& table, int64_t column) {
    // A negative row count is raised to 0 first, since converting it to size_t would ask for a
    // huge array.
    DoubleArray v(size_t(std::max<int64_t>(table.antLen, 0)));
    for (int64_t row = 0; row < int64_t(v.size()); ++row) v[size_t(row)] = table.at(row, column);
    return v;
}

// The first request copies all columns, and later ones only return a reference, which holds as
// long as derived.columns is not changed. An empty list means not built yet, so the first call
// must not run at the same time as another on the same data.
const DoubleArray& columnOf(const SampleTable& table, DerivedFromRows& derived, int64_t column) {
    if (derived.columns.empty()) {
        derived.columns.resize(size_t(kQvbColumns));
        // Each piece writes only its own element of the list sized just before, so the pieces need
        // no lock.
        qv::runPieces(kQvbColumns, qv::helperThreadCount(),
                      [&](int64_t c) { derived.columns[size_t(c)] = tableColumn(table, c); });
    }
    return derived.columns[size_t(column)];
}

// Stores the row numbers sorted by time, leaving the rows themselves in table order.
void buildTimeOrder(const SampleTable& table, DerivedFromRows& derived) {
    if (!derived.timeOrder.empty()) return;
    const DoubleArray& times = columnOf(table, derived, kColTimeUtcMjd);
    derived.timeOrder = qv::argsortValues(times.data(), int64_t(times.size()));
}

qv::Figure newFileFigure(const qv::PlotContext& plots, const String& fileName) {
    return qv::newFigure(plots, fileName);
}

// Tick candidates for indexes 0 to m - 1 with a margin of 5% on both sides: m = 101 asks for -5 to
// 105. Fewer than two samples have no width, so a small fixed range around 0 is used.
DoubleArray indexTickRange(int64_t m) {
    if (m >= 2) return qv::niceTicks(-0.05 * double(m - 1), 1.05 * double(m - 1));
    return qv::niceTicks(-0.055, 0.055);
}

// True when the tick before the last lies beyond 97.5% of the last sample. With ticks ending 1000,
// 1020 the ratio is about 0.98, so the label of 1020 is left out.
bool lastTickCrowded(const DoubleArray& ticks, int64_t lastSample) {
    // The first two tests guard the index size() - 2 and the division by zero.
    return ticks.size() >= 2 && lastSample >= 1 &&
           ticks[ticks.size() - 2] / double(lastSample) > kCrowdedLastTickFraction;
}

// Runs once per axis, so the separator of the first call stays in the labels and later ones have
// no effect.
void buildSampleAxis(const SampleTable& table, SampleAxis& axis, const char* separator) {
    if (axis.built) return;
    axis.built = true;
    const int64_t last = table.lastSample;
    const DoubleArray candidates = indexTickRange(table.antLen);
    axis.ticks.clear();
    axis.labels.clear();
    // Kept ticks below the last one, gathered from the top down.
    for (int64_t i = int64_t(candidates.size()) - 2; i >= 0; --i) {
        const int64_t v = qv::truncToInt64(candidates[size_t(i)]);
        // Drops ticks in the margins, and also keeps v a valid row for the time lookup below.
        if (v < 0 || v > last) continue;
        axis.ticks.push_back(candidates[size_t(i)]);
        axis.labels.push_back(qv::formatThousands(v) + separator +
                              sampleTimeLabel(table.at(v, kColTimeUtcMjd)));
    }
    // Ticks and labels were gathered in descending order and must be turned round together to stay
    // paired.
    std::reverse(axis.ticks.begin(), axis.ticks.end());
    std::reverse(axis.labels.begin(), axis.labels.end());
    if (!candidates.empty() && last >= 0) {
        // The highest candidate is replaced by the last sample itself. The tick goes in before its
        // label is made, because the crowding test compares it with the one before.
        axis.ticks.push_back(double(last));
        axis.labels.push_back(lastSampleLabel(table, axis.ticks, true));
    }
    const String lastTime = last >= 0 ? sampleTimeLabel(table.at(last, kColTimeUtcMjd)) : String(kUnknownClock);
    axis.label = "Sample Number (last=" + qv::formatThousands(last) + ") with UTC Hour:Min (last=" + lastTime + ")";
}

void applySampleAxis(const SampleTable& table, const SampleAxis& axis, qv::Axes& axes) {
    qv::setTicks(axes, true, axis.ticks, axis.labels);
    axes.xTickRotation = kIndexTickRotation;
    axes.xTickLabelsRightAligned = true;
    axes.xLabel = axis.label;
    axes.xMin = 0.0;
    // A table with one sample or none gets the range 0 to 1, so the axis never has zero width.
    axes.xMax = table.lastSample < 1 ? 1.0 : double(table.lastSample);
    axes.xLimitsSet = true;
}

// Ticks for an axis that counts positions up to highest. Candidates outside 0 to highest are
// dropped, except the last one, which is kept as it is: for -20, 0, 20 and so on to 120 with
// highest 99, the ticks are 0 to 80 and 120.
void setIndexTicks(qv::Axes& axes, bool isX, const DoubleArray& candidates, double lo, double hi, int64_t highest) {
    const qv::TickFormat format = qv::tickOffsetAndPower(candidates, lo, hi);
    DoubleArray ticks;
    StringList labels;
    for (int64_t i = int64_t(candidates.size()) - 2; i >= 0; --i) {
        const int64_t v = qv::truncToInt64(candidates[size_t(i)]);
        if (v < 0 || v > highest) continue;
        ticks.push_back(candidates[size_t(i)]);
        labels.push_back(qv::formatThousands(v));
    }
    std::reverse(ticks.begin(), ticks.end());
    std::reverse(labels.begin(), labels.end());
    if (!candidates.empty()) {
        ticks.push_back(candidates.back());
        labels.push_back(qv::formatTickLabel(candidates.back(), format));
    }
    qv::setTicks(axes, isX, ticks, labels);
    if (isX) {
        axes.xTickRotation = kIndexTickRotation;
        axes.xTickLabelsRightAligned = true;
    }
}

void qvVeskPlotColumnBySample(PlotterRun& run, const String& fileName, const DoubleArray& y, const String& xLabel,
                              double yMin, double yMax, bool fixedY, const char* colour, const String& yLabel) {
    const SampleTable& table = run.state.table;
    qv::Figure figure = newFileFigure(run.plots, fileName);
    qv::Axes& axes = figure.axes;
    qv::addLineSeries(axes, qv::newLineSeriesXY(DoubleArray(), y, colour, kLineWidthPt));
    // An empty label selects the shared axis with clock times; otherwise the caller's label is
    // used with plain sample numbers.
    if (xLabel.empty()) {
        SampleAxis& axis = run.state.derived.sampleAxis;
        buildSampleAxis(table, axis, "  ");
        applySampleAxis(table, axis, axes);
    } else {
        DoubleArray ticks = indexTickRange(int64_t(y.size()));
        StringList labels;
        for (double t : ticks) labels.push_back(qv::formatThousands(qv::truncToInt64(t)));
        if (!ticks.empty()) {
            // Overwritten before the label is made, since lastSampleLabel judges crowding from the
            // finished tick list.
            ticks.back() = double(table.lastSample);
            labels.back() = lastSampleLabel(table, ticks, false);
        }
        qv::setTicks(axes, true, ticks, labels);
        axes.xTickRotation = kIndexTickRotation;
        axes.xTickLabelsRightAligned = true;
        axes.xLabel = xLabel;
        axes.xMin = 0.0;
        axes.xMax = double(std::max<int64_t>(table.lastSample, 1));
        axes.xLimitsSet = true;
    }
    axes.yLabel = yLabel;
    if (fixedY) {
        axes.yMin = yMin;
        axes.yMax = yMax;
        axes.yLimitsSet = true;
    }
    // The figure is moved away here, so axes, which refers into it, must not be used afterwards.
    qv::saveFigure(run.plots, std::move(figure));
}

// A single NaN among the values makes all three printed figures NaN. The pairwise sum keeps
// rounding error small on long columns.
void printValueStatistics(const char* name, const DoubleArray& values) {
    const ValueRange range = nanPropagatingRange(values.data(), int64_t(values.size()));
    const double average = qv::pairwiseSumContiguous(values.data(), int64_t(values.size())) / double(values.size());
    qv::printOut("                         %sMax = %s\n                         %sAvg = %s\n"
                 "                         %sMin = %s\n",
                 name, qv::formatFloatRepr(range.max).c_str(), name, qv::formatFloatRepr(average).c_str(), name,
                 qv::formatFloatRepr(range.min).c_str());
}

}  // namespace qvvesk
