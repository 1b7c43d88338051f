// Where the hydrogen of one centre longitude lies as seen from the Sun: the
// kinematic distance of every velocity bin for a flat rotation curve, the
// polar arm plots 570 and 571 and the interpolated arm maps 580 to 582 with
// their CSV files.
#pragma once

#include <cstdint>

#include "glon/settings.h"
#include "glon/state.h"
#include "plot/plot_context.h"

namespace qvlumi {

// The distance from the Sun of every velocity bin of data.velocityAxis on the
// sight line at data.gLonCenter, on the flat rotation curve of
// explorer_common/rotation_model.h: the far solution for farNear > 0, else the
// near one; radiusCutFactor > 0 drops radii beyond that many R0; in km, or in
// kpc when inKpc. NaN where a bin has no distance (no circular orbit of that
// radial velocity on the sight line, a negative radius or distance).
DoubleArray kinematicDistance(const GLonDataSet& data, int32_t farNear, double radiusCutFactor, bool inKpc);

// The points of an arm map: x across the galactic plane and y along the sight
// line in kpc, and the averaged spectrum value of each.
struct ArmPointSet {
    DoubleArray x;
    DoubleArray y;
    DoubleArray value;
};

// Appends, for each latitude latStart..latEnd with spectra and each bin with
// a distance, the point at that distance and the latitude's angle times
// magnification; in order of latitude, then of velocity bin.
void pushArmPoints(const GLonDataSet& data, ArmPointSet& set, const DoubleArray& distances, int32_t latStart,
                   int32_t latEnd, double magnification);

// The 401 x 401 arm-map grid of one plot (580, 581 or 582), row-major, NaN
// where no value: the far and near points (or the fallback fan when no bin
// has a distance) interpolated linearly over their triangulation.
DoubleArray armMapGrid(const GLonDataSet& data, int32_t plotNumber);

// Fills data.armMapGrids with armMapGrid of each arm map the plot range
// draws (and only when the centre has data), the three at once on helper
// threads: each grid depends only on the data, so the bytes are those of
// computing them one after another.
void computeArmMapGrids(const Settings& settings, GLonDataSet& data);

// computeArmMapGrids on a helper thread (here when none can start), so that
// the centre's plots before the arm maps are queued meanwhile; settings and
// data must stay as they are, and nothing may read data.armMapGrids, until
// finishArmMapGrids has returned. The grids are those of computing them here.
void startArmMapGrids(ArmMapGridsTask& task, const Settings& settings, GLonDataSet& data);
// Waits for the computation started by startArmMapGrids; nothing when none
// is pending.
void finishArmMapGrids(ArmMapGridsTask& task);

// Plots 570 and 571: polar scatter of every latitude's bins at their far and
// near distances (571 spreads -18..18 degrees five times wider).
void plotGalArmsSunPolar(const Settings& settings, const GLonDataSet& data, RunState& run, qv::PlotContext& plots,
                         int32_t plotNumber);

// Plots 580, 581 and 582: the arm maps; 580 prints its CSV report, and 580 and
// 582 write their CSV files when their thresholds are set. run.csv580Threshold
// is replaced by plot 580 when the fraction option is in use.
void plotGalArmsSunImage(const Settings& settings, const GLonDataSet& data, RunState& run, qv::PlotContext& plots,
                         int32_t plotNumber);

}  // namespace qvlumi
