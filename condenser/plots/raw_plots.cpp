#include "condenser/plots/raw_plots.h"

#include <cmath>

#include "condenser/plots/plot_axes.h"
#include "condenser/plots/plot_gate.h"
#include "condenser/plots/plot_heatmap.h"
#include "condenser/plots/plot_sample.h"
#include "condenser/plots/plot_spectra.h"
#include "condenser/pipeline/state.h"
#include "runtime/files.h"

namespace qvmerk {

namespace {

constexpr int64_t kPlot000 = 0;
constexpr int64_t kPlot001 = 1;
constexpr int64_t kPlot200 = 200;
constexpr int64_t kPlot201 = 201;
constexpr int64_t kPlot300 = 300;
constexpr int64_t kPlot301 = 301;

// Heat map of the raw spectra over raw sample numbers and raw bins.
void rawHeatMap(int64_t plotNumber, const char* fileName, const char* word) {
    plotHeatMapIfRequested(plotNumber, String(fileName), state.raw, word, state.rawLen - 1,
                           String(word) + dopplerAxisLabel(state.rawFreqCenter), false, true);
}

// The average spectrum over the raw Doppler axis; its data is computed only
// when the plot is drawn (R0.27).
void rawAverageSpectrum(int64_t gateNumber, const char* fileName, const char* yText, int32_t plotId) {
    if (!plotGate(gateNumber)) return;
    plotSpectrumByFreq(String(fileName), rawByFreqAverage(), "green", String(yText), true, plotId);
}

}  // namespace

qv::DoubleArray rawByFreqAverage() {
    const qv::SpectraMatrix& raw = state.raw;
    const int64_t rows = wholeMatrixRows(raw);
    const int64_t bins = raw.rowLength > 0 ? raw.rowLength : 0;
    qv::DoubleArray average(size_t(bins), NAN);
    if (rows < 1) return average;
    qv::pairwiseSumColumns(raw.values.data(), rows, raw.rowLength, average.data());
    for (double& v : average) v /= double(rows);
    return average;
}

void rawRawPlotsStage() {
    rawHeatMap(kPlot000, "qvMerk000rawRaw.png", "RawRaw");
    plotRawAvgBySample(kPlot200, "qvMerk200rawRawAvg.png", "RawRaw", "RawRaw Spectrum Average");
    rawAverageSpectrum(kPlot300, "qvMerk300rawRawByFreqAvg.png", "RawRaw Average Spectrum", int32_t(kPlot300));
}

void rawPlotsStage() {
    rawHeatMap(kPlot001, "qvMerk001raw.png", "Raw");
    plotRawAvgBySample(kPlot201, "qvMerk201ArawAvg.png", "Raw", "Raw Spectrum Average");
    rawAverageSpectrum(kPlot301, "qvMerk301ArawByFreqAvg.png", "Raw Average Spectrum", int32_t(kPlot301));
    rawAverageSpectrum(kPlot301, "qvMerk301BrawByFreqAvg.png", "Raw Average Spectrum (Ant = blue, Ref = violet)",
                       kPlotId301B);
}

}  // namespace qvmerk
