/*
 * Draws three views of state.raw, a heat map, an average by sample and an average spectrum, at two
 * points of the run. Both stages read the same shared data, so what a plot shows depends on when
 * its stage is called: the first belongs before the trims and hides, the second after them. Within
 * a stage the plots follow in rising order of their numbers.
 */
#include "condenser/plots/raw_plots.h"

#include "condenser/core/plot_catalogue.h"
#include "condenser/core/spectra_stats.h"
#include "condenser/core/state.h"
#include "condenser/plots/plot_axes.h"
#include "condenser/plots/plot_gate.h"
#include "condenser/plots/plot_heatmap.h"
#include "condenser/plots/plot_prep.h"
#include "condenser/plots/plot_sample.h"
#include "condenser/plots/plot_spectra.h"

namespace qvmerk {

namespace {

constexpr int64_t kPlot000 = 0;
constexpr int64_t kPlot001 = 1;
constexpr int64_t kPlot200 = 200;
constexpr int64_t kPlot201 = 201;
constexpr int64_t kPlot300 = 300;
constexpr int64_t kPlot301 = 301;

// Heat map of the raw spectra over raw sample numbers and raw bins.
void rawHeatMap(const Settings& settings, CondenserState& state, qv::PlotContext& plots, int64_t plotNumber,
                const char* word) {
    plotHeatMapIfRequested(settings, state, plots, plotNumber, plotFileName(state, plotNumber), state.raw, word,
                           state.rawLen - 1, String(word) + dopplerAxisLabel(state.rawFreqCenter), false, true);
}

// The average spectrum over the raw Doppler axis; its data is computed only
// when the plot is drawn.
void rawAverageSpectrum(CondenserState& state, qv::PlotContext& plots, int64_t gateNumber, const String& fileName,
                        const char* yText, int32_t plotId) {
    // The gate number and the plot id are separate because two drawings can hang on one plot
    // number: 301A and 301B both ask the gate for 301, but the second passes kPlotId301B as its
    // id.
    if (!plotGate(state, gateNumber)) return;
    plotSpectrumByFreq(state, plots, fileName, byFreqAverage(state.raw), "green", String(yText), true, plotId);
}

}  // namespace

void rawRawPlotsStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    rawHeatMap(settings, state, plots, kPlot000, "RawRaw");
    plotRawAvgBySample(settings, state, plots, kPlot200, plotFileName(state, kPlot200), "RawRaw",
                       "RawRaw Spectrum Average");
    rawAverageSpectrum(state, plots, kPlot300, plotFileName(state, kPlot300), "RawRaw Average Spectrum",
                       int32_t(kPlot300));
}

void rawPlotsStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    rawHeatMap(settings, state, plots, kPlot001, "Raw");
    // The part argument keeps file names apart where one plot number has several files: 0 stands
    // for the A file, 1 for the B file.
    plotRawAvgBySample(settings, state, plots, kPlot201, plotFilePart(kPlot201, 0), "Raw", "Raw Spectrum Average");
    rawAverageSpectrum(state, plots, kPlot301, plotFilePart(kPlot301, 0), "Raw Average Spectrum", int32_t(kPlot301));
    // Averages state.raw a second time for the B file; the data is the same as for 301A, and only
    // the file part, the label and the plot id differ.
    rawAverageSpectrum(state, plots, kPlot301, plotFilePart(kPlot301, 1),
                       "Raw Average Spectrum (Ant = blue, Ref = violet)", kPlotId301B);
}

}  // namespace qvmerk
