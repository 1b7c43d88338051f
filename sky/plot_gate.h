// The plot gate every plot candidate passes, and the column statistics.
#pragma once

#include <cstdint>

#include "sky/settings.h"
#include "sky/state.h"

namespace qvtalv {

// Lowers the plot countdown by one (whether or not the plot is drawn) and
// tells whether the plot number lies in -qvTalvPlotRangeL, both ends included.
bool plotInRange(const SkyMapperSettings& settings, SkyState& state, int64_t plotNumber);

// "\n  <last file>  <countdown> plotting <file name> ====...\n".
void printPlottingLine(const SkyState& state, const String& fileName);

// plotInRange, then the plotting line when the plot is drawn.
bool plotGate(const SkyMapperSettings& settings, SkyState& state, int64_t plotNumber, const String& fileName);

// Largest and smallest value from -inf / +inf; a NaN anywhere gives NaN.
double nanPropagatingMax(const DoubleArray& values);
double nanPropagatingMin(const DoubleArray& values);
// Pairwise sum / count; NaN for no values.
double columnAverage(const DoubleArray& values);

// The column name that begins the maps' y labels: inputLabel without its
// two-digit column number (empty when the label is no longer).
String mapLabelOf(const SkyState& state);

// The colour name of each .qvb column (plot 100 and plot 200's traces).
const char* inputColorName(int64_t column);

}  // namespace qvtalv
