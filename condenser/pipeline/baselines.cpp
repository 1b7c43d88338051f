/*
 * Derives the signals AntB, AntRA and AntRB from Ant and Ref, and hands the one chosen as AntX to
 * the later stages. The stages share everything through CondenserState and depend on their order:
 * createAntB, then antXChoiceStage, which fixes state.antXInput, then createAntRA, createAntRB and
 * selectAntX. Once antXInput is known, each stage empties or reuses the matrices that nothing
 * after it needs, so a signal can be read only up to that point. Averages, maxima and plots are
 * therefore taken as soon as a signal exists.
 */
#include "condenser/pipeline/baselines.h"

#include <algorithm>
#include <utility>

#include "condenser/core/plot_catalogue.h"
#include "condenser/core/spectra_stats.h"
#include "condenser/core/fatal.h"
#include "condenser/plots/plot_gate.h"
#include "condenser/plots/plot_heatmap.h"
#include "condenser/plots/plot_prep.h"
#include "condenser/plots/plot_sample.h"
#include "condenser/plots/plot_spectra.h"
#include "runtime/text.h"
#include "runtime/work_pieces.h"

namespace qvmerk {

namespace {

// Any other value of the option is taken over unchanged, and an unsupported one is noticed only in
// selectAntX.
constexpr int64_t kAutomaticAntX = -1;
// From this many REF samples on the automatic choice is AntRB.
constexpr int64_t kRefQtyForAntRB = 2;

void heatMap(const Settings& settings, CondenserState& state, qv::PlotContext& plots, int64_t number,
             const SpectraMatrix& spectra, const char* word, bool maxima) {
    plotHeatMapIfRequested(settings, state, plots, number, plotFileName(state, number), spectra, "Ant",
                           state.antLast, String(word) + dopplerAxisLabel(state.freqCenter), maxima, false);
}

void bySample(const Settings& settings, CondenserState& state, qv::PlotContext& plots, int64_t number,
              const DoubleArray& values, const char* colour, const char* label) {
    plotBySampleIfRequested(settings, state, plots, number, plotFileName(state, number), values, colour,
                            String(label), 0.0, 0.0);
}

void byFreq(CondenserState& state, qv::PlotContext& plots, int64_t number, const DoubleArray& spectrum,
            const char* colour, const char* label) {
    // The spectrum was already computed by the caller, because createAntB and createAntRB store it
    // in the state whether or not the plot is drawn.
    if (!plotGate(state, number)) return;
    plotSpectrumByFreq(state, plots, plotFileName(state, number), spectrum, colour, String(label), false,
                       int32_t(number));
}

// Frees a signal the rest of the run no longer reads unless it is the one
// chosen as AntX (antXInput is set by then), so at most two or three whole
// matrices live at once.
void freeUnlessAntX(const CondenserState& state, int64_t code, SpectraMatrix& signal) {
    // After this the matrix is empty, so a plot or capture that reads the signal has to come
    // before the call.
    if (state.antXInput != code) signal = SpectraMatrix{};
}

}  // namespace

void createAntB(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    const bool subtract = settings.qvMerkUseRefSub != 0;
    state.antBaseline = baselineBySample(state.ant, settings.qvMerkAntBaselineFreqBinsFracL, state.fileFreqBinQty);
    // The baseline is plotted before the lift below, so plot 241 shows it as measured, while
    // state.antBaseline keeps the lifted values in division mode.
    bySample(settings, state, plots, 241, state.antBaseline, "red", "Ant Baseline");
    if (!subtract) liftZeroDivisors(state.antBaseline);
    // applyBaseline fills its first argument and returns the averages per sample. Ant is passed as
    // a separate source because createAntRA still needs it unchanged.
    state.antBAvg = applyBaseline(state.antB, state.ant, state.antBaseline, subtract);
    heatMap(settings, state, plots, 47, state.antB, "AntB", false);
    bySample(settings, state, plots, 247, state.antBAvg, "red", "AntB Antenna Spectrum Average");
    state.antBByFreqAvg = byFreqAverage(state.antB);
    byFreq(state, plots, 347, state.antBByFreqAvg, "red", "AntB Average Spectrum");
    state.antBByFreqMax = byFreqMaximum(state.antB);
    byFreq(state, plots, 357, state.antBByFreqMax, "red", "AntB Maximum Spectrum");
    heatMap(settings, state, plots, 57, state.antB, "AntBMax", true);
    state.antBMax = sampleMaxima(state.antB);
    bySample(settings, state, plots, 257, state.antBMax, "red", "AntB Spectrum Maximum");
}

void capture399(const Settings& settings, CondenserState& state, int64_t code, const SpectraMatrix& source) {
    const Int64Array& option = settings.qvMerk399SignalSampleByFreqBinL;
    // The first capture wins: once signalSample399 holds values, later calls do nothing. The
    // option {14, 3} takes row 3 of AntB, and {14} alone takes row 0.
    if (option.empty() || option[0] != code || !state.signalSample399.empty()) return;
    const int64_t row = option.size() > 1 ? option[1] : 0;
    state.signalSample399 = copyClampedRow(source, row, &state.signalSample399Number);
}

void chooseAntXInput(const Settings& settings, CondenserState& state) {
    state.antXInput = settings.qvMerkAntXInput;
    // An explicit choice ends here without a console line. For the automatic one, refQty = 1 gives
    // AntB and refQty = 2 gives AntRB.
    if (state.antXInput != kAutomaticAntX) return;
    const String refs = qv::formatThousands(state.refQty);
    if (state.refQty >= kRefQtyForAntRB) {
        state.antXInput = kSignalAntRB;
        qv::printOut("\n     refQty = %s  so qvMerkAntXInput changed to 6 for AntRB\n\n", refs.c_str());
    } else {
        state.antXInput = kSignalAntB;
        qv::printOut("\n     refQty = %s  so qvMerkAntXInput changed to 4 for AntB\n\n", refs.c_str());
    }
}

void antXChoiceStage(const Settings& settings, CondenserState& state, qv::PlotContext&) {
    // This comes first because freeUnlessAntX compares against antXInput here and in the two
    // stages that follow.
    chooseAntXInput(settings, state);
    // The captures have to happen here: AntB may be emptied a few lines below, and createAntRA may
    // take over the memory of Ant and lift the values of Ref.
    capture399(settings, state, kCapture399AntB, state.antB);
    capture399(settings, state, kCapture399Ant, state.ant);
    capture399(settings, state, kCapture399Ref, state.ref);
    // AntRA and AntRB are made from Ant and Ref alone.
    freeUnlessAntX(state, kSignalAntB, state.antB);
}

void createAntRA(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    const bool subtract = settings.qvMerkUseRefSub != 0;
    // The lift changes state.ref itself, so if Ref is the chosen AntX, later stages see the lifted
    // values.
    if (!subtract) liftZeroDivisors(state.ref.values);
    // Ant is not read after AntRA unless it is AntX: AntRA is then made in
    // its memory, when Ant holds exactly its rows and Ref as many values.
    const size_t whole = state.ant.rowLength > 0 && state.ant.rows > 0
                             ? size_t(state.ant.rowLength) * size_t(state.ant.rows)
                             : 0;
    // Working in place needs matching sizes: every value of Ant is overwritten, so a Ref with
    // fewer values would leave raw Ant values at the end of AntRA. In that case a new matrix is
    // made, and only the values both inputs have are computed.
    const bool inPlace = state.antXInput != kSignalAnt && whole > 0 && state.ant.values.size() == whole &&
                         state.ref.values.size() >= whole;
    if (inPlace) {
        state.antRA = std::move(state.ant);
        // Assigning an empty matrix puts Ant into a definite state after the move, whatever
        // dimensions the move left in it.
        state.ant = SpectraMatrix{};
    } else {
        state.antRA = qv::newSpectraMatrix(state.ant.rowLength, state.ant.rows);
    }
    const size_t count = inPlace ? whole : std::min(state.ant.values.size(), state.ref.values.size());
    // Each value stands alone: pieces of the matrix on several threads.
    constexpr size_t kPieceValues = size_t(1) << 18;
    // In place, ant and antRA point to the same values. That works because element k is read
    // before it is written and no other element depends on it.
    const double* ant = inPlace ? state.antRA.values.data() : state.ant.values.data();
    const double* ref = state.ref.values.data();
    double* antRA = state.antRA.values.data();
    // The piece count is rounded up and the last piece is cut at count. With 600000 values there
    // are 3 pieces, starting at 0, 262144 and 524288, the last one holding 75712 values. The
    // pieces do not overlap, so the threads need no locking.
    qv::runPieces(int64_t((count + kPieceValues - 1) / kPieceValues), qv::helperThreadCount(), [&](int64_t piece) {
        const size_t first = size_t(piece) * kPieceValues, last = std::min(count, first + kPieceValues);
        for (size_t k = first; k < last; ++k) antRA[k] = subtract ? ant[k] - ref[k] : ant[k] / ref[k];
    });
    heatMap(settings, state, plots, 61, state.antRA, "AntRA", false);
    state.antRAAvg = sampleMeans(state.antRA);
    bySample(settings, state, plots, 261, state.antRAAvg, "orange", "AntRA Antenna Spectrum Average");
    // The gate is tested here rather than through byFreq, so that the average spectrum, which is
    // not kept in the state, is computed only when the plot is drawn.
    if (plotGate(state, 361))
        plotSpectrumByFreq(state, plots, plotFileName(state, 361), byFreqAverage(state.antRA), "orange",
                           "AntRA Average Spectrum", false, 361);
    // AntRB is made from AntRA alone.
    freeUnlessAntX(state, kSignalAnt, state.ant);
    // Ref has now served as divisor or subtrahend for the last time, and only a choice of Ref as
    // AntX keeps it.
    freeUnlessAntX(state, kSignalRef, state.ref);
}

void createAntRB(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    const bool subtract = settings.qvMerkUseRefSub != 0;
    state.antRABaseline =
        baselineBySample(state.antRA, settings.qvMerkAntRABaselineFreqBinsFracL, state.fileFreqBinQty);
    bySample(settings, state, plots, 262, state.antRABaseline, "orange", "AntRA Baseline");
    // When AntRA is the chosen AntX it must survive for selectAntX, so AntRB gets memory of its
    // own and both matrices exist at once.
    if (state.antXInput == kSignalAntRA) {
        state.antRBAvg = applyBaseline(state.antRB, state.antRA, state.antRABaseline, subtract);
    } else {
        // AntRA is not read again: AntRB is made in its memory.
        state.antRB = std::move(state.antRA);
        state.antRA = SpectraMatrix{};
        // Source and target are the same matrix here, so applyBaseline has to keep working when
        // both arguments alias. The baseline was computed beforehand from the untouched AntRA.
        state.antRBAvg = applyBaseline(state.antRB, state.antRB, state.antRABaseline, subtract);
    }
    heatMap(settings, state, plots, 67, state.antRB, "AntRB", false);
    bySample(settings, state, plots, 267, state.antRBAvg, "orange", "AntRB Antenna Spectrum Average");
    state.antRBByFreqAvg = byFreqAverage(state.antRB);
    byFreq(state, plots, 367, state.antRBByFreqAvg, "orange", "AntRB Average Spectrum");
    state.antRBByFreqMax = byFreqMaximum(state.antRB);
    byFreq(state, plots, 377, state.antRBByFreqMax, "orange", "AntRB Maximum Spectrum");
    heatMap(settings, state, plots, 77, state.antRB, "AntRBMax", true);
    state.antRBMax = sampleMaxima(state.antRB);
    bySample(settings, state, plots, 277, state.antRBMax, "orange", "AntRB Spectrum Maximum");
    // AntRB exists only from this stage on, so its capture cannot be made together with the others
    // in antXChoiceStage.
    capture399(settings, state, kCapture399AntRB, state.antRB);
    freeUnlessAntX(state, kSignalAntRA, state.antRA);
}

// Looks up antXInput in a table of pointers to the five signals and moves the match into antX
// without copying its values. The automatic code -1 is not in the table, so chooseAntXInput must
// have replaced it before.
void selectAntX(CondenserState& state) {
    struct Candidate {
        int64_t code;
        SpectraMatrix* signal;
        const char* lower;
        const char* upper;
    };
    Candidate candidates[] = {
        {kSignalAnt, &state.ant, "ant", "Ant"},       {kSignalRef, &state.ref, "ref", "Ref"},
        {kSignalAntB, &state.antB, "antB", "AntB"},   {kSignalAntRA, &state.antRA, "antRA", "AntRA"},
        {kSignalAntRB, &state.antRB, "antRB", "AntRB"},
    };
    state.signalNames.clear();
    Candidate* chosen = nullptr;
    for (Candidate& c : candidates)
        if (c.code == state.antXInput) chosen = &c;
    // Codes without a signal, such as 1 or 3, end the run here, before any matrix is moved or
    // emptied.
    if (chosen == nullptr)
        fatalError(qv::formatString("qvMerkAntXInput = %lld is not supported (use 0, 2, 4, 5 or 6)",
                                    (long long)state.antXInput));
    state.antX = std::move(*chosen->signal);
    // The order is fixed: the lower-case name is entry 0 and the capitalised one entry 1. The list
    // was cleared above, so it holds exactly these two.
    state.signalNames.push_back(chosen->lower);
    state.signalNames.push_back(chosen->upper);
    // The chosen matrix has already been moved out, so emptying all five does not touch antX.
    for (SpectraMatrix* m : {&state.ant, &state.ref, &state.antB, &state.antRA, &state.antRB}) *m = SpectraMatrix{};
}

}  // namespace qvmerk
