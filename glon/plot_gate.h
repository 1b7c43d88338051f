// The gate every plot candidate of the galactic longitude explorer passes,
// with its countdown, and the line a plot prints when it is drawn.
#pragma once

#include <cstdint>

#include "glon/settings.h"
#include "glon/state.h"

namespace qvlumi {

// The rule that ends every plotting line.
extern const char kPlottingRule[];

// One plot candidate: lowers the countdown, then true when number lies in
// the plot range (both ends included) and the archives hold spectra.
bool plotGate(const Settings& settings, const GLonDataSet& data, RunState& run, int64_t number);

// "\n  %lld plotting %s ================================\n".
void printPlottingLine(const RunState& run, const String& fileName);

}  // namespace qvlumi
