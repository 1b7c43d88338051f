/*
 * Takes the final signal AntXTVT from its last sample removals to its finished plots and table
 * columns. The driver runs the stages in a fixed order: plucks, AntXTV plots, value clip and
 * smoothing, full-band plots, bin clip, final plots. They share the matrices, sample counts and
 * frequency band in the state, and each changes them in place for the next. A pluck therefore has
 * to cut every per-sample list alike, and a bin clip has to move the band values together with the
 * matrix.
 */
#include "condenser/pipeline/final_signal.h"

#include <algorithm>
#include <cmath>

#include "condenser/core/plot_catalogue.h"
#include "condenser/core/spectra_stats.h"
#include "condenser/datafiles/export087.h"
#include "condenser/input/sample_table.h"
#include "condenser/pipeline/baselines.h"
#include "condenser/pipeline/cleaning.h"
#include "condenser/core/fatal.h"
#include "condenser/pipeline/sample_masks.h"
#include "condenser/plots/plot_axes.h"
#include "condenser/plots/plot_gate.h"
#include "condenser/plots/plot_heatmap.h"
#include "condenser/plots/plot_prep.h"
#include "condenser/plots/plot_sample.h"
#include "condenser/plots/plot_spectra.h"
#include "runtime/pluck_masks.h"
#include "runtime/text.h"

namespace qvmerk {

namespace {

// Plot 399 of the final signal is drawn after the integration stage; the
// codes below it (Ant, Ref, AntB, AntRB) are drawn with the full-band plots.
constexpr int64_t kCapture399AntXTVT = 18;
// The taps are centred by the fixed offset 2 in smoothAxis, so the count and that offset belong
// together. Each kernel sums to 1, which leaves a flat image at its level.
constexpr int kKernelTaps = 5;
constexpr double kBoxKernel[kKernelTaps] = {0.2, 0.2, 0.2, 0.2, 0.2};
constexpr double kBinomialKernel[kKernelTaps] = {0.0625, 0.25, 0.375, 0.25, 0.0625};

// A missing entry gives an empty name, so a plot label then starts with its suffix, such as "TVT".
String signalName(const CondenserState& state, size_t entry) {
    return entry < state.signalNames.size() ? state.signalNames[entry] : String();
}

void stageLine(const char* name) { qv::printOut("\n   %s ===============\n", name); }

void heatMap(const Settings& settings, CondenserState& state, qv::PlotContext& plots, int64_t number,
             const SpectraMatrix& spectra, const char* suffix, bool maxima) {
    plotHeatMapIfRequested(settings, state, plots, number, plotFileName(state, number), spectra, "Ant",
                           state.antLast, signalName(state, 1) + suffix + dopplerAxisLabel(state.freqCenter),
                           maxima, false);
}

void bySample(const Settings& settings, CondenserState& state, qv::PlotContext& plots, int64_t number,
              const DoubleArray& values, const String& label) {
    plotBySampleIfRequested(settings, state, plots, number, plotFileName(state, number), values, "green", label,
                            0.0, 0.0);
}

void byFreq(CondenserState& state, qv::PlotContext& plots, int64_t number, const DoubleArray& spectrum,
            const String& label) {
    if (!plotGate(state, number)) return;
    plotSpectrumByFreq(state, plots, plotFileName(state, number), spectrum, "green", label, false,
                       int32_t(number));
}

// The row count is the smaller of antLen and the rows the table really holds, so a short table is
// not read past its end.
DoubleArray tableColumn(const CondenserState& state, int64_t column) {
    const int64_t rows = std::min(state.antLen, wholeMatrixRows(state.qvMerkOut));
    DoubleArray values(size_t(std::max<int64_t>(rows, 0)));
    for (int64_t r = 0; r < rows; ++r) values[size_t(r)] = state.qvMerkOut.row(r)[column];
    return values;
}

// One pass of the kernel along one axis: out[k] for every line of `lines`
// entries spaced `lineStride` apart, each of n taps spaced `stride` apart.
void smoothAxis(const double* in, double* out, int64_t lines, int64_t lineStride, int64_t n, int64_t stride,
                const double* kernel) {
    // The two buffers must be distinct: the taps behind i still need the unsmoothed values that
    // writing in place would have replaced.
    for (int64_t line = 0; line < lines; ++line) {
        const double* src = in + line * lineStride;
        double* dst = out + line * lineStride;
        for (int64_t i = 0; i < n; ++i) {
            double sum = 0.0;
            for (int t = 0; t < kKernelTaps; ++t) sum += kernel[t] * src[mirrorIndex(i + t - 2, n) * stride];
            dst[i * stride] = sum;
        }
    }
}

}  // namespace

// One mask cuts the shared per-sample lists and both matrices, so a row number means the same
// sample in all of them. The mask must have been built for the current numbering, before this
// call.
void pluckAntXTVTApply(CondenserState& state, const ByteArray& keep) {
    applySampleMask(state, keep);
    state.antXTV = keepMaskedRows(state.antXTV, keep);
    state.antXTVT = keepMaskedRows(state.antXTVT, keep);
    state.antLen = state.antXTVT.rows;
    state.antLast = state.antLen - 1;
    // Samples are renumbered from 0 by the cut, so ticks made for the old numbering no longer fit.
    state.antSampleTicksValid = false;
    // With no sample left antLast would be -1, and the later stages would have no row to work on.
    if (state.antLen == 0) fatalError("all antenna samples have been removed by the AntXTVT pluck options");
}

// Each mask is built from the matrix as the step before left it. If the maximum step removes
// sample 3, a 3 in qvMerkAntXTVTPluckL then means the sample that was number 4. For the first two
// steps either list of the pair, quantities or values, is enough to start the step.
void antXTVTPluckStages(const Settings& settings, CondenserState& state) {
    if (!settings.qvMerkAntXTVTMaxPluckQtyL.empty() || !settings.qvMerkAntXTVTMaxPluckValL.empty()) {
        stageLine("qvMerkAntXTVTMaxPluckDo");
        pluckAntXTVTApply(state, qv::valuePluckMask(sampleMaxima(state.antXTVT), settings.qvMerkAntXTVTMaxPluckQtyL,
                                                settings.qvMerkAntXTVTMaxPluckValL));
    }
    if (!settings.qvMerkAntXTVTAvgPluckQtyL.empty() || !settings.qvMerkAntXTVTAvgPluckValL.empty()) {
        stageLine("qvMerkAntXTVTAvgPluckDo");
        pluckAntXTVTApply(state, qv::valuePluckMask(sampleMeans(state.antXTVT), settings.qvMerkAntXTVTAvgPluckQtyL,
                                                settings.qvMerkAntXTVTAvgPluckValL));
    }
    if (!settings.qvMerkAntXTVTPluckL.empty()) {
        stageLine("qvMerkAntXTVTPluckDo");
        pluckAntXTVTApply(state, antPluckMask(settings.qvMerkAntXTVTPluckL, state.antLen, "qvMerkAntXTVTPluck"));
    }
}

// Values on a limit stay, and NaN stays too because both comparisons are false for it. If low is
// above high, every other value ends at high, since the upper test runs last.
void clipValues(std::span<double> values, double low, double high) {
    for (double& v : values) {
        if (low > v) v = low;
        if (v > high) v = high;
    }
}

// Reflects an index about the first or last entry without repeating that entry. With n = 5, -2
// becomes 2, 5 becomes 3 and 6 becomes 2. On short lines one reflection may not be enough: with n
// = 2, 3 goes to -1 and then to 1, hence the loop. A line of one entry must return early, because
// 2 would swing to -2 and back without end.
int64_t mirrorIndex(int64_t j, int64_t n) {
    if (n <= 1) return 0;
    while (j < 0 || j >= n) {
        const int64_t a = j < 0 ? -j : j;
        j = a < n ? a : 2 * n - 2 - a;
    }
    return j;
}

// The digit of the filter code picks the kernel, 1 for box and 2 for binomial, and the number of
// digits is the number of passes: 22 is the binomial kernel twice. An unknown code returns false
// with the image untouched; a known code on an empty image returns true.
bool smoothImage(SpectraMatrix& image, int64_t filter) {
    const double* kernel = nullptr;
    int passes = 0;
    switch (filter) {
        case 1: kernel = kBoxKernel, passes = 1; break;
        case 2: kernel = kBinomialKernel, passes = 1; break;
        case 11: kernel = kBoxKernel, passes = 2; break;
        case 22: kernel = kBinomialKernel, passes = 2; break;
        case 111: kernel = kBoxKernel, passes = 3; break;
        case 222: kernel = kBinomialKernel, passes = 3; break;
        default: return false;
    }
    const int64_t rows = wholeMatrixRows(image), bins = image.rowLength;
    if (rows < 1 || bins < 1) return true;
    DoubleArray work(size_t(rows * bins));
    for (int p = 0; p < passes; ++p) {
        // The first call smooths along the bins of each spectrum into the work buffer, the second
        // smooths each bin across the samples back into the image. Every pass thus ends with its
        // result in the image, ready for the next.
        smoothAxis(image.values.data(), work.data(), rows, bins, bins, 1, kernel);
        smoothAxis(work.data(), image.values.data(), bins, 1, rows, bins, kernel);
    }
    return true;
}

// Returns only for a usable band, since fatalError does not come back. The band runs from a up to
// but not including b and needs two bins: 10 and 12 keep bins 10 and 11, while 10 and 11 are
// refused. A single bin would give a band of zero width.
void checkBinClipBand(int64_t a, int64_t b, int64_t binQty) {
    if (a < 0) fatalError("qvMerkAntXTVTFreqBinsClipL[0] < 0");
    if (binQty <= b) fatalError("freqBinQty < qvMerkAntXTVTFreqBinsClipL[1]");
    // b < a + 2 written so that nothing can overflow (a >= 0 here, and b - 2
    // is formed only when b >= 2).
    if (b < 2 || b - 2 < a) fatalError("qvMerkAntXTVTFreqBinsClipL[1] < qvMerkAntXTVTFreqBinsClipL[0] + 2");
}

// Expects a pair that checkBinClipBand has passed. With a = 100, b = 200, a start of 1420.0 and a
// step of 0.01, the band becomes 1421.0 to 1421.99, its centre 1421.495, its half span 0.495 and
// its bin count 100.
void clipAntXTVTBins(CondenserState& state, int64_t a, int64_t b) {
    const int64_t rows = wholeMatrixRows(state.antXTVT);
    const int64_t kept = std::min(b, state.antXTVT.rowLength) - a;
    SpectraMatrix clipped = qv::newSpectraMatrix(kept > 0 ? kept : 0, rows, 1.0);
    for (int64_t r = 0; r < rows && kept > 0; ++r)
        std::copy(state.antXTVT.row(r) + a, state.antXTVT.row(r) + a + kept, clipped.row(r));
    state.antXTVT = std::move(clipped);
    // Both new edges count from the old start. Taking the maximum from the already moved
    // fileFreqMin would add the offset a twice.
    const double oldMin = state.fileFreqMin;
    state.fileFreqMin = oldMin + double(a) * state.freqStep;
    state.fileFreqMax = oldMin + double(b - 1) * state.freqStep;  // the last kept bin
    state.freqCenter = (state.fileFreqMin + state.fileFreqMax) * 0.5;
    state.dopplerSpanD2 = (state.fileFreqMax - state.fileFreqMin) * 0.5;
    state.fileFreqBinQty = b - a;
}

// With levels 2, 10, 4, 1 a value of 3 becomes 3 * 2 / 4 + 10 - 1 = 10.5. A list shorter than four
// entries means no levelling. levels[2] is the divisor and must not be zero.
double levelTransform(double v, std::span<const double> levels) {
    if (levels.size() < 4) return v;
    return ((v * levels[0]) / levels[2]) + levels[1] - levels[3];
}

double centreOfMassDoppler(std::span<const double> spectrum, double freqStep, double dopplerSpanD2) {
    double s = 0.0, w = 0.0;
    for (size_t j = 0; j < spectrum.size(); ++j) {
        s += spectrum[j];
        w += double(j) * spectrum[j];
    }
    return (w / s) * freqStep - dopplerSpanD2;
}

// Runs after the bin clip, so that dopplerSpanD2 belongs to the same bins as the rows. Levelling
// applies to the mean only; the centre comes from the spectrum as it stands.
void fillMeanAndCentreColumns(const Settings& settings, CondenserState& state) {
    const DoubleArray means = sampleMeans(state.antXTVT);
    const int64_t rows = std::min<int64_t>(int64_t(means.size()), wholeMatrixRows(state.qvMerkOut));
    const int64_t bins = std::max<int64_t>(state.antXTVT.rowLength, 0);
    for (int64_t r = 0; r < rows; ++r) {
        double* out = state.qvMerkOut.row(r);
        out[kColAntXTVTAvg] = levelTransform(means[size_t(r)], settings.qvMerkAntXTVTLevelL);
        out[kColAntXTVTCmDop] = centreOfMassDoppler(std::span<const double>(state.antXTVT.row(r), size_t(bins)),
                                                    state.freqStep, state.dopplerSpanD2);
    }
}

// Only the table value is levelled. The matrix, and so the heat maps and spectra drawn from it,
// keeps its own scale.
void fillMaximumColumn(const Settings& settings, CondenserState& state) {
    const DoubleArray maxima = sampleMaxima(state.antXTVT);
    const int64_t rows = std::min<int64_t>(int64_t(maxima.size()), wholeMatrixRows(state.qvMerkOut));
    for (int64_t r = 0; r < rows; ++r)
        state.qvMerkOut.row(r)[kColAntXTVTMax] = levelTransform(maxima[size_t(r)], settings.qvMerkAntXTVTLevelL);
}

// Has to follow the plucks, which still cut AntXTV, because the matrix is emptied at the end.
void antXTVPlotsStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    const String n1 = signalName(state, 1);
    heatMap(settings, state, plots, 82, state.antXTV, "TV", false);
    state.antXTVAvgBySample = sampleMeans(state.antXTV);
    bySample(settings, state, plots, 282, state.antXTVAvgBySample, n1 + "TV Antenna Spectrum Average");
    byFreq(state, plots, 383, byFreqAverage(state.antXTV), n1 + "TV Average Spectrum");
    byFreq(state, plots, 394, byFreqMaximum(state.antXTV), n1 + "TV Maximum Spectrum");
    // No later stage reads AntXTV: its memory goes back before the AntXTVT
    // plots, the per-sample plots and the archives.
    state.antXTV = SpectraMatrix();
}

// Clipping comes first so that an outlier is cut to the limit before the kernel can spread it over
// neighbouring bins and samples. A clip list with fewer than two entries skips the clip, and
// filter 0 skips the smoothing.
void clipAndSmoothStage(const Settings& settings, CondenserState& state) {
    const DoubleArray& clip = settings.qvMerkAntXTVTClipL;
    if (clip.size() >= 2 && !state.antXTVT.values.empty()) clipValues(state.antXTVT.values, clip[0], clip[1]);
    const int64_t filter = settings.qvMerkAntXTVTSmooth;
    if (filter == 0) return;
    qv::printOut("\n   qvMerkAntXTVTSmoothDo %lld ===============\n", (long long)filter);
    smoothImage(state.antXTVT, filter);
}

void antXTVTFullBandPlotsStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    const String n0 = signalName(state, 0), n1 = signalName(state, 1);
    heatMap(settings, state, plots, 86, state.antXTVT, "TVT", false);
    heatMap(settings, state, plots, 96, state.antXTVT, "TVTMax", true);
    // Stored before the overlays 391 and 392, which read both spectra from the state.
    state.antXTVTByFreqAvg = byFreqAverage(state.antXTVT);
    state.antXTVTByFreqMax = byFreqMaximum(state.antXTVT);
    byFreq(state, plots, 386, state.antXTVTByFreqAvg, n1 + "TVT Average Spectrum");
    byFreq(state, plots, 396, state.antXTVTByFreqMax, n1 + "TVT Maximum Spectrum");
    const String legend = ":   Ant(blue), AntB(red),\nref(violet), AntRB(orange), " + n1 + "T(green), " + n1 +
                          "TVT(grey)";
    if (plotGate(state, 391))
        plotAvgSpectraOverlay(state, plots, plotFileName(state, 391),
                              {&state.antByFreqAvg, &state.refByFreqAvg, &state.antBByFreqAvg,
                               &state.antRBByFreqAvg, &state.antXTByFreqAvg, &state.antXTVTByFreqAvg},
                              "Autoscaled ByFreqBinSumAvg" + legend);
    if (plotGate(state, 392))
        plotAvgSpectraOverlay(state, plots, plotFileName(state, 392),
                              {&state.antByFreqMax, &state.refByFreqMax, &state.antBByFreqMax,
                               &state.antRBByFreqMax, &state.antXTByFreqMax, &state.antXTVTByFreqMax},
                              "Autoscaled ByFreqBinMax" + legend);
    const Int64Array& option = settings.qvMerk399SignalSampleByFreqBinL;
    const int64_t code = option.empty() ? 0 : option[0];
    if (code < kCapture399AntXTVT) {
        // A sample captured by an earlier stage is kept. Otherwise a row of AntXTVT stands in,
        // numbered by the option's second entry or 0, and the number of the row used is stored for
        // the plot.
        if (state.signalSample399.empty())
            state.signalSample399 = copyClampedRow(state.antXTVT, option.size() > 1 ? option[1] : 0,
                                                   &state.signalSample399Number);
        plotSignalSampleByFreq(settings, state, plots, state.signalSample399Number);
    }
}

void binClipStage(const Settings& settings, CondenserState& state) {
    const Int64Array& band = settings.qvMerkAntXTVTFreqBinsClipL;
    if (band.empty()) return;
    stageLine("qvMerkAntXTVTFreqBinsClipDo");
    // A band with only one entry gets b = 0, which checkBinClipBand refuses, so it stops the run
    // rather than clipping.
    const int64_t a = band[0], b = band.size() > 1 ? band[1] : 0;
    checkBinClipBand(a, b, state.fileFreqBinQty);
    clipAntXTVTBins(state, a, b);
    state.freqBinsClipped = 1;
    // Comes last because the frequency axes and the caption are rebuilt from the band that
    // clipAntXTVTBins has just stored.
    rawPlotPrep(settings, state);
}

// Works on the clipped band, so the averages and maxima by frequency are computed again here and
// replace the full-band ones.
void antXTVTFinalPlotsStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    const String n1 = signalName(state, 1);
    if (plotGate(state, 87)) {
        const String fileName = plotFileName(state, 87);
        plotSpectraHeatMap(settings, state, plots, fileName, state.antXTVT, "Ant", state.antLast,
                           n1 + "TVT" + dopplerAxisLabel(state.freqCenter), false, false);
        // The export sits inside the gate of plot 87 and takes its file name, so without that plot
        // no CSV is written.
        if (settings.qvMerk087Csv != 0) writeQvMerk087Csv(settings.qvMerk087Csv, state, fileName);
    }
    if (plotGate(state, 88)) plotTVTByFreqFall(state, plots, plotFileName(state, 88), false);
    // Fills the average column that plot 287 reads back from the table on the next line, so the
    // plot shows levelled values. The maximum column and plot 297 depend on each other in the same
    // way.
    fillMeanAndCentreColumns(settings, state);
    bySample(settings, state, plots, 287, tableColumn(state, kColAntXTVTAvg), n1 + "TVT Antenna Spectrum Average");
    state.antXTVTByFreqAvg = byFreqAverage(state.antXTVT);
    byFreq(state, plots, 387, state.antXTVTByFreqAvg, n1 + "TVT Average Spectrum");
    if (plotGate(state, 388)) plotTVTByFreqAll(state, plots, plotFileName(state, 388), false);
    heatMap(settings, state, plots, 97, state.antXTVT, "TVTMax", true);
    if (plotGate(state, 98)) plotTVTByFreqFall(state, plots, plotFileName(state, 98), true);
    fillMaximumColumn(settings, state);
    bySample(settings, state, plots, 297, tableColumn(state, kColAntXTVTMax), n1 + "TVT Spectrum Maximum");
    state.antXTVTByFreqMax = byFreqMaximum(state.antXTVT);
    byFreq(state, plots, 397, state.antXTVTByFreqMax, n1 + "TVT Maximum Spectrum");
    if (plotGate(state, 398)) plotTVTByFreqAll(state, plots, plotFileName(state, 398), true);
}

}  // namespace qvmerk
