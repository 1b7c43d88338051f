/*
 * Turns the raw spectra into matching ant and ref matrices and brings the per-sample lists into
 * step with them. createRef first stores the frequency range and numbers the raw samples, then
 * hands over to exactly one of three splits chosen by the mode. Two of them sort the samples by
 * elevation and end with applySampleMask, so table reads in raw numbering have to come before that
 * call; the third cuts two bands out of each row and keeps all samples. The raw matrix is emptied
 * last, because the splits read it.
 */
#include "condenser/pipeline/reference_split.h"

#include <algorithm>
#include <cmath>

#include "condenser/core/plot_catalogue.h"
#include "condenser/core/spectra_stats.h"
#include "condenser/input/sample_table.h"
#include "condenser/core/fatal.h"
#include "condenser/pipeline/sample_masks.h"
#include "condenser/plots/plot_gate.h"
#include "condenser/plots/plot_sample.h"
#include "runtime/text.h"

namespace qvmerk {

namespace {

constexpr int64_t kModePerSample = 10;
constexpr int64_t kModeBeside = 30;
constexpr int64_t kModeNeutral = 1;
constexpr int64_t kModeRawMean = 2;
constexpr int64_t kModeLowestAnt = 5;
constexpr int64_t kModeLowestAntB = 7;
constexpr int64_t kModeNearestRa = 31;
constexpr int64_t kModeAntMean = 40;
constexpr int64_t kModeAntMax = 41;
constexpr int64_t kModeAntBMean = 44;
constexpr int64_t kModeAntBMax = 45;
constexpr double kFarAway = 1.0e300;

constexpr int64_t kPlot201 = 201;
constexpr size_t kPart201H = 2;
constexpr size_t kPart201I = 3;
constexpr size_t kPart201J = 4;

// Everything up to 2 passes, so zero and the negative modes, which select an Ant sample, are
// included. The list has to agree with the switch in oneReferenceSpectrum: a mode accepted here
// without a case there would get a reference of 0.0 in every bin.
bool oneSpectrumMode(int64_t mode) {
    return mode <= kModeRawMean || mode == kModeLowestAnt || mode == kModeLowestAntB || mode == kModeNearestRa ||
           mode == kModeAntMean || mode == kModeAntMax || mode == kModeAntBMean || mode == kModeAntBMax;
}

// The first row of the smallest finite mean (bins added in order from 0.0):
// a NaN or infinite mean never wins, wherever it stands; row 0 when no mean
// is finite.
int64_t rowOfLowestMean(const SpectraMatrix& spectra) {
    const DoubleArray means = sampleMeans(spectra);
    int64_t best = -1;
    // Means of 4.0, NaN, 2.5 and 2.5 give row 2: NaN is skipped and the strict comparison keeps
    // the first of equal values.
    for (size_t i = 0; i < means.size(); ++i)
        if (std::isfinite(means[i]) && (best < 0 || means[i] < means[size_t(best)])) best = int64_t(i);
    return best < 0 ? 0 : best;
}

DoubleArray rowOf(const SpectraMatrix& spectra, int64_t row) {
    return copyClampedRow(spectra, row, nullptr);
}

// Elevation of raw sample i: column 8 of the per-sample table.
double elevationOf(const CondenserState& state, int64_t i) {
    if (i < state.qvMerkOut.rows && state.qvMerkOut.rowLength > kColElevationDeg)
        return state.qvMerkOut.at(i, kColElevationDeg);
    // Samples the table does not cover fall back to the separate elevation list. With no value
    // there either the result is NaN, which fails the comparison in setMasks and makes the sample
    // an Ant sample.
    return i < int64_t(state.dataElevationDeg.size()) ? state.dataElevationDeg[size_t(i)] : NAN;
}

// The two masks are complementary, so a sample is either Ant or REF and antLen counts the Ant
// side. Elevations are looked up by raw index, so this has to run before applySampleMask shortens
// qvMerkOut.
void setMasks(CondenserState& state) {
    state.refMask.assign(size_t(state.rawLen), 0);
    state.antMask.assign(size_t(state.rawLen), 0);
    state.antLen = 0;
    for (int64_t i = 0; i < state.rawLen; ++i) {
        const bool isRef = elevationOf(state, i) > kRefElevationAbove;
        state.refMask[size_t(i)] = isRef ? 1 : 0;
        state.antMask[size_t(i)] = isRef ? 0 : 1;
        state.antLen += isRef ? 0 : 1;
    }
    state.antLast = state.antLen - 1;
}

int64_t maskCount(const ByteArray& mask) {
    int64_t n = 0;
    for (uint8_t b : mask) n += b != 0;
    return n;
}

void plot201G(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    plotRawAntRefAvg(settings, state, plots);
}
void plot201H(CondenserState& state, qv::PlotContext& plots) {
    if (plotGate(state, kPlot201))
        plotSecondsBetween(state, plots, plotFilePart(kPlot201, kPart201H).c_str(), nullptr, "g", "Raw", state.rawLen);
}
void plot201I(CondenserState& state, qv::PlotContext& plots) {
    if (plotGate(state, kPlot201))
        plotSecondsBetween(state, plots, plotFilePart(kPlot201, kPart201I).c_str(), &state.antMask, "b", "AntRaw",
                           maskCount(state.antMask));
}
void plot201J(CondenserState& state, qv::PlotContext& plots) {
    if (plotGate(state, kPlot201))
        plotSecondsBetween(state, plots, plotFilePart(kPlot201, kPart201J).c_str(), &state.refMask, "violet",
                           "RefRaw", maskCount(state.refMask));
}

// Gives the shared spectrum one copy per Ant sample, so that ref has as many rows as ant and row k
// of both belongs to the same sample.
SpectraMatrix repeatedRows(const DoubleArray& spectrum, int64_t rows) {
    SpectraMatrix m;
    m.rowLength = int64_t(spectrum.size());
    m.rows = rows;
    m.values.reserve(spectrum.size() * size_t(rows));
    for (int64_t r = 0; r < rows; ++r) m.values.insert(m.values.end(), spectrum.begin(), spectrum.end());
    return m;
}

// The reference is formed once and then repeated. The masks come first because ant, the reference
// and the row count depend on them; the table is cut last because the right ascensions are read
// from it by raw index.
void splitOneSpectrum(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    setMasks(state);
    state.ant = qv::selectMaskedRows(state.raw, state.antMask);
    // An empty ant would leave oneReferenceSpectrum no row to choose from, so the run stops before
    // it is called.
    if (state.antLen == 0) fatalError("no antenna samples");
    // A sample without a table row keeps NaN, which can never be the nearest one in mode 31.
    DoubleArray rawRaH(size_t(state.rawLen), NAN);
    for (int64_t i = 0; i < state.rawLen && i < state.qvMerkOut.rows && state.qvMerkOut.rowLength > kColRaH; ++i)
        rawRaH[size_t(i)] = state.qvMerkOut.at(i, kColRaH);
    const DoubleArray spectrum = oneReferenceSpectrum(settings, state.ant, state.raw, rawRaH, state.antMask);
    state.ref = repeatedRows(spectrum, state.antLen);
    plot201G(settings, state, plots);
    plot201H(state, plots);
    plot201I(state, plots);
    applySampleMask(state, state.antMask);
}

void splitPerSample(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    setMasks(state);
    if (state.antLen == 0) fatalError("no antenna samples (every sample is marked as REF)");
    plot201G(settings, state, plots);
    plot201H(state, plots);
    plot201I(state, plots);
    plot201J(state, plots);
    state.ant = qv::selectMaskedRows(state.raw, state.antMask);
    // There is one raw index for each zero in refMask, which makes antLen entries, so the rows
    // appended below fill ref exactly.
    const qv::Int64Array refIndexes = perSampleRefIndexes(state.refMask);
    SpectraMatrix ref;
    ref.rowLength = state.raw.rowLength;
    ref.rows = state.antLen;
    ref.values.reserve(size_t(state.antLen * ref.rowLength));
    for (int64_t r : refIndexes) {
        const double* row = state.raw.row(r);
        ref.values.insert(ref.values.end(), row, row + ref.rowLength);
    }
    state.ref = std::move(ref);
    // The masks in the state keep their raw length; only the table and the index lists shrink to
    // the Ant samples.
    applySampleMask(state, state.antMask);
}

// Start bin and end bin of a band: p(f) = (f - freqMin) * bins / (freqMax -
// freqMin), the start truncated (0 when negative), the end min(p, bins)
// truncated.
struct BinBand {
    int64_t start = 0;
    int64_t end = 0;
};
// With 200 bins from 1419 to 1421 MHz, a band from 1419.5 to 1420.5 starts at 0.5 * 200 / 2 = 50
// and ends at 150. The end bin is exclusive, so the band holds 100 bins.
BinBand bandBins(const CondenserState& state, double low, double high) {
    const double bins = double(state.freqBinQty);
    const double span = state.freqMax - state.freqMin;
    BinBand band;
    band.start = qv::truncToInt64((low - state.freqMin) * bins / span);
    if (band.start < 0) band.start = 0;
    const double p = (high - state.freqMin) * bins / span;
    band.end = qv::truncToInt64(p < bins ? p : bins);
    return band;
}

void splitBeside(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    const DoubleArray& band = settings.qvMerkRefMode30L;
    // The entries are the Ant centre, the Ref centre and the width that both bands share, so the
    // list must hold at least three values.
    const double freqAnt = band[0], freqRef = band[1], bwAnt = band[2];
    const double half = bwAnt * 0.5;
    // Comparisons with NaN are false, so a NaN centre or width would slip through the four range
    // tests; the last term catches it.
    if (state.freqMin > freqAnt - half || state.freqMin > freqRef - half || freqAnt + half > state.freqMax ||
        freqRef + half > state.freqMax || std::isnan(freqAnt + freqRef + half))
        fatalError("qvMerkRefMode30L frequencies must be inside the data file frequencies");
    const BinBand antBand = bandBins(state, freqAnt - half, freqAnt + half);
    const BinBand refBand = bandBins(state, freqRef - half, freqRef + half);
    // Truncation can make equally wide bands differ by one bin: 50.2 to 60.6 gives 10 bins, 80.9
    // to 91.3 gives 11. The smaller count is used for both so that ant and ref have rows of equal
    // length.
    const int64_t n = std::min(antBand.end - antBand.start, refBand.end - refBand.start);
    if (n < 2) fatalError("qvMerkRefMode30L band has fewer than 2 frequency bins");
    // Replaces the full range stored by createRef, so later stages work with the limits and the
    // bin count of the Ant band.
    state.fileFreqMin = freqAnt - half;
    state.fileFreqMax = freqAnt + half;
    state.fileFreqBinQty = n;
    state.ant = qv::newSpectraMatrix(n, state.rawLen);
    state.ref = qv::newSpectraMatrix(n, state.rawLen);
    for (int64_t r = 0; r < state.rawLen; ++r) {
        const double* row = state.raw.row(r);
        std::copy(row + antBand.start, row + antBand.start + n, state.ant.row(r));
        std::copy(row + refBand.start, row + refBand.start + n, state.ref.row(r));
    }
    state.dopplerAxis.resize(size_t(n));
    // Offsets from the band centre: with a width of 1.0 and a step of 0.01, bin 0 lies at -0.5 and
    // bin 50 at 0.0.
    for (int64_t i = 0; i < n; ++i) state.dopplerAxis[size_t(i)] = double(i) * state.freqStep - bwAnt * 0.5;
    // Each raw sample serves as both Ant and Ref, so no list loses an entry and applySampleMask is
    // not called.
    state.antMask.assign(size_t(state.rawLen), 1);
    state.refMask.assign(size_t(state.rawLen), 1);
    state.antLen = state.rawLen;
    state.antLast = state.rawLen - 1;
    plot201I(state, plots);
    plot201J(state, plots);
}

}  // namespace

SpectraMatrix referenceSplitAntB(const Settings& settings, const SpectraMatrix& ant) {
    DoubleArray baseline = baselineBySample(ant, settings.qvMerkAntBaselineFreqBinsFracL, ant.rowLength);
    liftZeroDivisors(baseline);
    SpectraMatrix antB;
    applyBaseline(antB, ant, baseline, false);
    return antB;
}

DoubleArray oneReferenceSpectrum(const Settings& settings, const SpectraMatrix& ant, const SpectraMatrix& raw,
                                 std::span<const double> rawRaH, const ByteArray& antMask) {
    const int64_t mode = settings.qvMerkRefMode;
    const int64_t antLen = ant.rows;
    if (mode <= 0) {
        // The Ant sample -mode, the last one when -mode lies past the end
        // (the lowest mode is never negated).
        const int64_t row = mode < -(antLen - 1) ? antLen - 1 : -mode;
        // With 5 Ant samples, mode -3 gives row 3 and mode -9 gives row 4.
        return rowOf(ant, row);
    }
    switch (mode) {
    case kModeNeutral:
        return DoubleArray(size_t(ant.rowLength), 1.0);
    case kModeRawMean:
        return byFreqAverage(raw);
    case kModeLowestAnt:
        return rowOf(ant, rowOfLowestMean(ant));
    case kModeLowestAntB:
        // AntB only selects the row here; the spectrum returned is that row of ant itself, whereas
        // mode 31 returns a row of AntB.
        return rowOf(ant, rowOfLowestMean(referenceSplitAntB(settings, ant)));
    case kModeNearestRa: {
        // The Ant sample whose right ascension lies nearest (no wrap at 24 h;
        // the first wins a tie).
        double best = kFarAway;
        int64_t bestAnt = 0, antIndex = 0;
        for (size_t i = 0; i < rawRaH.size() && i < antMask.size(); ++i) {
            // antIndex advances for Ant samples only, so it is a row of ant and not a raw index. A
            // mask of 1, 0, 1 with right ascensions 2, 5 and 9 and a target of 8 gives row 1.
            if (antMask[i] == 0) continue;
            const double d = std::fabs(rawRaH[i] - settings.qvMerkRefMode31);
            // A NaN distance is never smaller, so that sample is passed over but still counted.
            // When no distance qualifies, row 0 remains the choice.
            if (d < best) {
                best = d;
                bestAnt = antIndex;
            }
            ++antIndex;
        }
        return rowOf(referenceSplitAntB(settings, ant), bestAnt);
    }
    case kModeAntMean:
        return byFreqAverage(ant);
    case kModeAntMax:
        return byFreqMaximum(ant);
    case kModeAntBMean:
        return byFreqAverage(referenceSplitAntB(settings, ant));
    case kModeAntBMax:
        return byFreqMaximum(referenceSplitAntB(settings, ant));
    default:
        return DoubleArray(size_t(ant.rowLength), 0.0);
    }
}

// A refMask of 0, 0, 1, 0, 1, 0 first gives 0, 0, 2, 4 and after the last loop 2, 2, 2, 4. That
// loop runs only when the first REF sample lies past index 0, because only then does an entry of 0
// surely come from a sample ahead of it.
qv::Int64Array perSampleRefIndexes(const ByteArray& refMask) {
    qv::Int64Array indexes;
    int64_t current = 0, firstRef = -1;
    for (size_t i = 0; i < refMask.size(); ++i) {
        if (refMask[i] != 0) {
            current = int64_t(i);
            if (firstRef < 0) firstRef = current;
        } else {
            indexes.push_back(current);
        }
    }
    // Ant samples ahead of the first REF sample take that first one.
    if (firstRef > 0)
        for (int64_t& r : indexes)
            if (r == 0) r = firstRef;
    return indexes;
}

void createRef(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    qv::printOut("\n   createRef ===============\n");
    state.fileFreqMin = state.freqMin;
    state.fileFreqMax = state.freqMax;
    // Numbers already present are kept when there is one per raw sample. Otherwise they count up
    // from the first entry of the selection list, such as 100, 101, 102 for a list that starts
    // with 100.
    if (int64_t(state.rawSampleNumber.size()) != state.rawLen) {
        const int64_t first = settings.qvMerkRawSamplesUseL.empty() ? 0 : settings.qvMerkRawSamplesUseL[0];
        state.rawSampleNumber.resize(size_t(state.rawLen));
        for (int64_t i = 0; i < state.rawLen; ++i) state.rawSampleNumber[size_t(i)] = first + i;
    }
    // Every raw sample's own index; the mask step keeps those of the Ant samples.
    state.antRawIndex.resize(size_t(state.rawLen));
    for (int64_t i = 0; i < state.rawLen; ++i) state.antRawIndex[size_t(i)] = i;

    const int64_t mode = settings.qvMerkRefMode;
    if (mode == kModePerSample)
        splitPerSample(settings, state, plots);
    else if (mode == kModeBeside)
        splitBeside(settings, state, plots);
    else if (oneSpectrumMode(mode))
        splitOneSpectrum(settings, state, plots);
    else
        fatalError(qv::formatString("qvMerkRefMode = %lld is not supported", (long long)mode));

    qv::printOut("   antLen = %s\n", qv::formatThousands(state.antLen).c_str());
    // ant and ref hold their own copies by now, so the large raw matrix can go.
    state.raw = SpectraMatrix{};
}

}  // namespace qvmerk
