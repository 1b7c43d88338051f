// The sky mapper's dot plots before any interpolation: every sample in the
// horizon frame (600) and the RaDec cells over the sky chart (200, 201, 300
// to 309).
#pragma once

#include <vector>

#include "plot/plot_context.h"
#include "sky/settings.h"
#include "sky/state.h"

namespace qvtalv {

// The candidates 600, 200, 201, 300, 301, 306, 307, 308, 309 in this order,
// each through its plot gate.
void plotRaDecDots(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots);

// The colour dots of plots 300 to 309: with fill, first a dot of one value at
// every half-degree cell position of the picture (maskValue, or the smallest
// of values when it is -998); then every cell; then, for h = halfTall down to
// 1, every cell moved h cells up and then every cell moved h cells down.
void colourDotPoints(const RadecCells& cells, const DoubleArray& values, bool fill, double maskValue,
                     int64_t halfTall, DoubleArray& x, DoubleArray& y, DoubleArray& v);

// The vertical-offset gain of plot 200: 0 when max equals min, else the gain
// over the larger side of the average (the lower side on a tie or NaN).
double verticalOffsetGain(double gain, double maximum, double average, double minimum);

// The strongest cell on each side of the galactic plane in each band of two
// declination rows, walking the cell list backwards; one entry per report.
struct BandMaximum {
    bool left = false;  // right ascension index 360 or more
    int64_t cell = 0;
    bool last = false;  // reported after the walk
};
std::vector<BandMaximum> bandMaxima(const RadecCells& cells);

}  // namespace qvtalv
