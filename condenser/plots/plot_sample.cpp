/*
 * Builds line figures from per-sample values: plain series, raw spectrum averages, the seconds
 * between raw samples, and scaled traces stacked at offsets. The plot functions print the progress
 * line, build a figure and save it; those that take a plot number, and plotRawAntRefAvg, call
 * plotGate first and stop when it refuses. Functions that return a figure neither print nor save.
 * Masks from the state choose which raw samples belong to a series, and NaN stands for a sample
 * left out until fillSeriesGaps replaces it.
 */
#include "condenser/plots/plot_sample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "condenser/core/plot_catalogue.h"
#include "condenser/core/settings.h"
#include "condenser/core/spectra_stats.h"
#include "condenser/core/state.h"
#include "condenser/plots/figure_repeats.h"
#include "condenser/plots/plot_axes.h"
#include "condenser/plots/plot_gate.h"
#include "plot/render.h"
#include "runtime/sorting.h"
#include "runtime/sums.h"
#include "runtime/text.h"

namespace qvmerk {

namespace {

// Raw-sample plots draw their values as connected discs of 6 pt.
constexpr int32_t kDiscMarker = 1;
constexpr double kDiscMarkerPx = 25.0;
// Plot 191: every trace spans this much on either side of its offset.
constexpr double kSigProgHalfBand = 93.0;
// Seconds-between plots of the raw samples show at most this y range.
constexpr double kRawSecondsRangeMax = 400.0;
constexpr double kSecondsPerDay = 86400.0;

constexpr int64_t kPlot201 = 201;
// Plot 201G is the second file of plot 201.
constexpr size_t kPlot201GPart = 1;
constexpr const char kTooFewSamplesText[] = "      Warning: Can not create this plot with less than 2 samples";

qv::LineSeries discSeries(const DoubleArray& values, const char* colorName) {
    qv::LineSeries series = qv::newLineSeries(values, colorName);
    series.markerKind = kDiscMarker;
    series.markerSize = kDiscMarkerPx;
    return series;
}

String rawSamplesUseText(const Settings& settings) {
    return "\n\n qvMerkRawSamplesUseL = " + qv::formatIntList(settings.qvMerkRawSamplesUseL);
}

// The values with NaN wherever the mask byte is 0 (or missing).
DoubleArray maskedValues(const DoubleArray& values, const ByteArray& mask) {
    // Works on a copy of the same length, so each kept value stays at its raw sample index and
    // masked series line up with the unmasked one.
    DoubleArray out = values;
    for (size_t i = 0; i < out.size(); ++i)
        if (i >= mask.size() || mask[i] == 0) out[i] = NAN;
    return out;
}

// Times, in days, of the raw samples the mask keeps (all without a mask).
DoubleArray keptSampleDays(const CondenserState& state, const ByteArray* mask) {
    DoubleArray days;
    // Bounded by both the raw sample count and the time list; a negative rawLen counts as 0.
    const size_t n = std::min(size_t(state.rawLen > 0 ? state.rawLen : 0), state.rawSampleTime.size());
    for (size_t k = 0; k < n; ++k) {
        if (mask != nullptr && (k >= mask->size() || (*mask)[k] == 0)) continue;
        const SampleTime& time = state.rawSampleTime[k];
        // Day and seconds join into one number so that differences hold across midnight: day 1 at
        // 86390 s and day 2 at 10 s lie 20 s apart.
        days.push_back(double(time.day) + time.seconds / kSecondsPerDay);
    }
    return days;
}

// The middle of the sorted values, or the mean of the two middle ones.
double medianOf(DoubleArray values) {
    // Without this, n / 2 - 1 would wrap around for n = 0.
    if (values.empty()) return NAN;
    // The array was taken by value, so sorting leaves the caller's sample order alone. For 9, 1,
    // 4, 2 the middle pair is 2 and 4, giving 3.
    qv::sortDoubles(values);
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Adds a half and truncates, so 2.4 gives 2 and 2.5 gives 3 for the labels' whole seconds.
int64_t roundHalfUp(double value) { return qv::truncToInt64(value + 0.5); }

}  // namespace

// One NaN makes all three results NaN. Empty input keeps the starting values: max -INFINITY, avg
// NaN, min INFINITY.
ValueSummary summarizeValues(std::span<const double> values) {
    ValueSummary summary{-INFINITY, NAN, INFINITY};
    for (double v : values) {
        // Tested explicitly because both comparisons below are false for NaN and would silently
        // skip it. Leaving the loop is enough: the sum further down still reads every value and
        // turns NaN by itself.
        if (std::isnan(v)) {
            summary.max = NAN;
            summary.min = NAN;
            break;
        }
        if (v > summary.max) summary.max = v;
        if (v < summary.min) summary.min = v;
    }
    if (!values.empty()) summary.avg = qv::pairwiseSum(values.data(), int64_t(values.size())) / double(values.size());
    return summary;
}

// Does not consult the gate, so a caller that needs it goes through plotBySampleIfRequested. The y
// limits apply only when exactly two are given; any other size leaves yLimitsSet untouched.
void plotBySample(const Settings& settings, CondenserState& state, qv::PlotContext& plots, const String& fileName,
                  const DoubleArray& values, const DoubleArray& yLimits, const char* colorName,
                  const String& yLabel) {
    printPlottingLine(state, fileName);
    const ValueSummary summary = summarizeValues(values);
    qv::printOut("                         Max = %s\n                         Avg = %s\n"
                 "                         Min = %s\n",
                 qv::formatFloatRepr(summary.max).c_str(), qv::formatFloatRepr(summary.avg).c_str(),
                 qv::formatFloatRepr(summary.min).c_str());

    qv::Figure figure = qv::newFigure(plots, fileName);
    qv::Axes& axes = figure.axes;
    qv::addLineSeries(axes, qv::newLineSeries(values, colorName));
    antSampleAxisTicks(settings, state, axes);
    axes.yLabel = yLabel;
    if (yLimits.size() == 2) {
        axes.yMin = yLimits[0];
        axes.yMax = yLimits[1];
        axes.yLimitsSet = true;
    }
    saveCondenserFigure(state, plots, std::move(figure));
}

void plotBySampleIfRequested(const Settings& settings, CondenserState& state, qv::PlotContext& plots,
                             int64_t plotNumber, const String& fileName, const DoubleArray& values,
                             const char* colorName, const String& yLabel, double yMin, double yMax) {
    if (!plotGate(state, plotNumber)) return;
    plotBySample(settings, state, plots, fileName, values, bySampleYLimits(yMin, yMax), colorName, yLabel);
}

// Equal bounds mean no fixed range: 0 and 0 give an empty array, which plotBySample takes as no
// limits.
DoubleArray bySampleYLimits(double yMin, double yMax) {
    if (yMin == yMax) return DoubleArray();
    return DoubleArray{yMin, yMax};
}

void plotRawAvgBySample(const Settings& settings, CondenserState& state, qv::PlotContext& plots, int64_t plotNumber,
                        const String& fileName, const char* signalWord, const char* yTitle) {
    // The gate comes before the printed line, which therefore shows the countdown already lowered
    // for this plot.
    if (!plotGate(state, plotNumber)) return;
    printPlottingLine(state, fileName);
    qv::Figure figure = qv::newFigure(plots, fileName);
    qv::Axes& axes = figure.axes;
    qv::addLineSeries(axes, discSeries(sampleMeans(state.raw), "g"));
    rawSampleAxisTicks(settings, state, axes, signalWord);
    axes.yLabel = String(yTitle) + rawSamplesUseText(settings);
    qv::saveFigure(plots, std::move(figure));
}

// Each gap takes the value before it, and a leading gap takes the second value: NaN, 3, NaN, 5
// becomes 3, 3, 3, 5. With two or more NaN in front, those stay NaN, as does a lone NaN.
void fillSeriesGaps(DoubleArray& values) {
    if (values.size() >= 2 && std::isnan(values[0])) values[0] = values[1];
    // Must run upwards, since a run of gaps is filled by carrying the value just written.
    for (size_t i = 1; i < values.size(); ++i)
        if (std::isnan(values[i])) values[i] = values[i - 1];
}

// Draws the averages of all raw samples with the Ant and Ref subsets as unbroken lines. With
// averages 5, 6, 7, 8 and an Ant mask of 0, 1, 0, 1, masking gives NaN, 6, NaN, 8 and filling
// gives 6, 6, 6, 8.
qv::Figure newRawAntRefAvgFigure(const Settings& settings, const CondenserState& state,
                                 const qv::PlotContext& plots) {
    const DoubleArray all = sampleMeans(state.raw);
    DoubleArray ant = maskedValues(all, state.antMask);
    DoubleArray ref = maskedValues(all, state.refMask);
    fillSeriesGaps(ref);
    fillSeriesGaps(ant);

    qv::Figure figure = qv::newFigure(plots, plotFilePart(kPlot201, kPlot201GPart));
    qv::Axes& axes = figure.axes;
    qv::addLineSeries(axes, discSeries(all, "g"));
    qv::addLineSeries(axes, discSeries(ref, "violet"));
    qv::addLineSeries(axes, discSeries(ant, "b"));
    rawSampleAxisTicks(settings, state, axes, "Raw");
    axes.yLabel = "Last Raw Spectrum Average   (Ant = blue, Ref = violet)" + rawSamplesUseText(settings);
    return figure;
}

void plotRawAntRefAvg(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    if (!plotGate(state, kPlot201)) return;
    printPlottingLine(state, plotFilePart(kPlot201, kPlot201GPart));
    qv::saveFigure(plots, newRawAntRefAvgFigure(settings, state, plots));
}

// A null mask uses every raw sample. The count is only printed in the label and is not compared
// with the number of samples the mask keeps.
qv::Figure newSecondsBetweenFigure(const CondenserState& state, const qv::PlotContext& plots, const char* fileName,
                                   const ByteArray* mask, const char* colorName, const char* signalName,
                                   int64_t count) {
    qv::Figure figure = qv::newFigure(plots, String(fileName));
    qv::Axes& axes = figure.axes;

    const DoubleArray days = keptSampleDays(state, mask);
    DoubleArray gaps;
    // Written as k + 1 < size because size - 1 would wrap around for an empty list. N times give N
    // - 1 gaps, so one sample or none leads to the warning figure.
    for (size_t k = 0; k + 1 < days.size(); ++k) gaps.push_back((days[k + 1] - days[k]) * kSecondsPerDay);

    if (gaps.empty()) {
        qv::addTextLabel(axes, 0.0, 0.5, kTooFewSamplesText);
        axes.xMin = 0.0;
        axes.xMax = 1.0;
        axes.yMin = 0.0;
        axes.yMax = 1.0;
        axes.xLimitsSet = true;
        axes.yLimitsSet = true;
        axes.yLabel = qv::formatString("Seconds Between %lld %s Samples\n\n", (long long)count, signalName);
        return figure;
    }

    const ValueSummary summary = summarizeValues(gaps);
    const int64_t mean = roundHalfUp(summary.avg);
    const int64_t span = roundHalfUp(summary.max - summary.min);
    // The median shows the usual spacing when a pause pulls the mean away: gaps 10, 10, 10, 100
    // give median 10, mean 33 and span 90.
    const int64_t median = roundHalfUp(medianOf(gaps));
    qv::addLineSeries(axes, discSeries(gaps, colorName));
    axes.yLabel = qv::formatString("Seconds Between %lld %s Samples\n\nMedian=%lld  Mean=%lld  Span=%lld",
                                   (long long)count, signalName, (long long)median, (long long)mean,
                                   (long long)span);

    axes.xMin = 0.0;
    // Gap indexes start at 0, so 5 gaps end at 4. One or two gaps use 1, which keeps the axis from
    // having zero width.
    axes.xMax = gaps.size() < 3 ? 1.0 : double(gaps.size() - 1);
    axes.xLimitsSet = true;
    // Must come before the test below, which reads the y limits of the data.
    qv::dataLimits(axes);
    // Only the series named exactly "Raw" is cut to the fixed range; others keep the full data
    // range however long their gaps are.
    if (axes.yMax - axes.yMin > kRawSecondsRangeMax && String(signalName) == "Raw") {
        axes.yMin = 0.0;
        axes.yMax = kRawSecondsRangeMax;
        axes.yLimitsSet = true;
    }
    return figure;
}

// Calls no gate and leaves the countdown as it is, so the caller decides whether to draw.
void plotSecondsBetween(const CondenserState& state, qv::PlotContext& plots, const char* fileName,
                        const ByteArray* mask, const char* colorName, const char* signalName, int64_t count) {
    printPlottingLine(state, String(fileName));
    qv::saveFigure(plots, newSecondsBetweenFigure(state, plots, fileName, mask, colorName, signalName, count));
}

// Centres the values on their average, moves them to the offset and scales so that the farther
// extreme just reaches the half band. With max 10, avg 4 and min 1 the distances are 6 and 3, so
// the scale is 93 / 6 = 15.5: the top lands at offset + 93, the bottom at offset - 46.5. A NaN
// among the values makes the whole trace NaN.
void addSigProgTrace(qv::Axes& axes, std::span<const double> values, double offset, const char* colorName) {
    const ValueSummary summary = summarizeValues(values);
    const double above = summary.max - summary.avg;
    const double below = summary.avg - summary.min;
    double scale = above > below ? kSigProgHalfBand / above : kSigProgHalfBand / below;
    // A constant series has no spread to divide by; scale 0 replaces the unusable quotient and
    // draws a flat line at the offset.
    if (summary.max == summary.min) scale = 0.0;
    DoubleArray trace(values.size());
    for (size_t i = 0; i < values.size(); ++i) trace[i] = (values[i] - summary.avg) * scale + offset;
    qv::addLineSeries(axes, qv::newLineSeries(trace, colorName));
}

}  // namespace qvmerk
