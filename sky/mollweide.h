// The galactic maps in the Mollweide (equal-area ellipse) projection: plot
// 520, the interpolated map, and plots 522 and 523, the sky cells of a band of
// galactic latitude or longitude (the galactic crossings).
#pragma once

#include <cstdint>

#include "plot/plot_context.h"
#include "sky/settings.h"
#include "sky/state.h"

namespace qvtalv {

// Projection radius in plot units: the ellipse reaches 2 sqrt(2) R left and
// right of the centre (360, 180) and sqrt(2) R above and below it.
constexpr double kMollweideRadius = 127.3;

// The auxiliary angle theta (2 theta + sin 2 theta = pi sin phi) for the
// latitudes 0, 0.5, ..., 90 degrees: 181 values.
DoubleArray mollweideThetaTable();

// Overwrites the plain meshes of newGrid (721 columns: X = column, Y = row)
// with the projected position of every grid point.
void mollweideMesh(DoubleArray& X, DoubleArray& Y);

// The half-degree indexes lo..hi of a crossing band centre +- near degrees;
// base is 180 for a latitude band (rows), 360 for a longitude band
// (columns). A NaN makes both ends the one sentinel of truncToInt64, so no
// cell lies in the band.
void crossingBandIndexes(double centre, double near, double base, int64_t& lo, int64_t& hi);

// Plot 520, 522 or 523 through its plot gate.
void plotGalacticMollweide(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots,
                           int32_t plotNumber);

// Plots 520, 522 and 523 in that order.
void plotMollweideMaps(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots);

}  // namespace qvtalv
