// What every plot of qvVesk is built with: the time texts, the NaN-propagating
// range, the time order of the samples, the one way a figure starts, the
// shared sample-number axis, index ticks and the figure of one value per
// sample.
#pragma once

#include <cmath>
#include <cstdint>

#include "plot/figure.h"
#include "plot/plot_context.h"
#include "plotter/run.h"
#include "plotter/state.h"

namespace qvvesk {

// Line width of every plotter line, points.
constexpr double kLineWidthPt = 1.5;
// Rotation of the tick labels along a sample-number or index axis, degrees.
constexpr double kIndexTickRotation = 45.0;

// "HH:MM" of the UTC time of a TimeUtcMjd value: the day fraction rounded to
// the millisecond, 24:00 read as 00:00. "??:??" for a time that is not finite.
String sampleTimeLabel(double mjd);
// "YYYY-MM-DD   HH:MM" of a TimeUtcMjd value rounded to the millisecond
// (seconds dropped); "nan" for a time that is not finite or beyond any date.
String mjdDateTimeText(double mjd);

// Largest and smallest of n values; a value that is not a number makes both
// NaN. With no values max is -inf and min +inf.
struct ValueRange {
    double max = -HUGE_VAL;
    double min = HUGE_VAL;
};
ValueRange nanPropagatingRange(const double* values, int64_t n);
// Largest and smallest of the finite values among n; with none max is -inf
// and min +inf.
ValueRange finiteRange(const double* values, int64_t n);

// One column of the table in table order.
DoubleArray tableColumn(const SampleTable& table, int64_t column);
// The same column from derived.columns, which it first fills with every
// column of the table (on helper threads) when they are not built.
const DoubleArray& columnOf(const SampleTable& table, DerivedFromRows& derived, int64_t column);

// The rows ordered by TimeUtcMjd ascending (equal times keep table order; a
// time that is not a number sorts last). Builds it only when it is empty.
void buildTimeOrder(const SampleTable& table, DerivedFromRows& derived);

// A new figure with the run's title text and grid flag; the plotter's only
// way to start a figure.
qv::Figure newFileFigure(const qv::PlotContext& plots, const String& fileName);

// Tick candidates of an axis over m points (index 0 .. m-1): nice ticks
// from -5 % to 105 % of the index span, or of -0.055 .. 0.055 for one point.
DoubleArray indexTickRange(int64_t m);

// The label of the last tick of a sample axis sits on the last sample number;
// it stays empty when the tick before it lies above 97.5 % of that number.
bool lastTickCrowded(const DoubleArray& ticks, int64_t lastSample);

// Builds the shared sample axis once (no-op when built): ticks over the rows
// labelled sample number + separator + "HH:MM" of that row, the last tick on
// the last sample (two blanks before its time), and the axis label.
void buildSampleAxis(const SampleTable& table, SampleAxis& axis, const char* separator);
// Copies the axis into the axes: ticks, labels rotated and end-anchored, the
// x label and fixed x limits 0 .. max(last sample number, 1).
void applySampleAxis(const SampleTable& table, const SampleAxis& axis, qv::Axes& axes);

// Ticks of an index axis over m points, standard labels, then (from the
// second-to-last down) those whose whole part lies outside 0 .. highest are
// dropped and the rest relabelled with thousands separators; the last tick
// keeps its standard label. Set on the x axis rotated and end-anchored.
void setIndexTicks(qv::Axes& axes, bool isX, const DoubleArray& candidates, double lo, double hi, int64_t highest);

// One figure of one value per index: with an empty x label the shared sample
// axis, else index ticks over the values labelled with their whole part and
// the last tick on the last sample number. Fixed y limits when fixedY.
void qvVeskPlotColumnBySample(PlotterRun& run, const String& fileName, const DoubleArray& y, const String& xLabel,
                              double yMin, double yMax, bool fixedY, const char* colour, const String& yLabel);

// Maximum, average and minimum of the values printed as three lines
// "<25 blanks><name>Max = ...", "...Avg = ...", "...Min = ...".
void printValueStatistics(const char* name, const DoubleArray& values);

}  // namespace qvvesk
