// Plots 516 and 517: the average and the maximum over velocity of each
// longitude's averaged spectrum, drawn as vertical stems.
#pragma once

#include <cstdint>

#include "galaxy/settings.h"
#include "galaxy/state.h"
#include "plot/plot_context.h"

namespace qvbrin {

// Stem tops are the value times this scale; their bottoms sit at the
// unscaled smallest value.
constexpr double kStemTopScale = 211.061103656;

// 361 values, one per longitude column: the column's largest value (from
// -1e300) with useMaximum, else the sum of its rows in row order over the row
// count. Every value at or below the smallest becomes NaN (no stem); the
// smallest itself goes to smallest.
DoubleArray velGLonAvgMaxValues(const GalDataSet& data, bool useMaximum, double& smallest);

// Plot 516 (average, useMaximum false) or 517 (maximum): lowers the countdown
// once; drawn when the range covers plotNumber and there is data.
void plotVelGLonAvgMax(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots,
                       uint32_t plotNumber, bool useMaximum);

}  // namespace qvbrin
