// The galactic longitude explorer's plot scaffolding (file names, the
// latitude axis, saving) and its plots 510 and 511 of the averaged
// spectra by galactic latitude.
#pragma once

#include <cstdint>

#include "glon/settings.h"
#include "glon/state.h"
#include "plot/figure.h"
#include "plot/plot_context.h"

namespace qvlumi {

// Width of the white reference lines: 0.5 pt at 300 dpi.
constexpr double kReferenceLineWidthPx = 2.0833333333333335;

// name + "P%05.1f" of the centre (or "N%05.1f" of its negation when it is
// below 0 or not a number) + the same of the half width + ".png". The number
// parts keep only the bytes [A-Za-z0-9_.+-], others become "_", so a NaN
// centre gives "N__nan".
String plotFileName(const String& name, double gLonCenter, double near);

// Ticks at latitudes -90, -45, 0, 45, 90 with those labels and the x label;
// the limits are the caller's.
void setGLatAxis(qv::Axes& axes);

// Refuses a name that is one of the archives read, then hands the figure to
// the writers.
void saveLumiFigure(qv::PlotContext& plots, qv::Figure figure, const RunState& run);

// The running smallest and largest value of plot 510: each value replaces
// the running one unless that is already smaller (larger), so a NaN takes
// the place and the next value replaces it again.
void runningValueRange(const DoubleArray& values, double& smallest, double& largest);

// Plot 510: filled contour map of velGLatP90 over latitude and velocity.
void plotVelGLat(const Settings& settings, const GLonDataSet& data, RunState& run, qv::PlotContext& plots);
// Plot 511: spectra counts by latitude.
void plotVelGLatCount(const Settings& settings, const GLonDataSet& data, RunState& run, qv::PlotContext& plots);

}  // namespace qvlumi
