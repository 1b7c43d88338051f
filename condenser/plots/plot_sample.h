// Per-sample plots: one value per sample against the sample number.
//
// plotBySample draws the .qvb columns and the per-sample averages and maxima
// of every signal over the Ant sample axis; plotRawAvgBySample and
// plotRawAntRefAvg draw the mean of every raw spectrum over the raw sample
// axis (plots 200, 201A, 201G); plotSecondsBetween draws the time between
// consecutive samples (201H, 201I, 201J); addSigProgTrace adds one trace of
// plot 191. The y-axis texts are labels; the title of every figure is the
// caption plotText.
#pragma once

#include <cstdint>
#include <span>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "plot/figure.h"
#include "plot/plot_context.h"
#include "runtime/containers.h"

namespace qvmerk {

using qv::ByteArray;
using qv::DoubleArray;
using qv::String;

// Largest, mean and smallest of a value list as the per-sample plots print
// them: the largest and smallest turn NaN at the first NaN (-inf and +inf for
// no values); the mean is the pairwise sum over the count (NaN for none).
struct ValueSummary {
    double max = 0.0;
    double avg = 0.0;
    double min = 0.0;
};
ValueSummary summarizeValues(std::span<const double> values);

// Draws values over the Ant sample axis; the caller has passed the plot gate.
// yLimits of exactly two entries fixes the y range; otherwise it comes from
// the data. Prints the "plotting" line and the Max, Avg and Min lines.
void plotBySample(const Settings& settings, CondenserState& state, qv::PlotContext& plots, const String& fileName,
                  const DoubleArray& values, const DoubleArray& yLimits, const char* colorName,
                  const String& yLabel);

// The gate of plotNumber, then plotBySample with the y range yMin .. yMax
// when the two differ (a NaN counts as differing), else the data's range.
void plotBySampleIfRequested(const Settings& settings, CondenserState& state, qv::PlotContext& plots,
                             int64_t plotNumber, const String& fileName, const DoubleArray& values,
                             const char* colorName, const String& yLabel, double yMin, double yMax);
// The y-limit list of plotBySampleIfRequested: [yMin, yMax] when they differ
// (a NaN counts as differing), else empty (the data's range).
DoubleArray bySampleYLimits(double yMin, double yMax);


// Plots 200 and 201A: gate, then the mean of every raw spectrum as connected
// green discs over the raw sample axis named signalWord.
void plotRawAvgBySample(const Settings& settings, CondenserState& state, qv::PlotContext& plots, int64_t plotNumber,
                        const String& fileName, const char* signalWord, const char* yTitle);

// A REF or Ant series with its gaps filled: a leading NaN takes the second
// value (when there are two or more), then every NaN the value before it.
void fillSeriesGaps(DoubleArray& values);

// Plot 201G (gate 201): the means of all raw spectra (green) with those of the
// REF samples (violet) and of the Ant samples (blue), gaps filled.
void plotRawAntRefAvg(const Settings& settings, CondenserState& state, qv::PlotContext& plots);
// The figure plotRawAntRefAvg saves, neither printed nor saved.
qv::Figure newRawAntRefAvgFigure(const Settings& settings, const CondenserState& state,
                                 const qv::PlotContext& plots);

// Plots 201H, 201I, 201J: seconds between consecutive raw samples whose mask
// byte is not 0 (every raw sample when mask is null). The caller has passed
// the gate. count is the sample count named in the y label.
void plotSecondsBetween(const CondenserState& state, qv::PlotContext& plots, const char* fileName,
                        const ByteArray* mask, const char* colorName, const char* signalName, int64_t count);
// The figure plotSecondsBetween saves, neither printed nor saved.
qv::Figure newSecondsBetweenFigure(const CondenserState& state, const qv::PlotContext& plots, const char* fileName,
                                   const ByteArray* mask, const char* colorName, const char* signalName,
                                   int64_t count);

// One trace of plot 191: the values scaled so that their largest deviation
// from their mean reaches 93, moved onto offset, as a plain line.
void addSigProgTrace(qv::Axes& axes, std::span<const double> values, double offset, const char* colorName);

}  // namespace qvmerk
