#include "condenser/plots/plot_heatmap.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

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

// Visits every value of samples [firstSample, endSample) x bins of the
// spectra in tiles of 64 x 64, so that a transposed copy keeps both sides in
// cache; the colour range walks in the same order, so the first of equal
// extremes (such as -0 and 0) is the one the copy would meet first.
template <typename Visit>
void forEachInTiles(const SpectraMatrix& spectra, int64_t firstSample, int64_t endSample, int64_t bins,
                    Visit visit) {
    constexpr int64_t kTile = 64;
    for (int64_t s0 = firstSample; s0 < endSample; s0 += kTile) {
        const int64_t s1 = std::min(endSample, s0 + kTile);
        for (int64_t b0 = 0; b0 < bins; b0 += kTile) {
            const int64_t b1 = std::min(bins, b0 + kTile);
            for (int64_t s = s0; s < s1; ++s) {
                const double* row = spectra.row(s);
                for (int64_t b = b0; b < b1; ++b) visit(s, b, row[b]);
            }
        }
    }
}

// At most this many x ticks (the step is S / 28 + 1 columns).
constexpr int64_t kMaxXTicks = 28;
constexpr double kXTickRotation = 90.0;
// Drift-scan columns: 30 per hour of right ascension, 2 per degree of longitude.
constexpr double kColumnsPerHour = 30.0;
constexpr double kDegreesPerColumn = 0.5;
// Frequency-bin ticks of -qvMerkDispFreqBin 1 and 2: every 32 bins.
constexpr double kBinTickStep = 32.0;
constexpr double kBinTickSlack = 1e-9;
// Doppler ticks: k * N / 24 for k = 0 .. 25 (the 26th lies past the axis).
constexpr int kDopplerTickCount = 26;
constexpr double kDopplerTickDivisions = 24.0;
// -qvMerkDispFreqBin values.
constexpr int64_t kDispBinNumbers = 1;
constexpr int64_t kDispBandFraction = 2;
// Maxima markers: 2 pt green dots and 10 pt yellow dots.
constexpr double kSampleMaxMarkerPx = 2.0 * qv::kPxPerPt;
constexpr double kOverallMaxMarkerPx = 10.0 * qv::kPxPerPt;
constexpr int32_t kDiscMarker = 1;

bool isRawSampleWord(const String& xName) { return xName == "Raw" || xName == "RawRaw"; }

bool contains(const String& text, const char* part) { return text.find(part) != String::npos; }

// The x tick label of column i.
String columnLabel(const String& fileName, int64_t column, const SampleTimeList& times) {
    if (contains(fileName, "IRa.png")) return qv::formatString("%0.1f", double(column) / kColumnsPerHour);
    if (contains(fileName, "IGLon.png"))
        return qv::formatString("%lld", (long long)qv::truncToInt64(double(column) * kDegreesPerColumn));
    return qv::formatThousands(column) + "  " + sampleTimeLabel(times, column);
}

void setXAxis(const Settings& settings, const CondenserState& state, qv::Axes& axes, const String& fileName,
              const String& xName, int64_t samples, int64_t lastIndex) {
    const SampleTimeList times = isRawSampleWord(xName) ? state.rawSampleTime : antSampleTimes(state);
    const int64_t step = samples / kMaxXTicks + 1;
    for (int64_t i = 0; i < samples; i += step) {
        axes.xTicks.push_back(double(i) + 0.5);
        axes.xTickLabels.push_back(columnLabel(fileName, i, times));
    }
    const String lastText = qv::formatThousands(lastIndex) + ") with UTC Hour:Min (last=" +
                            sampleTimeLabel(times, -1) + ")";
    if (contains(fileName, "IRa.png"))
        axes.xLabel = "Right Ascension (Hours)";
    else if (contains(fileName, "IGLon.png"))
        axes.xLabel = "Galactic Longitude (Degrees)";
    else if (settings.qvMerkRawDispIndex != 0 && xName != "Raw")
        axes.xLabel = "Raw Sample Number + Ant Sample Number (last=" + lastText;
    else
        axes.xLabel = xName + " Sample Number (last=" + lastText;
}

void setYAxis(const Settings& settings, const CondenserState& state, qv::Axes& axes, const String& yText, int64_t bins,
              bool rawBins) {
    const int64_t n = rawBins ? state.freqBinQty : state.fileFreqBinQty;
    axes.yTicksSet = true;
    const int64_t mode = settings.qvMerkDispFreqBin;
    if (mode == kDispBinNumbers || mode == kDispBandFraction) {
        axes.yLabel = yText + (mode == kDispBinNumbers ? ":  Frequency Bin" : ":  Frequency Bandwidth Fraction");
        for (double tick = 0.0; tick <= double(bins) + kBinTickSlack; tick += kBinTickStep) {
            axes.yTicks.push_back(tick);
            axes.yTickLabels.push_back(mode == kDispBinNumbers
                                           ? qv::formatString("%0.0f", tick)
                                           : qv::formatString("%0.2f", qv::cleanNan(tick / double(n))));
        }
        return;
    }
    axes.yLabel = yText;
    const StringList& labels = rawBins ? state.rawDopplerLabels : state.dopplerLabels;
    for (int k = 0; k < kDopplerTickCount; ++k) {
        axes.yTicks.push_back(double(k) * double(n) / kDopplerTickDivisions);
        axes.yTickLabels.push_back(size_t(k) < labels.size() ? labels[size_t(k)] : String());
    }
}

qv::LineSeries dotSeries(const char* colorName, double markerSize) {
    qv::LineSeries series = qv::newLineSeries(DoubleArray(), colorName);
    series.markerKind = kDiscMarker;
    series.markerSize = markerSize;
    series.showLine = false;
    return series;
}

// Green dots at the first highest bin of every sample, yellow dots at every
// cell equal to the overall maximum (NaN never counts as greater).
void addMaximaMarkers(qv::Axes& axes, const SpectraMatrix& spectra, int32_t threads) {
    SpectraMaxima maxima = spectraMaxima(spectra, threads);
    qv::LineSeries sampleMax = dotSeries("g", kSampleMaxMarkerPx);
    sampleMax.y = std::move(maxima.bestBins);
    qv::LineSeries overallMax = dotSeries("y", kOverallMaxMarkerPx);
    overallMax.x = std::move(maxima.overallSamples);
    overallMax.y = std::move(maxima.overallBins);
    qv::addLineSeries(axes, std::move(sampleMax));
    qv::addLineSeries(axes, std::move(overallMax));
}

// The heat image of the spectra, transposed so that image row b holds bin b
// of every sample. Drawing reads one sample per pixel column, so when the
// samples outnumber those columns only the samples drawn are copied (a
// month's matrix is never copied whole). The figure's layout and limits must
// be final.
void addSpectraImage(qv::Figure& figure, const SpectraMatrix& spectra, int64_t samples, int64_t bins,
                     const HeatRange& range) {
    qv::HeatImage image = qv::newHeatImage(int32_t(samples), int32_t(bins), DoubleArray{}, 0.0, double(samples), 0.0,
                                           double(bins), range.vMin, range.vMax);
    qv::Int32Array kept = qv::heatImageColumnsDrawn(image, figure.axes, qv::figureDataBox(figure),
                                                qv::figureCanvasWidth(figure));
    if (int64_t(kept.size()) < samples) {
        const int64_t count = int64_t(kept.size());
        image.values.assign(size_t(count * bins), 0.0);
        for (int64_t k = 0; k < count; ++k) {
            const double* row = spectra.row(kept[size_t(k)]);
            for (int64_t b = 0; b < bins; ++b) image.values[size_t(b * count + k)] = row[b];
        }
        image.keptColumns = std::move(kept);
    } else {
        image.values.assign(size_t(samples * bins), 0.0);
        forEachInTiles(spectra, 0, samples, bins,
                       [&](int64_t s, int64_t b, double v) { image.values[size_t(b * samples + s)] = v; });
    }
    qv::addHeatImage(figure.axes, std::move(image));
}

}  // namespace

namespace {

// The range as the transposed copy meets the values: tile after tile, pieces
// of whole tiles scanned in the order one thread would scan them and joined
// in order with the same strict comparisons, so the first of equal extremes
// is kept.
SpectraValueRange tileOrderRange(const SpectraMatrix& spectra, int64_t samples, int64_t bins, int32_t threads) {
    constexpr int64_t kTile = 64;
    constexpr int64_t kPieceSamples = 16 * kTile;
    const int64_t pieces = bins > 0 ? (samples + kPieceSamples - 1) / kPieceSamples : 0;
    std::vector<SpectraValueRange> found(static_cast<size_t>(pieces));
    qv::runPieces(pieces, threads, [&](int64_t piece) {
        SpectraValueRange& range = found[size_t(piece)];
        const int64_t pieceEnd = std::min(samples, (piece + 1) * kPieceSamples);
        forEachInTiles(spectra, piece * kPieceSamples, pieceEnd, bins, [&](int64_t, int64_t, double v) {
            if (v < range.min) range.min = v;
            if (v > range.max) range.max = v;
        });
    });
    SpectraValueRange whole;
    for (const SpectraValueRange& range : found) {
        if (range.min < whole.min) whole.min = range.min;
        if (range.max > whole.max) whole.max = range.max;
    }
    return whole;
}

}  // namespace

SpectraValueRange spectraValueRange(const SpectraMatrix& spectra, int32_t threads) {
    const int64_t samples = wholeMatrixRows(spectra);
    const int64_t bins = spectra.rowLength > 0 ? spectra.rowLength : 0;
    // Equal doubles other than 0 and -0 have the same bits, so any order of
    // reading finds the same extremes: the rows are read in memory order,
    // in pieces of whole rows. Only an extreme of zero depends on which sign
    // is met first; it is then found in the copy's own order.
    constexpr int64_t kPieceSamples = 1024;
    const int64_t pieces = bins > 0 ? (samples + kPieceSamples - 1) / kPieceSamples : 0;
    std::vector<SpectraValueRange> found(static_cast<size_t>(pieces));
    qv::runPieces(pieces, threads, [&](int64_t piece) {
        double lo = INFINITY, hi = -INFINITY;
        for (int64_t s = piece * kPieceSamples; s < std::min(samples, (piece + 1) * kPieceSamples); ++s) {
            const double* row = spectra.row(s);
            for (int64_t b = 0; b < bins; ++b) {
                lo = row[b] < lo ? row[b] : lo;
                hi = row[b] > hi ? row[b] : hi;
            }
        }
        found[size_t(piece)] = SpectraValueRange{lo, hi};
    });
    SpectraValueRange whole;
    for (const SpectraValueRange& range : found) {
        if (range.min < whole.min) whole.min = range.min;
        if (range.max > whole.max) whole.max = range.max;
    }
    if (whole.min == 0.0 || whole.max == 0.0) return tileOrderRange(spectra, samples, bins, threads);
    return whole;
}

SpectraMaxima spectraMaxima(const SpectraMatrix& spectra, int32_t threads) {
    const int64_t samples = wholeMatrixRows(spectra);
    const int64_t bins = spectra.rowLength > 0 ? spectra.rowLength : 0;
    constexpr int64_t kPieceSamples = 1024;
    const int64_t pieces = (samples + kPieceSamples - 1) / kPieceSamples;
    SpectraMaxima maxima;
    maxima.bestBins.assign(size_t(samples), 0.0);
    // Each piece's largest value (the first of equal ones), joined in piece
    // order with the same strict comparison.
    std::vector<double> pieceLargest(size_t(pieces), -INFINITY);
    qv::runPieces(pieces, threads, [&](int64_t piece) {
        double largest = -INFINITY;
        for (int64_t s = piece * kPieceSamples; s < std::min(samples, (piece + 1) * kPieceSamples); ++s) {
            const double* row = spectra.row(s);
            int64_t best = 0;
            for (int64_t b = 1; b < bins; ++b)
                if (row[b] > row[best]) best = b;
            maxima.bestBins[size_t(s)] = double(best);
            for (int64_t b = 0; b < bins; ++b)
                if (row[b] > largest) largest = row[b];
        }
        pieceLargest[size_t(piece)] = largest;
    });
    double overall = -INFINITY;
    for (double largest : pieceLargest)
        if (largest > overall) overall = largest;
    // The cells equal to it, found piece by piece and joined in sample order.
    std::vector<std::vector<std::pair<int64_t, int64_t>>> cells(static_cast<size_t>(pieces));
    qv::runPieces(pieces, threads, [&](int64_t piece) {
        for (int64_t s = piece * kPieceSamples; s < std::min(samples, (piece + 1) * kPieceSamples); ++s) {
            const double* row = spectra.row(s);
            for (int64_t b = 0; b < bins; ++b)
                if (row[b] == overall) cells[size_t(piece)].emplace_back(s, b);
        }
    });
    for (const auto& pieceCells : cells)
        for (const auto& [s, b] : pieceCells) {
            maxima.overallSamples.push_back(double(s));
            maxima.overallBins.push_back(double(b));
        }
    return maxima;
}

HeatRange heatColourRange(std::span<const double> fixed, double dataMin, double dataMax) {
    if (!(dataMin <= dataMax)) {
        dataMin = 0.0;
        dataMax = 1.0;
    }
    HeatRange range;
    range.vMin = !fixed.empty() && fixed[0] > 0.0 ? fixed[0] : dataMin;
    range.vMax = fixed.size() >= 2 && fixed[1] > 0.0 ? fixed[1] : dataMax;
    return range;
}

qv::Figure newSpectraHeatMapFigure(const Settings& settings, const CondenserState& state,
                                   const qv::PlotContext& plots, const String& fileName,
                                   const SpectraMatrix& spectra, const String& xName, int64_t lastIndex,
                                   const String& yText, bool markMaxima, bool rawBins) {
    qv::Figure figure = qv::newFigure(plots, fileName);
    qv::Axes& axes = figure.axes;

    const int64_t samples = wholeMatrixRows(spectra);
    const int64_t bins = spectra.rowLength > 0 ? spectra.rowLength : 0;
    const bool drawable = samples >= 1 && bins >= 1 && samples <= INT32_MAX && bins <= INT32_MAX;

    double dataMin = INFINITY, dataMax = -INFINITY;
    const int32_t threads = qv::helperThreadCount();
    if (drawable) {
        const SpectraValueRange found = spectraValueRange(spectra, threads);
        dataMin = found.min;
        dataMax = found.max;
    }
    const HeatRange range = heatColourRange(settings.qvMerkHeatVMinMaxL, dataMin, dataMax);
    axes.colorBar = true;
    axes.colorBarMin = range.vMin;
    axes.colorBarMax = range.vMax;

    axes.grid = false;
    axes.frame = false;
    // An empty matrix gives empty axes 0..1.
    axes.xMin = 0.0;
    axes.xMax = samples >= 1 ? double(samples) : 1.0;
    axes.yMin = 0.0;
    axes.yMax = bins >= 1 && samples >= 1 ? double(bins) : 1.0;
    axes.xLimitsSet = true;
    axes.yLimitsSet = true;
    axes.xTicksSet = true;
    axes.xTickRotation = kXTickRotation;
    setXAxis(settings, state, axes, fileName, xName, samples, lastIndex);
    setYAxis(settings, state, axes, yText, bins, rawBins);
    if (drawable) addSpectraImage(figure, spectra, samples, bins, range);
    if (markMaxima && samples >= 1) addMaximaMarkers(axes, spectra, threads);
    return figure;
}

void plotSpectraHeatMap(const Settings& settings, CondenserState& state, qv::PlotContext& plots,
                        const String& fileName, const SpectraMatrix& spectra, const String& xName,
                        int64_t lastIndex, const String& yText, bool markMaxima, bool rawBins) {
    printPlottingLine(state, fileName);
    saveCondenserFigure(state, plots,
                        newSpectraHeatMapFigure(settings, state, plots, fileName, spectra, xName, lastIndex, yText,
                                                markMaxima, rawBins));
}

void plotHeatMapIfRequested(const Settings& settings, CondenserState& state, qv::PlotContext& plots,
                            int64_t plotNumber, const String& fileName, const SpectraMatrix& spectra,
                            const char* xName, int64_t lastIndex, const String& yText, bool markMaxima,
                            bool rawBins) {
    if (!plotGate(state, plotNumber)) return;
    plotSpectraHeatMap(settings, state, plots, fileName, spectra, String(xName), lastIndex, yText, markMaxima, rawBins);
}

}  // namespace qvmerk
