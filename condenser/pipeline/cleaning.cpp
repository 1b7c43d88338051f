/*
 * Cleans the Ant and Ref matrices and then records their averages, maxima, plots and frequency
 * studies. Both stages keep the raw sample averages first, run the optional steps in a fixed order
 * on the matrix in CondenserState, and derive everything else from the result. Ant samples are
 * plucked through pluckAntApply, whereas a plucked Ref row is overwritten with a neighbouring one,
 * so the Ref row count stays the same. Each mask is computed from the matrix as the preceding step
 * left it, which makes the order of steps part of the result.
 */
#include "condenser/pipeline/cleaning.h"

#include <cmath>

#include "condenser/core/plot_catalogue.h"
#include "condenser/core/spectra_stats.h"
#include "condenser/datafiles/frequency_study.h"
#include "condenser/pipeline/bin_trims.h"
#include "condenser/pipeline/sample_masks.h"
#include "condenser/plots/plot_gate.h"
#include "condenser/plots/plot_heatmap.h"
#include "condenser/plots/plot_prep.h"
#include "condenser/plots/plot_sample.h"
#include "condenser/plots/plot_spectra.h"
#include "runtime/files.h"
#include "runtime/pluck_masks.h"
#include "runtime/sorting.h"
#include "runtime/text.h"

namespace qvmerk {

namespace {

// Spur limiter factors from this value on leave the spectra alone.
constexpr double kSpurLimiterOff = 98.0;
// With five bins the main loop of limitSpurs has exactly one bin, number 2, with two neighbours on
// each side; the edge formulas also reach back to n - 4.
constexpr int64_t kSpurLimiterMinBins = 5;
constexpr int64_t kPlot201 = 201;
constexpr size_t kPart201Z = 5;

// The machine minimum: the second value when either is NaN.
double machineMin(double a, double b) { return a < b ? a : b; }

void stageLine(const char* name) { qv::printOut("\n   %s ===============\n", name); }

// Heat map of an Ant-side or Ref matrix over the Ant samples.
void heatMap(const Settings& settings, CondenserState& state, qv::PlotContext& plots, int64_t number,
             const SpectraMatrix& spectra, const char* xName, const char* prefix, double centre, bool maxima) {
    plotHeatMapIfRequested(settings, state, plots, number, plotFileName(state, number), spectra, xName,
                           state.antLast, String(prefix) + dopplerAxisLabel(centre), maxima, false);
}

void bySample(const Settings& settings, CondenserState& state, qv::PlotContext& plots, int64_t number,
              const DoubleArray& values, const char* colour, const char* label) {
    plotBySampleIfRequested(settings, state, plots, number, plotFileName(state, number), values, colour,
                            String(label), 0.0, 0.0);
}

// A spectrum plot over the Ant-side Doppler axis; spectrum() runs only when
// the plot is drawn.
template <typename Spectrum>
void byFreq(CondenserState& state, qv::PlotContext& plots, int64_t number, Spectrum spectrum, const char* colour,
            const char* label) {
    // The gate comes before spectrum(), so a plot that is not drawn costs no pass over the matrix.
    if (!plotGate(state, number)) return;
    plotSpectrumByFreq(state, plots, plotFileName(state, number), spectrum(), colour, String(label), false,
                       int32_t(number));
}

bool antRawGroupRuns(const Settings& s) {
    return !s.qvMerkAntMaxPluckValL.empty() || !s.qvMerkAntSamplesUseL.empty() || !s.qvMerkAntAvgPluckQtyL.empty() ||
           !s.qvMerkAntAvgPluckFracL.empty() || !s.qvMerkAntPluckL.empty() || s.qvMerkAntFreqBinSmooth != 0.0;
}

// Runs the optional Ant steps one after another. Maxima, means and state.antLen are read afresh
// for each mask, so moving a step can change which samples the later ones select.
void antRemovingSteps(const Settings& s, CondenserState& state) {
    if (!s.qvMerkAntMaxPluckValL.empty()) {
        stageLine("qvMerkAntMaxPluckValLDo");
        const DoubleArray& bounds = s.qvMerkAntMaxPluckValL;
        // A list with one value sets only the lower bound; the upper one is then infinite and
        // excludes no finite maximum.
        const double low = bounds[0], high = bounds.size() > 1 ? bounds[1] : INFINITY;
        pluckAntApply(state, qv::boundsMask(sampleMaxima(state.ant), low, high));
    }
    if (!s.qvMerkAntSamplesUseL.empty()) {
        stageLine("qvMerkAntSamplesUseLDo");
        pluckAntApply(state, qv::samplesUseMask(s.qvMerkAntSamplesUseL, state.antLen));
    }
    if (!s.qvMerkAntAvgPluckQtyL.empty()) {
        stageLine("qvMerkAntAvgPluckQtyLDo");
        const Int64Array& q = s.qvMerkAntAvgPluckQtyL;
        // The means are recomputed here because earlier steps may have changed Ant. A missing
        // second count means 0.
        pluckAntApply(state, qv::extremesMask(sampleMeans(state.ant), q[0], q.size() > 1 ? q[1] : 0));
    }
    if (!s.qvMerkAntAvgPluckFracL.empty()) {
        stageLine("qvMerkAntAvgPluckFracLDo");
        const DoubleArray& f = s.qvMerkAntAvgPluckFracL;
        // Both fractions refer to the antLen in force at this step, not to the number of samples
        // first read.
        pluckAntApply(state, qv::extremesMask(sampleMeans(state.ant), fractionCount(state.antLen, f[0]),
                                          fractionCount(state.antLen, f.size() > 1 ? f[1] : 0.0)));
    }
    // Hiding runs before the spur limiter, so the limiter compares bins with neighbours that are
    // already replaced. The means used by the quantity and fraction steps above still include the
    // bins as they were.
    if (!s.qvMerkAntFreqBinHideL.empty())
        freqBinHideLDo(state.ant, s.qvMerkAntFreqBinHideL, "Ant", HideChoice::Weaker);
    if (s.qvMerkAntFreqBinSmooth < kSpurLimiterOff) {
        stageLine("qvMerkAntFreqBinSmoothDo");
        limitSpurs(state.ant, s.qvMerkAntFreqBinSmooth);
    }
    if (!s.qvMerkAntPluckL.empty()) {
        stageLine("qvMerkAntPluckLDo");
        // The listed numbers are checked against the antLen that remains after all the steps
        // above, so they count samples at this point of the run.
        pluckAntApply(state, antPluckMask(s.qvMerkAntPluckL, state.antLen));
    }
}

FrequencyStudyNames studyNames(const char* title, const char* signal, const char* value, const char* option) {
    return FrequencyStudyNames{title, signal, value, option, false};
}

}  // namespace

// Turns a fraction into a sample count, based on samples - 1 and cut toward zero. For 101 samples
// 0.25 gives 25, for 10 samples it gives 2 (from 2.25), and 1.0 gives samples - 1 rather than all
// of them.
int64_t fractionCount(int64_t samples, double fraction) {
    return qv::truncToInt64(double(samples - 1) * fraction);
}

// Replaces a bin that exceeds f times the mean of its near neighbours. The tests read an untouched
// copy, so one replacement never changes whether another bin counts as a spur. With f = 1.5 and
// four neighbours of 1.0 the limit is 1.5, so a bin of 2.0 becomes 1.0. A NaN makes the comparison
// false and leaves the bin as it is.
void limitSpurs(SpectraMatrix& spectra, double f) {
    const int64_t n = spectra.rowLength;
    if (n < kSpurLimiterMinBins || spectra.rows < 1) return;
    const SpectraMatrix copy = spectra;
    for (int64_t r = 0; r < spectra.rows; ++r) {
        const double* c = copy.row(r);
        double* a = spectra.row(r);
        // Bins run upward, so a[k - 1] may already be limited. Taking the smaller of it and the
        // original stops a spur next to another spur from being filled with the high value of its
        // neighbour.
        for (int64_t k = 2; k <= n - 3; ++k)
            if (c[k] > (c[k - 2] + c[k - 1] + c[k + 1] + c[k + 2]) * f * 0.25) a[k] = machineMin(c[k - 1], a[k - 1]);
        // The edge bins have fewer neighbours, so the mean is taken over two or three bins. Bin 0
        // goes before bin 1, which reads a[0], and bin n - 2 before bin n - 1, which reads a[n -
        // 2]; both pairs need the main loop finished only on the upper side, where a[n - 3] is
        // used.
        if (c[0] > (c[2] + c[1]) * f * 0.5) a[0] = machineMin(c[1], a[1]);
        if (c[1] > (c[0] + c[2] + c[3]) * f / 3.0) a[1] = machineMin(c[0], a[0]);
        if (c[n - 2] > (c[n - 4] + c[n - 3] + c[n - 1]) * f / 3.0) a[n - 2] = machineMin(c[n - 3], a[n - 3]);
        if (c[n - 1] > (c[n - 3] + c[n - 2]) * f * 0.5) a[n - 1] = machineMin(c[n - 2], a[n - 2]);
    }
}

ByteArray antPluckMask(std::span<const int64_t> numbers, int64_t samples, const char* optionName) {
    // The loop only reports numbers outside 0 to samples - 1. It does not filter them, and the
    // complete list goes on to sampleNumbersMask.
    for (int64_t k : numbers)
        if (k < 0 || k >= samples)
            qv::printOut(" ========== Warning: %s %lld ignored, antLen = %lld\n", optionName, (long long)k,
                         (long long)samples);
    return qv::sampleNumbersMask(numbers, samples);
}

// Overwrites plucked rows instead of removing them, because AntRA pairs Ant and Ref values by
// position and a shorter Ref would shift the pairs. For keep = {0, 0, 1, 0}, rows 0, 1 and 3 all
// end up as copies of row 2.
void replacePluckedRows(SpectraMatrix& spectra, const ByteArray& keep) {
    const int64_t rows = std::min<int64_t>(spectra.rows, int64_t(keep.size()));
    const int64_t bins = spectra.rowLength;
    auto copyRow = [&](int64_t to, int64_t from) { std::copy(spectra.row(from), spectra.row(from) + bins, spectra.row(to)); };
    // Row 0 has no row before it, so it takes the first kept one. If no row is kept it stays as it
    // is, and the loop below spreads it over the others.
    if (rows > 0 && keep[0] == 0) {
        for (int64_t j = 1; j < rows; ++j)
            if (keep[size_t(j)] != 0) {
                copyRow(0, j);
                break;
            }
    }
    // Must run upward: row i - 1 is then either kept or already replaced, so a run of plucked rows
    // repeats the last good row.
    for (int64_t i = 1; i < rows; ++i)
        if (keep[size_t(i)] == 0) copyRow(i, i - 1);
}

void antCleaningStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    // Taken before any step changes Ant, since the raw averages cannot be recovered afterwards.
    state.antRawAvg = sampleMeans(state.ant);
    if (antRawGroupRuns(settings)) {
        // The raw plots have to be made before antRemovingSteps, which alters state.ant in place.
        heatMap(settings, state, plots, 2, state.ant, "Ant", "AntRaw", state.freqCenter, false);
        bySample(settings, state, plots, 202, state.antRawAvg, "blue", "AntRaw Antenna Spectrum Average");
        byFreq(state, plots, 302, [&] { return byFreqAverage(state.ant); }, "blue", "AntRaw Average Spectrum");
    }
    antRemovingSteps(settings, state);

    // Copied to doubles because the sample plot takes a DoubleArray, and built after the removing
    // steps so that it shows the index list as they left it.
    DoubleArray fileIndex(state.antFileIndex.begin(), state.antFileIndex.end());
    plotBySampleIfRequested(settings, state, plots, kPlot201, plotFilePart(kPlot201, kPart201Z), fileIndex, "blue",
                            "Ant Antenna Data File Index", 0.0, 0.0);

    heatMap(settings, state, plots, 7, state.ant, "Ant", "Ant", state.freqCenter, false);
    state.antAvg = sampleMeans(state.ant);
    bySample(settings, state, plots, 207, state.antAvg, "blue", "Ant Antenna Spectrum Average");
    state.antByFreqAvg = byFreqAverage(state.ant);
    const FrequencyStudyNames antStudy = studyNames("======================================== Frequency study of Ant",
                                                    "Ant", "antByFreqBinSumAvg", "-qvMerkAntFreqBinHide");
    // This study goes through startFrequencyStudy, while the later Ant and Ref studies use
    // printFrequencyStudy with the same state.frequencyStudyText, so it should stay ahead of them.
    startFrequencyStudy(state.dataFileName, state.antByFreqAvg, antStudy, state.frequencyStudyText);
    byFreq(state, plots, 307, [&] { return state.antByFreqAvg; }, "blue", "Ant Average Spectrum");
    state.antByFreqMax = byFreqMaximum(state.ant);
    printFrequencyStudy(state.dataFileName, state.antByFreqMax,
                        studyNames("============================ Frequency study of AntByFreqBinMax",
                                   "AntByFreqBinMax", "antByFreqBinMax", "-qvMerkAntFreqBinHide"),
                        state.frequencyStudyText);
    byFreq(state, plots, 317, [&] { return state.antByFreqMax; }, "blue", "Ant Maximum Spectrum");
    heatMap(settings, state, plots, 17, state.ant, "Ant", "AntMax", state.freqCenter, true);
    state.antMax = sampleMaxima(state.ant);
    bySample(settings, state, plots, 217, state.antMax, "blue", "Ant Antenna Spectrum Maximum");
}

void refCleaningStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    const bool plucks = !settings.qvMerkRefAvgPluckQtyL.empty() || !settings.qvMerkRefAvgPluckFracL.empty();
    state.refRawAvg = sampleMeans(state.ref);
    if (plucks) {
        // These three numbers are never requested: counted, never drawn.
        heatMap(settings, state, plots, 22, state.ref, "Ref", "RefRaw", state.refFreqCenter, false);
        bySample(settings, state, plots, 222, state.refRawAvg, "violet", "RefRaw Antenna Spectrum Average");
        byFreq(state, plots, 322, [&] { return byFreqAverage(state.ref); }, "violet", "RefRaw Average Spectrum");
    }
    // Louder is the counterpart of Weaker on the Ant side: Ref is divided into or subtracted from
    // Ant, so for positive values a larger Ref gives a smaller AntRA. Hiding also precedes the
    // plucks, whose means then use the replaced bins.
    if (!settings.qvMerkRefFreqBinHideL.empty())
        freqBinHideLDo(state.ref, settings.qvMerkRefFreqBinHideL, "Ref", HideChoice::Louder);
    if (!settings.qvMerkRefAvgPluckQtyL.empty()) {
        stageLine("qvMerkRefAvgPluckQtyLDo");
        const Int64Array& q = settings.qvMerkRefAvgPluckQtyL;
        // The mask is complete before replacePluckedRows starts writing, so the copied rows do not
        // influence which rows are selected in this step.
        replacePluckedRows(state.ref, qv::extremesMask(sampleMeans(state.ref), q[0], q.size() > 1 ? q[1] : 0));
    }
    if (!settings.qvMerkRefAvgPluckFracL.empty()) {
        stageLine("qvMerkRefAvgPluckFracLDo");
        const DoubleArray& f = settings.qvMerkRefAvgPluckFracL;
        const int64_t rows = state.ref.rows;
        // If the quantity step ran as well, these means include its copied rows, so duplicates
        // take part in the ranking. The row count is unchanged, and the fractions therefore refer
        // to the full number of Ref rows.
        replacePluckedRows(state.ref, qv::extremesMask(sampleMeans(state.ref), fractionCount(rows, f[0]),
                                                   fractionCount(rows, f.size() > 1 ? f[1] : 0.0)));
    }

    heatMap(settings, state, plots, 27, state.ref, "Ref", "Ref", state.refFreqCenter, false);
    // From here on the results describe the cleaned Ref, while refRawAvg keeps the averages from
    // before hiding and plucking.
    state.refAvg = sampleMeans(state.ref);
    bySample(settings, state, plots, 227, state.refAvg, "violet", "Ref Antenna Spectrum Average");
    state.refByFreqAvg = byFreqAverage(state.ref);
    printFrequencyStudy(state.dataFileName, state.refByFreqAvg,
                        studyNames("======================================== Frequency study of Ref", "Ref",
                                   "refByFreqBinSumAvg", "-qvMerkRefFreqBinHide"),
                        state.frequencyStudyText);
    byFreq(state, plots, 327, [&] { return state.refByFreqAvg; }, "violet", "Ref Average Spectrum");
    state.refByFreqMax = byFreqMaximum(state.ref);
    printFrequencyStudy(state.dataFileName, state.refByFreqMax,
                        studyNames("============================ Frequency study of RefByFreqBinMax",
                                   "RefByFreqBinMax", "refByFreqBinMax", "-qvMerkRefFreqBinHide"),
                        state.frequencyStudyText);
    byFreq(state, plots, 337, [&] { return state.refByFreqMax; }, "violet", "Ref Maximum Spectrum");
    heatMap(settings, state, plots, 37, state.ref, "Ref", "RefMax", state.refFreqCenter, true);
    state.refMax = sampleMaxima(state.ref);
    bySample(settings, state, plots, 237, state.refMax, "violet", "Ref Reference Spectrum Maximum");
}

}  // namespace qvmerk
