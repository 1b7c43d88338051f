// Sample-number x axes of the condenser's plots.
//
// Two x axes are shared by the per-sample plots: one over raw sample numbers
// (plots 200, 201A, 201G) and one over Ant sample numbers (plotBySample and
// plot 191). Every tick label shows the sample number with comma thousands
// separators and the sample's UTC "HH:MM"; the axis label names the last
// sample number and the last time. The Ant axis is computed once and kept in
// the state (antAxisTicks, antAxisLabels, antAxisXLabel) while
// antSampleTicksValid is set; rawPlotPrep and every pluck clear that flag.
#pragma once

#include <cstdint>
#include <span>

#include "condenser/core/sample_times.h"
#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "plot/figure.h"
#include "runtime/containers.h"

namespace qvmerk {

using qv::String;

// X axis over the raw sample numbers 0 .. rawLen - 1: ticks, labels, the x
// label that starts with signalWord ("Raw", "RawRaw"), and fixed x limits
// 0 .. max(rawLen - 1, 1).
void rawSampleAxisTicks(const Settings& settings, const CondenserState& state, qv::Axes& axes,
                        const char* signalWord);

// X axis over the Ant sample numbers 0 .. antLen - 1 from the cache, computed
// first when antSampleTicksValid is false. Sets no x limits: the data
// limits of the plot give the range the ticks were chosen for.
void antSampleAxisTicks(const Settings& settings, CondenserState& state, qv::Axes& axes);

// True when the label of the last tick (moved onto the last sample) would
// crowd the one before it: the tick before it lies beyond 0.975 of the last
// sample number. The crowded last tick keeps its place with an empty label.
bool lastTickCrowded(std::span<const double> ticks, int64_t last);

}  // namespace qvmerk
