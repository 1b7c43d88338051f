// The polar forms of the velocity-longitude map, with the Sun at the centre
// of the disc and the galactic longitude as direction: the averaged spectra
// with velocity growing outward (520) or inward (521), and the number of
// spectra of each longitude along the whole radius (529).
#pragma once

#include <cstdint>

#include "galaxy/settings.h"
#include "galaxy/state.h"
#include "plot/plot_context.h"
#include "plot/polar_figure.h"

namespace qvbrin {

// The file name of a polar plot: 520 and 521 their own, any other number the
// count plot's.
String velGLonPolarFileName(uint32_t plotNumber);

// The figure of plot 520, 521 or (any other number) 529: 361 angle rows of
// fileFreqBinQty cells; row k is longitude k - 180, drawn k degrees
// anticlockwise from straight down (so longitude 0 points up). 520 puts
// velocity bin b at radius b, 521 the bin fileFreqBinQty - 1 - b, 529 the
// count of the longitude in every cell. Value and bar ranges are the
// smallest and largest cell (NaN skipped).
qv::PolarFigure velGLonPolarFigure(const GalDataSet& data, const String& title, uint32_t plotNumber);

// One polar candidate: the plot gate, the plotting line, the figure drawn
// and queued.
void qvBrinPlotVelGLonPolar(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots,
                            uint32_t plotNumber);

}  // namespace qvbrin
