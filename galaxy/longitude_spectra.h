// The averaged spectra themselves, longitude by longitude: grids of small
// panels for each galactic quadrant (601 to 604) and for every fourth
// longitude from 4 to 240 degrees (605), cascades of stacked spectra (610 for
// all longitudes, 611 to 614 one quadrant each), and one full-size plot per
// longitude with spectra (710).
#pragma once

#include <cstdint>
#include <vector>

#include "galaxy/settings.h"
#include "galaxy/state.h"
#include "plot/plot_context.h"

namespace qvbrin {

// First velGLonP180 column of quadrant q (1..4): 180, 270, 0, 90; the
// quadrant's grid shows 90 consecutive columns from there.
int64_t quadrantFirstColumn(int32_t quadrant);

// Column of panel k (0..59) of plot 605: longitudes 4, 8, .. 180, then 184 to
// 240 degrees through the columns of -176 .. -120.
int64_t every4Column(int32_t k);

// One cascade: spectra from column firstColumn downward, the top one at
// longitude topLongitude, each one step lower; y axis from yFrom to the
// highest curve point plus topMargin.
struct CascadeTable {
    int32_t plotNumber;
    int64_t firstColumn;
    int64_t spectra;
    int64_t topLongitude;
    double yFrom;
    double topMargin;
    int32_t quadrant;  // 0 for the all-longitude cascade
};
extern const CascadeTable kCascadeTables[5];

// The curves of a cascade: curve k holds velGLonP180 column firstColumn - k
// as value x scale - scale + (topLongitude - k), so a value of 1.0 sits on
// its own longitude. yTop is the largest of topLongitude and every curve
// value (NaN passed over).
struct CascadeCurves {
    std::vector<DoubleArray> curves;
    double yTop = 0.0;
};
CascadeCurves cascadeCurves(const GalDataSet& data, const CascadeTable& table, double scale);

// The cascade scale: the gain over the largest velGLonP180 value (from
// -1e300, NaN passed over).
double cascadeScale(const GalDataSet& data, double gain);

// The four blocks, in driver order; each has its own gate and countdown rule.
void plotGLonSpectraQuadrants(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots);
void plotGLonSpectraEvery4(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots);
void plotGLonSpectraCascades(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots);
void plotGLonSpectrumEach(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots);

}  // namespace qvbrin
