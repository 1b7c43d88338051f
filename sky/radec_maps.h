// The interpolated RaDec maps: the whole sky in right ascension and
// declination (400, with its CSV and ball exports), a zoomed map of a box of
// the sky (405) and the whole sky in the sinusoidal projection (410); and the
// two-hemisphere map in the 1944 style (450).
#pragma once

#include <cstdint>
#include <vector>

#include "plot/plot_context.h"
#include "sky/settings.h"
#include "sky/state.h"

namespace qvtalv {

// The candidates 400, 405 and 410 in this order, each through its plot gate.
void plotRaDecMaps(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots);

// The candidate 450 through its plot gate.
void plotHistoricMap(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots);

// The box grid of plot 405: the samples binned into 722 x 362 box cells over
// the box limits chosen by -qvTalvXYLimL (the data's own limits where a limit
// is out of range), with the non-empty cells listed rows outer, columns inner.
struct RadecBoxGrid {
    double raDegPerBox = 0.0;
    double decDegPerBox = 0.0;
    double raLo = 0.0, raHi = 0.0;    // degrees
    double decLo = 0.0, decHi = 0.0;  // degrees
    DoubleArray power;  // mean power of each non-empty box cell
    DoubleArray raBox;  // box column
    DoubleArray decBox; // box row
};
// Prints its progress line and the limits it chose.
RadecBoxGrid radecBoxGridOf(const SkySamples& samples, const double xyLim[7]);

// The mesh of plot 450: X and Y of a 781 x 361 grid (row-major) in the
// two-hemisphere projection, each hemisphere a disc of radius 180 centred at
// (180, 0) and (600, 0).
void historicMapMesh(DoubleArray& X, DoubleArray& Y);
// The cells of that mesh outside both discs, the whole last row and the
// columns between the discs: one flag per cell.
std::vector<uint8_t> historicMapOutside(const DoubleArray& X, const DoubleArray& Y);

}  // namespace qvtalv
