// The plots drawn after the .qvb file: one line plot per column of the
// per-sample table qvMerkOut against the Ant sample number (100 to 119), and
// plot 191, which stacks seventeen per-sample traces of the signal stages,
// each scaled to the same height around its own line, with the galactic
// latitude and its plane crossings below them.
#pragma once

#include <cstdint>
#include <span>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "plot/figure.h"
#include "plot/plot_context.h"
#include "runtime/containers.h"

namespace qvmerk {

// Plots 100 to 119 (no 106), in number order.
void perSamplePlotsStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots);

// The galactic latitude trace of plot 191: the values scaled so that the
// larger of their extremes reaches 93 with the sign kept (0 for a constant
// list, NaN throughout when a value is NaN).
DoubleArray scaledLatitudeTrace(std::span<const double> latitudes);
// The last sample before each change of sign of the trace (positive against
// not positive), at most 20 of them.
Int64Array planeCrossings(std::span<const double> trace);

// Plot 191: gate, then the figure.
void signalProgressionPlot(const Settings& settings, CondenserState& state, qv::PlotContext& plots);
// The figure of plot 191, neither printed nor saved.
qv::Figure newSignalProgressionFigure(const Settings& settings, CondenserState& state, const qv::PlotContext& plots);

}  // namespace qvmerk
