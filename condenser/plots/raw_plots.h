// The raw spectra plots of the driver: the spectra as read ("RawRaw": plots
// 000, 200, 300), and the spectra after the raw trims and hides ("Raw": plots
// 001, 201A, 301A, 301B), so that the observer can compare the two.
#pragma once

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "plot/plot_context.h"
#include "runtime/containers.h"

namespace qvmerk {

// Stage after the first rawPlotPrep: heat map 000, sample means 200 and the
// average spectrum 300 of the raw spectra as read.
void rawRawPlotsStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots);

// Stage after the raw trims and hides: heat map 001, sample means 201A and the
// average spectrum 301A, and 301B with the Ant and Ref bands.
void rawPlotsStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots);

}  // namespace qvmerk
