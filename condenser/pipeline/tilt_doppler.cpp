/*
 * Takes AntX through three stages: createAntXT divides out a straight tilt, createAntXTV shifts
 * each row by the Doppler effect of its VLSR, and createAntXTVT removes the tilt that remains.
 * They must run in this order and once each, because every stage reads the matrix of the one
 * before, and the first and third build their result in memory that an earlier matrix gives up.
 * The tilt is one line for the whole matrix, drawn through the average spectrum, while the shift
 * differs from row to row. Bins without a usable value become 1.0.
 */
#include "condenser/pipeline/tilt_doppler.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "condenser/core/plot_catalogue.h"
#include "condenser/core/spectra_stats.h"
#include "condenser/datafiles/frequency_study.h"
#include "condenser/input/sample_table.h"
#include "condenser/plots/plot_axes.h"
#include "condenser/plots/plot_gate.h"
#include "condenser/plots/plot_heatmap.h"
#include "condenser/plots/plot_prep.h"
#include "condenser/plots/plot_sample.h"
#include "condenser/plots/plot_spectra.h"
#include "plot/ticks.h"
#include "runtime/text.h"
#include "runtime/units.h"
#include "runtime/work_pieces.h"

namespace qvmerk {

namespace {

// Rows handed to one helper thread at a time by the row-wise passes below.
constexpr int64_t kPieceRows = 1024;

constexpr int64_t kPlot382 = 382;
constexpr int kRfiTickSteps = 20;
constexpr double kRfiLineWidthPt = 1.5;

String signalName(const CondenserState& state, size_t entry) {
    return entry < state.signalNames.size() ? state.signalNames[entry] : String();
}

void byFreqPlot(CondenserState& state, qv::PlotContext& plots, int64_t number, const DoubleArray& spectrum,
                const String& label) {
    if (!plotGate(state, number)) return;
    plotSpectrumByFreq(state, plots, plotFileName(state, number), spectrum, "green", label, false, int32_t(number));
}

// Smallest and largest value; both NaN when a value is NaN.
void valueRange(std::span<const double> values, double* smallest, double* largest) {
    *smallest = INFINITY;
    *largest = -INFINITY;
    for (double v : values) {
        if (std::isnan(v)) {
            *smallest = *largest = NAN;
            return;
        }
        *smallest = std::min(*smallest, v);
        *largest = std::max(*largest, v);
    }
}

}  // namespace

TiltBand tiltBand(std::span<const double> fractions, int64_t bins) {
    TiltBand band;
    if (fractions.size() < 2 || bins < 1) return band;
    const double last = double(bins - 1);
    const double lo = fractions[0] * last, hi = fractions[1] * last;
    if (!std::isfinite(lo) || !std::isfinite(hi)) return band;
    // Fractions outside 0 .. 1 are cut to the spectrum, so no bin outside a
    // row is ever read.
    band.lo = std::clamp<int64_t>(qv::truncToInt64(std::clamp(lo, -1.0, last + 1.0)), 0, bins - 1);
    // The inner clamp brings a huge value into range before the conversion, the outer one cuts it
    // to a real bin: with 101 bins a fraction of 3.0 gives 300, then 101, then 100.
    band.hi = std::clamp<int64_t>(qv::truncToInt64(std::clamp(hi, -1.0, last + 1.0)), 0, bins - 1);
    // Without this, fractions of 1.5 and 2.0 would both end up on bin 100 of 101 and pass for a
    // band of one bin; hi becomes 99 instead.
    if (hi < 0.0 || lo > last) band.hi = band.lo - 1;  // wholly outside: no band
    return band;
}

// An empty band or matrix gives infinity, which createAntXT takes as no reason to shift the
// values.
double bandMinimum(const SpectraMatrix& spectra, TiltBand band) {
    double m = INFINITY;
    const int64_t rows = wholeMatrixRows(spectra);
    const int64_t end = std::min(band.hi, spectra.rowLength - 1);
    for (int64_t r = 0; r < rows; ++r) {
        const double* row = spectra.row(r);
        for (int64_t b = std::max<int64_t>(band.lo, 0); b <= end; ++b)
            if (!(m < row[b])) m = row[b];
    }
    return m;
}

// An empty line means that the band does not fit the spectrum; both dividing functions then give
// rows of 1.0 throughout.
DoubleArray tiltLine(std::span<const double> average, TiltBand band) {
    DoubleArray line;
    if (band.hi < band.lo || band.lo < 0 || band.hi >= int64_t(average.size())) return line;
    const int64_t count = band.hi - band.lo + 1;
    const double start = average[size_t(band.lo)];
    // The rise is spread over the number of bins: averages of 10 and 14 at the ends of a 5-bin
    // band give a slope of 0.8 and a line of 10, 10.8, 11.6, 12.4, 13.2.
    const double slope = (average[size_t(band.hi)] - start) / double(count);
    line.resize(size_t(count));
    for (int64_t i = 0; i < count; ++i) line[size_t(i)] = double(i) * slope + start;
    // The line is used as a divisor, so exact zeros have to be lifted before it is returned.
    liftZeroDivisors(line);
    return line;
}

void divideByTiltLineInto(const SpectraMatrix& spectra, TiltBand band, SpectraMatrix& out) {
    const int64_t rows = wholeMatrixRows(spectra);
    const int64_t bins = spectra.rowLength;
    const size_t count = bins > 0 ? size_t(rows * bins) : 0;
    // out's memory is written over only when it is exactly the result's size
    // (the matrix read itself, or one of the same shape that is no longer
    // needed); otherwise the result gets memory of its own.
    const bool reuse = count > 0 && out.values.size() == count && (&out != &spectra || spectra.rows == rows);
    if (!reuse) {
        // The result is complete before it is assigned, so this path also works when out is the
        // matrix being read.
        out = divideByTiltLine(spectra, band);
        return;
    }
    // The average has to be finished before the first row is written, since out may share its
    // memory with spectra.
    const DoubleArray line = tiltLine(byFreqAverage(spectra), band);
    // An empty line makes lo and hi both 0, so nothing is divided and the second fill below covers
    // the whole row with 1.0.
    const int64_t lo = line.empty() ? 0 : band.lo, hi = lo + int64_t(line.size());
    out.rowLength = bins;
    out.rows = rows;
    // Each value is read before its own place is written, so out may be spectra.
    qv::runPieces((rows + kPieceRows - 1) / kPieceRows, qv::helperThreadCount(), [&](int64_t piece) {
        // Each piece owns its own range of rows, so the threads never write to the same row.
        for (int64_t r = piece * kPieceRows; r < std::min(rows, (piece + 1) * kPieceRows); ++r) {
            const double* in = spectra.row(r);
            double* row = out.row(r);
            for (int64_t b = lo; b < hi; ++b) row[b] = in[b] / line[size_t(b - lo)];
            std::fill(row, row + lo, 1.0);
            std::fill(row + hi, row + bins, 1.0);
        }
    });
}

SpectraMatrix divideByTiltLine(const SpectraMatrix& spectra, TiltBand band) {
    const int64_t rows = wholeMatrixRows(spectra);
    // Starting from 1.0 settles the bins outside the band, so the loop below writes only those
    // inside it.
    SpectraMatrix out = qv::newSpectraMatrix(spectra.rowLength, rows, 1.0);
    const DoubleArray line = tiltLine(byFreqAverage(spectra), band);
    // The piece count is rounded up: 2500 rows make 3 pieces of 1024, 1024 and 452 rows, and 0
    // rows make none.
    qv::runPieces((rows + kPieceRows - 1) / kPieceRows, qv::helperThreadCount(), [&](int64_t piece) {
        for (int64_t r = piece * kPieceRows; r < std::min(rows, (piece + 1) * kPieceRows); ++r) {
            const double* in = spectra.row(r);
            double* row = out.row(r);
            for (size_t i = 0; i < line.size(); ++i) row[band.lo + int64_t(i)] = in[band.lo + int64_t(i)] / line[i];
        }
    });
    return out;
}

bool dopplerShiftBins(double vlsr, double freqCenter, double freqStep, int64_t* shift) {
    const double dop = -vlsr * (freqCenter / qv::kLightKmS);
    const double x = dop / freqStep;
    // Adding or subtracting 0.5 before truncation rounds to the nearest bin, with halves going
    // away from zero. If freqCenter / kLightKmS is 0.005, a vlsr of 30 gives dop = -0.15; with a
    // step of 0.04 that is -3.75 bins, then -4.25, then -4. A receding source therefore gets a
    // negative shift.
    const int64_t bins = qv::truncToInt64(dop >= 0.0 ? x + 0.5 : x - 0.5);
    // truncToInt64 maps NaN, infinities and values beyond 64 bits to INT64_MIN.
    if (!std::isfinite(x) || bins == INT64_MIN) return false;
    *shift = bins;
    return true;
}

SpectraMatrix dopplerShiftRows(const SpectraMatrix& spectra, std::span<const double> vlsr, double freqCenter,
                               double freqStep) {
    const int64_t rows = wholeMatrixRows(spectra);
    const int64_t bins = std::max<int64_t>(spectra.rowLength, 0);
    SpectraMatrix out = qv::newSpectraMatrix(spectra.rowLength, rows, 0.0);
    const int64_t half = qv::truncToInt64(double(bins) * 0.5);
    // The shifts first, in row order with their warnings; then the rows,
    // each written from its own source row only, on several threads.
    constexpr int64_t kNoShift = INT64_MIN;  // the shift could not be formed: a row of 1.0
    std::vector<int64_t> shifts(size_t(rows), kNoShift);
    for (int64_t r = 0; r < rows; ++r) {
        int64_t shift = 0;
        // A row without a velocity is treated as 0.0 km/s and is copied unshifted, whereas a NaN
        // velocity gives a row of 1.0.
        const double v = size_t(r) < vlsr.size() ? vlsr[size_t(r)] : 0.0;
        if (!dopplerShiftBins(v, freqCenter, freqStep, &shift)) continue;
        shifts[size_t(r)] = shift;
        // The negation cannot overflow, because dopplerShiftBins refuses INT64_MIN.
        const int64_t size = shift < 0 ? -shift : shift;
        // The warning changes nothing in the result: with 100 bins a shift of 60 is reported and
        // still applied, leaving 40 bins of data.
        if (shift != 0 && size > half)
            qv::printOut(" ========== Warning: VLSR shift %lld bins is larger than half the spectrum\n",
                         (long long)size);
    }
    qv::runPieces((rows + kPieceRows - 1) / kPieceRows, qv::helperThreadCount(), [&](int64_t piece) {
        for (int64_t r = piece * kPieceRows; r < std::min(rows, (piece + 1) * kPieceRows); ++r) {
            const double* in = spectra.row(r);
            double* row = out.row(r);
            const int64_t shift = shifts[size_t(r)];
            if (shift == kNoShift) {
                std::fill(row, row + bins, 1.0);
                continue;
            }
            if (shift == 0) {
                std::copy(in, in + bins, row);
                continue;
            }
            // Bins c with 0 <= c + shift < bins take their source; the others 1.0.
            // Compared before adding, so a shift of any size never overflows.
            for (int64_t c = 0; c < bins; ++c) {
                // With 5 bins and a shift of 2, bins 0 to 2 take sources 2 to 4 and bins 3 and 4
                // become 1.0. With a shift of -2, bins 2 to 4 take sources 0 to 2 and bins 0 and 1
                // become 1.0.
                const bool inside = shift > 0 ? c < bins - shift : c >= -shift;
                row[c] = inside ? in[c + shift] : 1.0;
            }
        }
    });
    return out;
}

// Expects antX to be complete and leaves it empty. The averages and the maximum made from AntXT
// stay in the state, so they remain available after createAntXTVT has taken over the matrix.
void createAntXT(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    const TiltBand band = tiltBand(settings.qvMerkAntXTFreqBinsFracL, state.fileFreqBinQty);
    const double m = bandMinimum(state.antX, band);
    // The minimum comes from the band, but the whole matrix moves by it, so the lowest band value
    // becomes 0.0: with m = 0.75, a value of 1.25 turns into 0.5. At 1.0 or above, and for an
    // infinite minimum, nothing is shifted.
    if (m < 1.0)
        for (double& v : state.antX.values) v -= m;
    // AntX is not read again: AntXT is made in its memory.
    divideByTiltLineInto(state.antX, band, state.antX);
    state.antXT = std::move(state.antX);
    // Assigning a new matrix clears the row and bin counts as well, which the move may leave
    // standing.
    state.antX = SpectraMatrix{};

    const String n0 = signalName(state, 0), n1 = signalName(state, 1);
    plotHeatMapIfRequested(settings, state, plots, 81, plotFileName(state, 81), state.antXT, "Ant", state.antLast,
                           n1 + "T" + dopplerAxisLabel(state.freqCenter), false, false);
    state.antXTAvg = sampleMeans(state.antXT);
    plotBySampleIfRequested(settings, state, plots, 281, plotFileName(state, 281), state.antXTAvg, "green",
                            n1 + "T Antenna Spectrum Average", 0.0, 0.0);
    // Has to be set before plot 381, the frequency study and newAntXTRfiFigure, which all use this
    // spectrum.
    state.antXTByFreqAvg = byFreqAverage(state.antXT);
    byFreqPlot(state, plots, 381, state.antXTByFreqAvg, n1 + "T Average Spectrum");
    const String signal = n1 + "T", value = n1 + "TByFreqBinSumAvg";
    printFrequencyStudy(state.dataFileName, state.antXTByFreqAvg,
                        FrequencyStudyNames{"======================================== Frequency study of AntXT",
                                            signal, value, "-qvMerkAntFreqBinHide", true},
                        state.frequencyStudyText);
    if (plotGate(state, kPlot382)) {
        const String fileName = plotFileName(state, kPlot382);
        printPlottingLine(state, fileName);
        qv::saveFigure(plots, newAntXTRfiFigure(state, plots, fileName));
    }
    state.antXTByFreqMax = byFreqMaximum(state.antXT);
    byFreqPlot(state, plots, 393, state.antXTByFreqMax, n1 + "T Maximum Spectrum");
}

// The spectrum is drawn on its side, with its value along x and the frequency bin along y. It is
// read from antXTByFreqAvg in the state, so createAntXT must have filled that first.
qv::Figure newAntXTRfiFigure(const CondenserState& state, const qv::PlotContext& plots, const String& fileName) {
    const DoubleArray& spectrum = state.antXTByFreqAvg;
    double smallest = 0.0, largest = 0.0;
    valueRange(spectrum, &smallest, &largest);
    qv::Figure figure = qv::newFigure(plots, fileName);
    qv::Axes& axes = figure.axes;
    axes.grid = true;
    DoubleArray x = spectrum, y(spectrum.size());
    for (size_t i = 0; i < y.size(); ++i) y[i] = double(i);
    axes.xLabel = signalName(state, 1) + "T Average Spectrum  (Doppler MHz from " +
                  qv::formatString("%.3f", qv::cleanNan(state.freqCenter)) + " MHz)";
    // One hundredth of the value range; two of these are added as a margin at each end. Values
    // from 0 to 100 give axis ends of 102 and -2.
    const double m = (largest - smallest) / 100.0;
    if (m == 0.0) {
        axes.xMin = -0.05;
        axes.xMax = 0.05;
        axes.xLimitsSet = true;
    } else {
        // The axis runs from the largest value at the left to the smallest at
        // the right: the series is drawn negated and the labels show -tick.
        const double left = largest + 2.0 * m, right = smallest - 2.0 * m;
        // The values are negated together with the limits; changing only one of them would put the
        // curve outside the axis.
        for (double& v : x) v = -v;
        axes.xMin = -left;
        axes.xMax = -right;
        axes.xLimitsSet = true;
        // A NaN or infinite value in the spectrum makes the limits non-finite, and no tick
        // positions are then computed from them.
        if (std::isfinite(left) && std::isfinite(right)) {
            const DoubleArray ticks = qv::niceTicks(-left, -right);
            DoubleArray shown(ticks.size());
            for (size_t i = 0; i < ticks.size(); ++i) shown[i] = -ticks[i];
            // The number format is worked out from the values as the reader sees them, with the
            // sign turned back, and not from the negated positions.
            const qv::TickFormat format = qv::tickOffsetAndPower(shown, right, left);
            StringList labels;
            for (double t : ticks) labels.push_back(qv::formatTickLabel(-t, format));
            axes.xTicks = ticks;
            axes.xTickLabels = labels;
            axes.xTicksSet = true;
        }
    }
    qv::addLineSeries(axes, qv::newLineSeriesXY(x, y, "green", kRfiLineWidthPt));

    const int64_t bins = state.fileFreqBinQty;
    const double span = state.fileFreqMax - state.fileFreqMin;
    // Both ends are included, which gives 21 ticks. With 1000 bins and a span of 2.0, step 5
    // stands at bin 250 with the label "-0.50  0.25  0250", and step 15 at bin 750 with a Doppler
    // value of 0.50. The leading space of the second format makes up for the missing minus sign.
    for (int i = 0; i <= kRfiTickSteps; ++i) {
        const double fraction = double(i) / double(kRfiTickSteps);
        const int64_t b = qv::truncToInt64(double(bins) * double(i) / double(kRfiTickSteps));
        const double d = span * double(i) / double(kRfiTickSteps) - span * 0.5;
        axes.yTicks.push_back(double(b));
        axes.yTickLabels.push_back(qv::formatString(d < 0.0 ? "%0.2f  %0.2f  %04lld" : " %0.2f  %0.2f  %04lld",
                                                    qv::cleanNan(d), fraction, (long long)b));
    }
    axes.yTicksSet = true;
    axes.yLabel = "Doppler,  Spectrum Fraction,  and Frequency Bin";
    axes.yMin = 0.0;
    // The top tick stands at the bin count itself, so the limit is set slightly above it.
    axes.yMax = double(bins) * 1.001;
    axes.yLimitsSet = true;
    axes.yTicksRight = true;
    axes.yLabelRight = true;
    return figure;
}

// Stores the averages and maxima of the earlier signals in qvMerkOut, where the per-sample plots
// find them, and then builds antXTV as a new matrix. antXT is left in place because createAntXTVT
// reuses its memory.
void createAntXTV(CondenserState& state) {
    struct Column {
        int64_t column;
        const DoubleArray* values;
    };
    const Column columns[] = {
        {kColAntAvg, &state.antAvg},     {kColAntMax, &state.antMax},     {kColRefAvg, &state.refAvg},
        {kColRefMax, &state.refMax},     {kColAntBAvg, &state.antBAvg},   {kColAntBMax, &state.antBMax},
        {kColAntRBAvg, &state.antRBAvg}, {kColAntRBMax, &state.antRBMax},
    };
    // Both the writes and the velocity reads stop at the shorter of antLen and the table. Spectra
    // beyond that get no velocity and so pass through dopplerShiftRows unshifted.
    const int64_t rows = std::min(state.antLen, wholeMatrixRows(state.qvMerkOut));
    // A list that holds no value for a sample leaves NaN there rather than
    // a number of another sample.
    for (int64_t i = 0; i < rows; ++i)
        for (const Column& c : columns)
            state.qvMerkOut.row(i)[c.column] = size_t(i) < c.values->size() ? (*c.values)[size_t(i)] : NAN;
    qv::printOut("\n   createAntXTV ===============\n");
    DoubleArray vlsr(size_t(std::max<int64_t>(rows, 0)));
    for (int64_t i = 0; i < rows; ++i) vlsr[size_t(i)] = state.qvMerkOut.row(i)[kColVlsr];
    state.antXTV = dopplerShiftRows(state.antXT, vlsr, state.freqCenter, state.freqStep);
}

// Needs createAntXTV to have run, since it reads antXTV. Unlike createAntXT it does not subtract a
// minimum first, and its band comes from a setting of its own.
void createAntXTVT(const Settings& settings, CondenserState& state) {
    qv::printOut("\n   createAntXTVT ===============\n");
    const TiltBand band = tiltBand(settings.qvMerkAntXTVTFreqBinsFracL, state.fileFreqBinQty);
    // AntXT is not read again: AntXTVT is made in its memory (AntXTV has its shape).
    state.antXTVT = std::move(state.antXT);
    state.antXT = SpectraMatrix{};
    // Source and target are different matrices here, so antXTV keeps its values. If the shapes
    // ever differed, the function would give the result memory of its own.
    divideByTiltLineInto(state.antXTV, band, state.antXTVT);
}

}  // namespace qvmerk
