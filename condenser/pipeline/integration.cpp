/*
 * Turns the final spectra into views along the sky: a scatter of peak bins by longitude, heat maps
 * of spectra averaged over fixed steps of right ascension or longitude, and the single-sample plot
 * 399. driftScanStage runs the three in that order, and each returns early when it is not asked
 * for. For the heat maps, integrateDriftScan gets the target row of each sample from driftScanRow,
 * and both maps share one scan. The spectra come from antXTVT, so the stage has to run before
 * galCrossingArchivesStage empties it.
 */
#include "condenser/pipeline/integration.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "condenser/core/plot_catalogue.h"
#include "condenser/core/spectra_stats.h"
#include "condenser/input/sample_table.h"
#include "condenser/plots/plot_gate.h"
#include "condenser/plots/plot_heatmap.h"
#include "condenser/plots/plot_prep.h"
#include "condenser/plots/plot_spectra.h"
#include "plot/canvas.h"
#include "plot/figure.h"
#include "runtime/text.h"

namespace qvmerk {

namespace {

constexpr int64_t kPlot800 = 800;
constexpr int64_t kPlot089 = 89;
constexpr int64_t kPlot099 = 99;
constexpr double kRowsPerRaHour = 30.0;     // two minutes of right ascension per row
constexpr double kRowsPerGLonDegree = 2.0;  // half a degree of longitude per row
constexpr double kFullCircleDeg = 360.0;
// Plot 399 of the final signal (code 18) is drawn here, after the integration.
constexpr int64_t kFinalSignalCode = 18;
constexpr double kPeakMarkerWidth = 6.25;
constexpr int32_t kVerticalBarMarker = 3;
constexpr double kPeakMarkerSize = 8.333333333333334;  // 2 pt
// Fixed rather than taken from the bin count: a peak in bin 450 would lie above the visible range.
constexpr double kPeakIndexAxisMax = 400.0;

String signalName(const CondenserState& state, size_t entry) {
    return entry < state.signalNames.size() ? state.signalNames[entry] : String();
}

// With showLine off the points stay separate marks. Consecutive samples can jump from one end of
// the longitude range to the other, which a joining line would draw right across the plot.
qv::LineSeries peakSeries(const char* colour) {
    qv::LineSeries series;
    series.color = qv::colorByName(colour);
    series.lineWidth = kPeakMarkerWidth;
    series.markerKind = kVerticalBarMarker;
    series.markerSize = kPeakMarkerSize;
    series.showLine = false;
    return series;
}

// Plot 800: the bin of each sample's final maximum against its longitude,
// green at the longitude and red at the longitude + 360, so that -180..180
// fills the fixed range 0..360.
void plotPeakIndexByGLon(CondenserState& state, qv::PlotContext& plots) {
    if (!plotGate(state, kPlot800)) return;
    const String fileName = plotFileName(state, kPlot800);
    printPlottingLine(state, fileName);
    qv::Figure figure = qv::newFigure(plots, fileName);
    qv::Axes& axes = figure.axes;
    axes.grid = false;
    qv::LineSeries green = peakSeries("green"), red = peakSeries("red");
    const SpectraMatrix& spectra = state.antXTVT;
    const int64_t rows = std::min({state.antLen, spectra.rows, state.qvMerkOut.rows});
    for (int64_t r = 0; r < rows; ++r) {
        const double gLon = state.qvMerkOut.at(r, kColGLonDeg);
        const double index = double(maxBinIndex({spectra.row(r), size_t(spectra.rowLength)}));
        // Each sample is added twice and the axis limits pick the copy to show: longitude -170 is
        // off the left edge in green and appears at 190 in red, while 30 appears in green and its
        // red copy at 390 is off the right edge.
        green.x.push_back(gLon);
        green.y.push_back(index);
        red.x.push_back(gLon + kFullCircleDeg);
        red.y.push_back(index);
    }
    qv::addLineSeries(axes, std::move(green));
    qv::addLineSeries(axes, std::move(red));
    axes.xLabel = "Galactic Longitude (degrees)";
    axes.xMin = 0.0;
    axes.xMax = kFullCircleDeg;
    axes.xLimitsSet = true;
    axes.yLabel = "Index of " + signalName(state, 1) + "TVT Spectrum Maximum (increasing freq)";
    axes.yMin = 0.0;
    axes.yMax = kPeakIndexAxisMax;
    axes.yLimitsSet = true;
    qv::saveFigure(plots, std::move(figure));
}

// A nonzero mode other than kIntegrateByRa integrates by longitude. The scan is computed only when
// plot 089 or 099 is requested, and once for both.
void integrationStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    const int64_t mode = settings.qvMerkAntXTVTIntegrate;
    const bool want089 = plotRequested(state, kPlot089), want099 = plotRequested(state, kPlot099);
    if (mode == 0 || !(want089 || want099)) return;
    qv::printOut("\n   qvMerkAntXTVTIntegrateDo ===============\n");
    const SpectraMatrix scan = integrateDriftScan(state.antXTVT, state.qvMerkOut, state.antLen, mode);
    const bool byRa = mode == kIntegrateByRa;
    const String s0 = signalName(state, 0), s1 = signalName(state, 1);
    const String doppler = dopplerAxisLabel(state.freqCenter);
    // The plots take no countdown step: the integration is not a plot candidate.
    if (want089) {
        const char* tail = byRa ? "TVTIRa" : "TVTIGLon";
        plotSpectraHeatMap(settings, state, plots, plotFilePrefix(kPlot089) + s0 + tail + ".png", scan, "Ant",
                           state.antLast, s1 + tail + doppler, false, false);
    }
    if (want099) {
        const char* tail = byRa ? "TVTMaxIRa" : "TVTMaxIGLon";
        plotSpectraHeatMap(settings, state, plots, plotFilePrefix(kPlot099) + s0 + tail + ".png", scan, "Ant",
                           state.antLast, s1 + tail + doppler, true, false);
    }
}

// A sample already held in signalSample399 is plotted as it is. Only an empty one is filled from
// antXTVT, asking for row option[1], or row 0 when the option has a single entry.
void finalSignal399(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    const Int64Array& option = settings.qvMerk399SignalSampleByFreqBinL;
    if (option.empty() || option[0] < kFinalSignalCode) return;
    if (state.signalSample399.empty())
        state.signalSample399 = copyClampedRow(state.antXTVT, option.size() > 1 ? option[1] : 0,
                                               &state.signalSample399Number);
    plotSignalSampleByFreq(settings, state, plots, state.signalSample399Number);
}

}  // namespace

// The strict > keeps the first of equal maxima: 1, 5, 5 gives 1. Spectra with fewer than two bins
// give 0.
int64_t maxBinIndex(std::span<const double> spectrum) {
    int64_t best = 0;
    if (spectrum.size() < 2) return best;
    for (size_t k = 1; k < spectrum.size(); ++k)
        if (spectrum[k] > spectrum[size_t(best)]) best = int64_t(k);
    return best;
}

int64_t driftScanRow(double coordinate, int64_t mode) {
    double factor = kRowsPerGLonDegree;
    if (mode == kIntegrateByRa)
        factor = kRowsPerRaHour;
    else if (coordinate < 0.0)
        coordinate += kFullCircleDeg;  // the western half of the sky lands on 180..360
    const int64_t row = qv::truncToInt64(coordinate * factor + 0.5);
    // A coordinate that rounds past the last row is reported as -1, not wrapped round to row 0.
    return row >= 0 && row < kDriftScanRows ? row : -1;
}

// Works in three passes: sum the spectra per row, divide by the counts while tracking the smallest
// average, then fill the rows that got no sample.
SpectraMatrix integrateDriftScan(const SpectraMatrix& spectra, const SpectraMatrix& table, int64_t samples,
                                 int64_t mode) {
    const int64_t bins = spectra.rowLength;
    SpectraMatrix scan = qv::newSpectraMatrix(bins, kDriftScanRows, 0.0);
    DoubleArray counts(size_t(kDriftScanRows), 0.0);
    const int64_t column = mode == kIntegrateByRa ? kColRaH : kColGLonDeg;
    const int64_t rows = std::min({samples, spectra.rows, table.rows});
    for (int64_t r = 0; r < rows; ++r) {
        const int64_t b = driftScanRow(table.at(r, column), mode);
        if (b < 0) continue;
        const double* source = spectra.row(r);
        double* target = scan.row(b);
        // Bins keep their order here, unlike in the crossing grids, which are reversed.
        for (int64_t k = 0; k < bins; ++k) target[k] += source[k];
        counts[size_t(b)] += 1.0;
    }
    // Infinity lets the first average replace it. If no sample lands in any row it stays, and the
    // whole scan is filled with it.
    double smallest = std::numeric_limits<double>::infinity();
    for (int64_t b = 0; b < kDriftScanRows; ++b) {
        if (counts[size_t(b)] == 0.0) continue;
        double* target = scan.row(b);
        for (int64_t k = 0; k < bins; ++k) {
            // Dividing makes rows comparable whatever time the sky spent in them: two samples of 4
            // and 6 in a bin give 5, not 10.
            target[k] /= counts[size_t(b)];
            if (!(smallest < target[k])) smallest = target[k];
        }
    }
    // Needs the finished minimum, so it can not be merged into the loop above. With averages from
    // 0.9 to 1.4 the gaps become 0.9; leaving them at 0 would stretch the value range of the heat
    // map.
    for (int64_t b = 0; b < kDriftScanRows; ++b)
        if (counts[size_t(b)] == 0.0) std::fill(scan.row(b), scan.row(b) + bins, smallest);
    return scan;
}

void driftScanStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    plotPeakIndexByGLon(state, plots);
    integrationStage(settings, state, plots);
    finalSignal399(settings, state, plots);
}

}  // namespace qvmerk
