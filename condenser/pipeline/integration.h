// The stretch between the final AntXTVT plots and the .qvb file: plot 800
// (where each sample's spectrum peaks against galactic longitude), the
// drift-scan integration with its heat maps 089 and 099, and plot 399 of the
// final signal. The integrated spectra exist only for those two plots; the
// per-sample spectra, the table and the sample count are left as they were.
#pragma once

#include <cstdint>
#include <span>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "plot/plot_context.h"
#include "runtime/containers.h"

namespace qvmerk {

// Rows of a drift scan: 30 per hour of right ascension (0 to 24 h) or 2 per
// degree of galactic longitude (0 to 360), both ends kept.
inline constexpr int64_t kDriftScanRows = 721;
inline constexpr int64_t kIntegrateByRa = 1;
inline constexpr int64_t kIntegrateByGLon = 4;

// Index of the largest value: later bins win only when strictly greater, so
// ties keep the lowest bin and NaN is never taken; fewer than 2 bins give 0.
int64_t maxBinIndex(std::span<const double> spectrum);

// Drift-scan row of a sample: right ascension in hours times 30 (mode 1), or
// galactic longitude in degrees, moved to 0..360 when negative, times 2
// (mode 4), plus 0.5, truncated toward zero. -1 when the result lies outside
// 0..720 or is not a number.
int64_t driftScanRow(double coordinate, int64_t mode);

// The spectra of every sample averaged into the drift-scan rows of their
// coordinate (qvMerkOut column 1 or 4). Rows without a sample take the
// smallest average of the whole matrix (+infinity when no row holds one).
SpectraMatrix integrateDriftScan(const SpectraMatrix& spectra, const SpectraMatrix& table, int64_t samples,
                                 int64_t mode);

// Driver stage: plot 800, the integration with plots 089 and 099 when
// -qvMerkAntXTVTIntegrate is set and one of them is requested, then plot 399
// when it shows the final signal.
void driftScanStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots);

}  // namespace qvmerk
