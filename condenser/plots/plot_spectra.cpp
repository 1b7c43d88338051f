/*
 * Turns spectra held in the condenser state, or handed in by the caller, into line figures over a
 * Doppler axis in MHz from a centre frequency. The builders return a figure without output; the
 * drawing functions print the plotting line first, then build and save it. Plot 399 differs: it
 * checks its own gate, takes its texts and colour from a table by signal code, passes the kept
 * spectrum through plotSpectrumByFreq and then empties it. The waterfall and overlaid plots share
 * one path, in which the AntXTVT rows are reduced to groups before each becomes a line.
 */
#include "condenser/plots/plot_spectra.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include "condenser/core/plot_catalogue.h"
#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "condenser/plots/figure_repeats.h"
#include "condenser/plots/plot_axes.h"
#include "condenser/plots/plot_gate.h"
#include "plot/figure.h"
#include "plot/render.h"
#include "runtime/text.h"
#include "runtime/work_pieces.h"

namespace qvmerk {

namespace {

// Line widths in points: the wide one for single and overlaid spectra, the thin one for band marks
// and for the up to 100 downsampled rows.
constexpr double kSpectrumWidthPt = 1.5;
constexpr double kThinWidthPt = 0.5;
// Rest frequency of the hydrogen line, MHz.
constexpr double kHydrogenLineMHz = 1420.405;
// Heights of the Ref and Ant band bars of plot 301B, fractions of the spectrum's range.
constexpr double kRefBarHeight = 0.01;
constexpr double kAntBarHeight = 0.03;
// Overlay: a spectrum of zero range is divided by this instead.
constexpr double kZeroRangeDivisor = 1e-20;
// Entry k colours spectra[k], so this order has to follow the order of OverlaySpectra.
const char* const kOverlayColors[kOverlaySpectra] = {"blue", "violet", "red", "orange", "green", "grey"};
// Downsampled rows: at most this many, coloured in a cycle of nine.
constexpr int64_t kMaxDownsampledRows = 100;
constexpr int kRowColorCount = 9;
const char* const kRowColors[kRowColorCount] = {"black", "brown", "red",  "orange", "yellow",
                                                "green", "blue",  "violet", "grey"};
// Each later waterfall row lies this much lower.
constexpr double kFallStep = 0.1;

constexpr int64_t kPlot399 = 399;
constexpr int32_t kPlotRef327 = 327;
constexpr int32_t kPlotRef337 = 337;

// One signal code of plot 399 with its texts and colour. A null stem is filled in by
// plotSignalSampleByFreq, which takes signalNames entry 0 for the file name and entry 1 for the
// label.
struct SignalSampleKind {
    int64_t code;
    const char* fileStem;  // after "qvMerk399"; null: the AntX name + "TVTByFreq"
    const char* labelStem; // before " Spectrum, Sample "; null: the AntX name + "TVT"
    const char* color;
};
// Codes are found by search, but kAntXSampleKind points at the last row by position, so inserting
// or moving rows means changing that index too.
constexpr SignalSampleKind kSignalSampleKinds[] = {
    {10, "AntByFreq", "Ant", "blue"},
    {12, "RefByFreq", "Ref", "violet"},
    {14, "AntBByFreq", "AntB", "red"},
    {16, "AntRBByFreq", "AntRB", "orange"},
    {18, nullptr, nullptr, "green"},
};
// The AntX form (code 18) also serves any other code; the settings stage
// admits only the five codes.
constexpr size_t kAntXSampleKind = 4;

// A missing entry gives an empty text, so a label or file name loses the name and nothing is read
// beyond the list.
String signalName(const CondenserState& state, size_t entry) {
    return entry < state.signalNames.size() ? state.signalNames[entry] : String();
}

String dopplerXLabel(double centre) {
    return "Doppler MHz from " + qv::formatString("%.3f", qv::cleanNan(centre)) + " MHz";
}

// Doppler value of bin i of the Ant-side axis: the stored value while the
// axis holds it, else i * freqStep - dopplerSpanD2.
double dopplerValue(const CondenserState& state, size_t i) {
    // With freqStep 0.01 and dopplerSpanD2 1.2 the computed form puts bin 0 at -1.2 and bin 120 at
    // 0. The test is made per bin, so a spectrum longer than the stored axis still gets an x for
    // its later bins.
    if (i < state.dopplerAxis.size()) return state.dopplerAxis[i];
    return double(i) * state.freqStep - state.dopplerSpanD2;
}

void fixXLimits(qv::Axes& axes, double halfSpan) {
    axes.xMin = -halfSpan;
    axes.xMax = halfSpan;
    axes.xLimitsSet = true;
}

// Smallest and largest value; both NaN when a value is NaN.
void spectrumRange(const DoubleArray& spectrum, double& lo, double& hi) {
    // The infinities give way to the first value compared; an empty spectrum leaves lo at +inf and
    // hi at -inf.
    lo = INFINITY;
    hi = -INFINITY;
    for (double v : spectrum) {
        // Comparisons with NaN are false, so without this test a NaN would be passed over and the
        // range would come from the other values.
        if (std::isnan(v)) {
            lo = hi = NAN;
            return;
        }
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
}

void addBandBar(qv::Axes& axes, double x0, double x1, double y, const char* colorName) {
    qv::addLineSeries(axes, qv::newLineSeriesXY(DoubleArray{x0, x1}, DoubleArray{y, y}, colorName, kThinWidthPt));
}

// Plot 301B: the hydrogen line and both bands on the raw Doppler axis.
void addBandMarks(const CondenserState& state, qv::Axes& axes, const DoubleArray& spectrum) {
    // The raw axis is 0 at rawFreqCenter, so r0 is subtracted from every absolute frequency: with
    // r0 = 1420 the hydrogen line stands at 0.405. Each band reaches s to either side of its
    // centre.
    const double r0 = state.rawFreqCenter, s = state.dopplerSpanD2;
    const double a = state.freqCenter, f = state.refFreqCenter;
    // Axis lines get their width in pixels, while addBandBar hands the same constant on in points.
    const double width = kThinWidthPt * qv::kPxPerPt;
    qv::addAxisLine(axes, false, kHydrogenLineMHz - r0, qv::colorByName("green"), width);
    qv::addAxisLine(axes, false, f - s - r0, qv::colorByName("violet"), width);
    qv::addAxisLine(axes, false, f + s - r0, qv::colorByName("violet"), width);
    qv::addAxisLine(axes, false, a - s - r0, qv::colorByName("blue"), width);
    qv::addAxisLine(axes, false, a + s - r0, qv::colorByName("blue"), width);
    double lo = 0.0, hi = 0.0;
    spectrumRange(spectrum, lo, hi);
    // For a spectrum running from 2 to 4 the Ref bar lies at 2.02 and the Ant bar at 2.06, so the
    // two stay apart where the bands overlap. A NaN in the spectrum makes both heights NaN.
    addBandBar(axes, f - s - r0, f + s - r0, lo + kRefBarHeight * (hi - lo), "violet");
    addBandBar(axes, a - s - r0, a + s - r0, lo + kAntBarHeight * (hi - lo), "blue");
}

}  // namespace

// Two passes: the first finds the minimum, the second subtracts it and tracks the largest result
// for the division. {3, 5, 7} becomes {0, 2, 4} and then {0, 0.5, 1}. An empty spectrum gives an
// empty result.
DoubleArray scaleSpectrumToUnit(std::span<const double> spectrum) {
    double lo = INFINITY;
    for (double v : spectrum) {
        if (std::isnan(v)) {
            // Subtracting this NaN turns every output value into NaN, so one NaN blanks the whole
            // spectrum.
            lo = NAN;
            break;
        }
        if (v < lo) lo = v;
    }
    DoubleArray out(spectrum.size());
    double top = -INFINITY;
    for (size_t j = 0; j < spectrum.size(); ++j) {
        out[j] = spectrum[j] - lo;
        top = top > out[j] ? top : out[j];
    }
    // A flat spectrum is all zeros here; dividing by the tiny value keeps it at 0, where 0 / 0
    // would give NaN.
    if (top == 0.0) top = kZeroRangeDivisor;
    for (double& v : out) v /= top;
    return out;
}

namespace {

const SignalSampleKind* signalSampleKind(int64_t code) {
    for (const SignalSampleKind& kind : kSignalSampleKinds)
        if (kind.code == code) return &kind;
    return nullptr;
}

void plotDownsampled(const CondenserState& state, qv::PlotContext& plots, const String& fileName, bool useMax,
                     bool fall) {
    // Printed before the figure is built, so the line also appears when there are no rows and
    // nothing is saved.
    printPlottingLine(state, fileName);
    std::optional<qv::Figure> figure = newDownsampledSpectraFigure(state, plots, fileName, useMax, fall);
    if (figure) qv::saveFigure(plots, std::move(*figure));
}

}  // namespace

qv::Figure newSpectrumByFreqFigure(const CondenserState& state, const qv::PlotContext& plots, const String& fileName,
                                   const DoubleArray& spectrum, const char* colorName, const String& yText,
                                   bool rawAxis, int32_t plotId) {
    qv::Figure figure = qv::newFigure(plots, fileName);
    qv::Axes& axes = figure.axes;

    DoubleArray x;
    double centre = 0.0;
    if (rawAxis) {
        x = state.rawDopplerAxis;
        centre = state.rawFreqCenter;
        fixXLimits(axes, state.rawDopplerSpanD2);
    } else {
        // The stored axis serves only when its length fits the spectrum exactly; otherwise every x
        // is computed, so x and y have equal lengths either way.
        if (state.dopplerAxis.size() == spectrum.size()) {
            x = state.dopplerAxis;
        } else {
            x.resize(spectrum.size());
            for (size_t i = 0; i < x.size(); ++i) x[i] = double(i) * state.freqStep - state.dopplerSpanD2;
        }
        // The choice of centre changes the label only: the x values are offsets and stay the same
        // for Ref and Ant.
        centre = plotId == kPlotRef327 || plotId == kPlotRef337 ? state.refFreqCenter : state.freqCenter;
        fixXLimits(axes, state.dopplerSpanD2);
    }
    qv::addLineSeries(axes, qv::newLineSeriesXY(x, spectrum, colorName, kSpectrumWidthPt));
    axes.xLabel = dopplerXLabel(centre);
    axes.yLabel = yText;
    // The marks are placed as offsets from rawFreqCenter, so this plotId belongs together with
    // rawAxis.
    if (plotId == kPlotId301B) addBandMarks(state, axes, spectrum);
    return figure;
}

void plotSpectrumByFreq(CondenserState& state, qv::PlotContext& plots, const String& fileName,
                        const DoubleArray& spectrum, const char* colorName, const String& yText, bool rawAxis,
                        int32_t plotId) {
    printPlottingLine(state, fileName);
    saveCondenserFigure(state, plots,
                        newSpectrumByFreqFigure(state, plots, fileName, spectrum, colorName, yText, rawAxis, plotId));
}

qv::Figure newAvgSpectraOverlayFigure(const CondenserState& state, const qv::PlotContext& plots,
                                      const String& fileName, const OverlaySpectra& spectra, const String& yText) {
    qv::Figure figure = qv::newFigure(plots, fileName);
    qv::Axes& axes = figure.axes;
    for (int k = 0; k < kOverlaySpectra; ++k) {
        const DoubleArray* spectrum = spectra[size_t(k)];
        // The colour goes by k and not by the number of lines drawn, so a skipped spectrum leaves
        // the colours of the others unchanged.
        if (spectrum == nullptr || spectrum->empty()) continue;
        DoubleArray x(spectrum->size());
        for (size_t j = 0; j < x.size(); ++j) x[j] = dopplerValue(state, j);
        qv::addLineSeries(axes, qv::newLineSeriesXY(x, scaleSpectrumToUnit(*spectrum), kOverlayColors[k],
                                                    kSpectrumWidthPt));
    }
    axes.xLabel = dopplerXLabel(state.freqCenter);
    fixXLimits(axes, state.dopplerSpanD2);
    axes.yLabel = yText;
    return figure;
}

void plotAvgSpectraOverlay(const CondenserState& state, qv::PlotContext& plots, const String& fileName,
                           const OverlaySpectra& spectra, const String& yText) {
    printPlottingLine(state, fileName);
    qv::saveFigure(plots, newAvgSpectraOverlayFigure(state, plots, fileName, spectra, yText));
}

int64_t signalSample399Row(const Settings& settings, int64_t rows) {
    const qv::Int64Array& option = settings.qvMerk399SignalSampleByFreqBinL;
    int64_t row = option.size() >= 2 ? option[1] : 0;
    // The upper limit comes first: with no rows it gives -1, which the next line lifts to 0. An
    // option entry of 57 with 40 rows gives row 39.
    if (row > rows - 1) row = rows - 1;
    return row < 0 ? 0 : row;
}

void plotSignalSampleByFreq(const Settings& settings, CondenserState& state, qv::PlotContext& plots,
                            int64_t copiedRow) {
    // A closed gate returns before the swap below, so the kept spectrum then stays in the state.
    if (!plotGate(state, kPlot399)) return;
    const qv::Int64Array& option = settings.qvMerk399SignalSampleByFreqBinL;
    const SignalSampleKind* kind = signalSampleKind(option.empty() ? 0 : option[0]);
    if (kind == nullptr) kind = &kSignalSampleKinds[kAntXSampleKind];
    // The copied row names both the file and the label: code 10 with row 57 gives the stem
    // "AntByFreq57" and the label "Ant Spectrum, Sample 57".
    const String row = qv::formatString("%lld", (long long)copiedRow);
    const String fileStem = kind->fileStem != nullptr ? String(kind->fileStem) : signalName(state, 0) + "TVTByFreq";
    const String labelStem = kind->labelStem != nullptr ? String(kind->labelStem) : signalName(state, 1) + "TVT";
    plotSpectrumByFreq(state, plots, plotFilePrefix(kPlot399) + fileStem + row + ".png", state.signalSample399, kind->color,
                       labelStem + " Spectrum, Sample " + row, false, int32_t(kPlot399));
    // Swapping with a temporary hands the storage over to be freed at once.
    DoubleArray().swap(state.signalSample399);
}

SpectraMatrix downsampleRows(const SpectraMatrix& source, bool useMax, int64_t& step, int32_t threads) {
    const int64_t samples = wholeMatrixRows(source);
    const int64_t bins = source.rowLength > 0 ? source.rowLength : 0;
    // Rounds up so that 100 rows are not exceeded: 250 samples give step 3 and 84 rows, the last
    // of them holding sample 249 alone. Without samples the step stays 1, which keeps the next
    // division valid.
    step = samples <= kMaxDownsampledRows ? 1 : (samples + kMaxDownsampledRows - 1) / kMaxDownsampledRows;
    const int64_t rows = (samples + step - 1) / step;
    SpectraMatrix out = qv::newSpectraMatrix(bins, rows);
    // Each output row on its own; its bins take the source rows in order, one
    // running sum or maximum a bin, so the values match a bin-by-bin pass.
    qv::runPieces(rows, threads, [&](int64_t i) {
        const int64_t first = i * step;
        const int64_t count = first + step <= samples ? step : samples - first;
        double* target = out.row(i);
        // The starting values are neutral: -inf gives way to any larger value and 0 leaves a sum
        // unchanged.
        std::fill(target, target + bins, useMax ? -INFINITY : 0.0);
        for (int64_t r = first; r < first + count; ++r) {
            const double* row = source.row(r);
            // In the maximum a NaN is taken over and then replaced by the next row's value, so it
            // remains only when it comes from the last row of the group. In the sum a NaN stays.
            if (useMax)
                for (int64_t j = 0; j < bins; ++j) target[j] = target[j] > row[j] ? target[j] : row[j];
            else
                for (int64_t j = 0; j < bins; ++j) target[j] += row[j];
        }
        // Divides by the rows really summed and not by step, so a short last group still gives a
        // true mean.
        if (!useMax)
            for (int64_t j = 0; j < bins; ++j) target[j] /= double(count);
    });
    return out;
}

std::optional<qv::Figure> newDownsampledSpectraFigure(const CondenserState& state, const qv::PlotContext& plots,
                                                      const String& fileName, bool useMax, bool fall) {
    int64_t step = 1;
    const SpectraMatrix rows = downsampleRows(state.antXTVT, useMax, step);
    if (rows.rows < 1) return std::nullopt;
    qv::Figure figure = qv::newFigure(plots, fileName);
    qv::Axes& axes = figure.axes;
    for (int64_t i = 0; i < rows.rows; ++i) {
        // Row 0 keeps its own values and row 3 lies 0.3 lower, so later samples appear further
        // down.
        const double drop = fall ? kFallStep * double(i) : 0.0;
        DoubleArray y(rows.row(i), rows.row(i) + rows.rowLength);
        for (double& v : y) v -= drop;
        // The same stored axis is paired with each row, so its length has to fit rowLength.
        // Colours repeat after nine rows: row 9 is black again.
        qv::addLineSeries(axes, qv::newLineSeriesXY(state.dopplerAxis, y, kRowColors[i % kRowColorCount],
                                                    kThinWidthPt));
    }
    axes.xLabel = dopplerXLabel(state.freqCenter);
    fixXLimits(axes, state.dopplerSpanD2);
    axes.yLabel = signalName(state, 1) + (useMax ? "TVTMax Spectra, Downsampled by Maximizing"
                                          : "TVT Spectra, Downsampled by Averaging");
    if (fall) axes.yLabel += qv::formatString("\nTime Increasing Down, downsamplingStep=%lld", (long long)step);
    return figure;
}

void plotTVTByFreqFall(const CondenserState& state, qv::PlotContext& plots, const String& fileName, bool useMax) {
    plotDownsampled(state, plots, fileName, useMax, true);
}

void plotTVTByFreqAll(const CondenserState& state, qv::PlotContext& plots, const String& fileName, bool useMax) {
    plotDownsampled(state, plots, fileName, useMax, false);
}

}  // namespace qvmerk
