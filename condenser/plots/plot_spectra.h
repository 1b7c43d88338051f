// Spectra by frequency: one spectrum as a line over the Doppler axis (the 3xx
// plots and plot 399), six spectra scaled to 0..1 on one axis (391, 392),
// and the final AntXTVT spectra reduced to at most 100 rows and drawn as a
// waterfall (088, 098) or overlaid (388, 398).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "plot/figure.h"
#include "plot/plot_context.h"
#include "runtime/containers.h"
#include "runtime/work_pieces.h"

namespace qvmerk {

using qv::DoubleArray;
using qv::SpectraMatrix;
using qv::String;

// plotId of plot 301B: the raw average spectrum with the Ant and Ref bands.
constexpr int32_t kPlotId301B = 3012;
// Spectra of an overlay, in the order Ant, Ref, AntB, AntRB, AntXT, AntXTVT.
constexpr int kOverlaySpectra = 6;
using OverlaySpectra = std::array<const DoubleArray*, kOverlaySpectra>;

// Draws one spectrum over the raw Doppler axis (rawAxis) or the Ant-side one.
// plotId is the plot number (327 and 337 centre the x label on the Ref
// frequency; kPlotId301B adds the band lines and bars of plot 301B). The
// caller has passed the plot gate.
void plotSpectrumByFreq(CondenserState& state, qv::PlotContext& plots, const String& fileName,
                        const DoubleArray& spectrum, const char* colorName, const String& yText, bool rawAxis,
                        int32_t plotId);
// The figure plotSpectrumByFreq saves, neither printed nor saved.
qv::Figure newSpectrumByFreqFigure(const CondenserState& state, const qv::PlotContext& plots, const String& fileName,
                                   const DoubleArray& spectrum, const char* colorName, const String& yText,
                                   bool rawAxis, int32_t plotId);

// A spectrum moved to start at 0 (its first-NaN minimum subtracted) and
// divided by its largest result (1e-20 instead of 0), as the overlays draw it.
DoubleArray scaleSpectrumToUnit(std::span<const double> spectrum);

// Each non-empty spectrum (a null entry counts as empty) moved to start at 0
// and divided by its largest value, in the overlay colours blue, violet, red,
// orange, green, grey. The caller has passed the plot gate.
void plotAvgSpectraOverlay(const CondenserState& state, qv::PlotContext& plots, const String& fileName,
                           const OverlaySpectra& spectra, const String& yText);
// The figure plotAvgSpectraOverlay saves, neither printed nor saved.
qv::Figure newAvgSpectraOverlayFigure(const CondenserState& state, const qv::PlotContext& plots,
                                      const String& fileName, const OverlaySpectra& spectra, const String& yText);

// The row of a matrix of rows rows that plot 399 draws: entry 1 of
// -qvMerk399SignalSampleByFreqBinL limited to 0 .. rows - 1 (0 without rows);
// the option itself is never changed.
int64_t signalSample399Row(const Settings& settings, int64_t rows);

// Plot 399: gate, then the spectrum the driver kept in signalSample399 for the
// signal code of -qvMerk399SignalSampleByFreqBinL; the kept spectrum is
// emptied afterwards. copiedRow is the Ant sample number of the row that was
// copied, as the copying stage chose it: a later pluck that shrinks the Ant
// samples does not rename the plot.
void plotSignalSampleByFreq(const Settings& settings, CondenserState& state, qv::PlotContext& plots,
                            int64_t copiedRow);

// The source rows combined in groups of step = ceil(S / 100) consecutive rows
// (the last group takes what remains), by average or by running maximum, so
// that at most 100 rows remain. No rows give no rows and step 1. Up to
// `threads` threads share the rows; the values are the same for any count.
SpectraMatrix downsampleRows(const SpectraMatrix& source, bool useMax, int64_t& step,
                             int32_t threads = qv::helperThreadCount());

// The final AntXTVT spectra, downsampled, each later row 0.1 lower (waterfall)
// or at its own values (all); colours cycle through nine names. With no
// AntXTVT rows only the "plotting" line is printed. The caller has
// passed the plot gate.
void plotTVTByFreqFall(const CondenserState& state, qv::PlotContext& plots, const String& fileName, bool useMax);
void plotTVTByFreqAll(const CondenserState& state, qv::PlotContext& plots, const String& fileName, bool useMax);
// The figure of either plot (fall: the waterfall), neither printed nor saved;
// none when AntXTVT has no rows.
std::optional<qv::Figure> newDownsampledSpectraFigure(const CondenserState& state, const qv::PlotContext& plots,
                                                      const String& fileName, bool useMax, bool fall);

}  // namespace qvmerk
