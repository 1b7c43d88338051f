// Maps of where the atomic hydrogen could lie in the plane of the Galaxy:
// every velocity bin of every observed longitude placed at its kinematic
// distance on a flat rotation curve, seen from the Sun (570, a polar map)
// and from above the galactic centre (580, interpolated onto a 401 x 401
// image of 40 x 40 kpc).
#pragma once

#include <cstdint>
#include <vector>

#include "galaxy/galaxy_constants.h"
#include "galaxy/settings.h"
#include "galaxy/state.h"
#include "plot/plot_context.h"
#include "plot/polar_figure.h"

namespace qvbrin {

// The data column of a whole-degree longitude g of the walk 0..240:
// g + 180 below 180, g - 180 from 180 on (180..240 use the data of -180..-120).
int64_t armColumn(int64_t g);

// The marker series of plot 570, two per longitude 0..240 with spectra (the
// far distance R0 c + q first): every velocity bin at angle g x
// qv::kArmRadiansPerDegree and its distance from the Sun in km (NaN where
// 0 <= R <= 3 R0, q^2 >= 0 or d >= 0 fails), coloured by its value over the range of the points with a
// distance (0..0 when none has one); black, 2.5 pt dots, opacity 0.75.
std::vector<qv::PolarSeries> galArmsSunSeries(const GalDataSet& data);

// The colour-bar range of plot 570: the range of the last series, widened
// when it is empty or flat.
void galArmsSunBarRange(const std::vector<qv::PolarSeries>& series, double& lo, double& hi);

// The points of plot 580 in kpc, galactic centre at (0, 0), the Sun at
// (0, -R0): the two boundary rays at longitudes -1 and 241 with the smallest
// map value, and every bin of longitudes 0..240 with spectra whose radius,
// q^2 and distance pass the bounds.
struct ArmPoints {
    DoubleArray x;
    DoubleArray y;
    DoubleArray values;
};
ArmPoints galArmsGCPoints(const GalDataSet& data);

// The 401 x 401 image of plot 580 (row py = (20 - y) x 10, column
// px = (x + 20) x 10), interpolated linearly over the points' triangulation.
DoubleArray galArmsGCImage(const ArmPoints& points);

void plotGalArmsSun(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots);
void plotGalArmsGC(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots);

}  // namespace qvbrin
