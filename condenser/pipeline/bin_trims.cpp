/*
 * Overwrites frequency bins in every row of a spectra matrix, either with a fixed value or with a
 * copy of a neighbouring bin. rawTrimsStage applies the bin trim, the frequency trim and the
 * hiding to state.raw in that order, so each works on what the one before it left. freqBinHideLDo
 * also serves other matrices, with the caller choosing whether the weaker or the louder neighbour
 * wins.
 */
#include "condenser/pipeline/bin_trims.h"

#include <cmath>

#include "runtime/text.h"

namespace qvmerk {

namespace {

// Stands in for the mean of a neighbour that does not exist. Its sign is chosen so that it loses
// against ordinary means: positive when the weaker side wins, negative when the louder one does.
constexpr double kWeakerSentinel = 999999.0;

void setBin(SpectraMatrix& spectra, int64_t bin, double value) {
    for (int64_t r = 0; r < spectra.rows; ++r) spectra.at(r, bin) = value;
}

void copyBin(SpectraMatrix& spectra, int64_t to, int64_t from) {
    for (int64_t r = 0; r < spectra.rows; ++r) spectra.at(r, to) = spectra.at(r, from);
}

// Mean of one bin over the rows: the values added in row order from 0.0.
double binMean(const SpectraMatrix& spectra, int64_t bin) {
    double sum = 0.0;
    for (int64_t r = 0; r < spectra.rows; ++r) sum += spectra.at(r, bin);
    // Without rows this is 0.0 / 0.0, a NaN that loses each comparison in freqBinHideLDo; copyBin
    // then has no rows to change.
    return sum / double(spectra.rows);
}

}  // namespace

void rawFreqBinTrim(std::span<const double> triples, SpectraMatrix& raw) {
    const int64_t bins = raw.rowLength;
    // Only complete triples are used, so one or two values left over at the end of the list are
    // ignored.
    for (size_t t = 0; t + 2 < triples.size(); t += 3) {
        int64_t first = qv::truncToInt64(triples[t]);
        if (first <= 0) first = 0;
        const int64_t last = qv::truncToInt64(triples[t + 1]);
        const double value = triples[t + 2];
        // A reversed range, or one starting beyond the row, is skipped without a message. With 8
        // bins, the triple (6, 20, 0.5) sets bins 6 and 7.
        if (first > last || first >= bins) continue;
        const String valueText = qv::formatFloatRepr(value);
        for (int64_t bin = first; bin <= last && bin < bins; ++bin) {
            qv::printOut("                         FreqBin %lld set to %s\n", (long long)bin, valueText.c_str());
            setBin(raw, bin, value);
        }
    }
}

void rawFreqTrim(std::span<const double> triples, double rawFreqCenter, double freqStep, double rawDopplerSpanD2,
                 SpectraMatrix& raw) {
    for (size_t t = 0; t + 2 < triples.size(); t += 3) {
        const double lo = triples[t], hi = triples[t + 1], value = triples[t + 2];
        const String valueText = qv::formatFloatRepr(value);
        for (int64_t bin = 0; bin < raw.rowLength; ++bin) {
            // With a centre of 1420, a step of 0.25 and a half span of 1.0, bin 0 lies at 1419 and
            // bin 4 at 1420, so the triple (1419.5, 1420, v) sets bins 2, 3 and 4.
            const double freq = rawFreqCenter + (double(bin) * freqStep - rawDopplerSpanD2);
            // Written as a negation so that a NaN limit or frequency matches no bin.
            if (!(lo <= freq && freq <= hi)) continue;
            qv::printOut("                         FreqBin %lld = %s MHz set to %s\n", (long long)bin,
                         qv::formatFloatRepr(freq).c_str(), valueText.c_str());
            setBin(raw, bin, value);
        }
    }
}

void freqBinHideLDo(SpectraMatrix& spectra, std::span<const int64_t> bins, const char* name, HideChoice choice) {
    qv::printOut("   %sFreqBinHideLDo ===============\n", name);
    const int64_t n = spectra.rowLength;
    const bool louder = choice == HideChoice::Louder;
    const double sentinel = louder ? -kWeakerSentinel : kWeakerSentinel;
    for (size_t i = 0; i < bins.size(); ++i) {
        const int64_t b = bins[i];
        if (b < 0 || b >= n) {
            qv::printOut("   %s FreqBinHide %lld out of range, ignored\n", name, (long long)b);
            continue;
        }
        const double lower = b > 0 ? binMean(spectra, b - 1) : sentinel;
        const double upper = b < n - 1 ? binMean(spectra, b + 1) : sentinel;
        // A tie or a NaN mean goes to the upper neighbour. With means of 1.2 below and 1.5 above,
        // Weaker copies the lower bin and Louder the upper one.
        const bool takeLower = b > 0 && (louder ? lower > upper : lower < upper);
        if (takeLower) {
            qv::printOut("   qvMerk%sFreqBinHideL[%lld] = %lld, using lower  freqBin neighbor\n", name,
                         (long long)i, (long long)b);
            copyBin(spectra, b, b - 1);
        } else if (b + 1 < n) {
            qv::printOut("   qvMerk%sFreqBinHideL[%lld] = %lld, using higher freqBin neighbor\n", name,
                         (long long)i, (long long)b);
            copyBin(spectra, b, b + 1);
        } else if (b > 0) {
            copyBin(spectra, b, b - 1);
        }
    }
}

// Where the two trims overlap, the frequency trim wins because it runs second. Hiding comes last,
// so its neighbour means already include the trimmed values.
void rawTrimsStage(const Settings& settings, CondenserState& state, qv::PlotContext&) {
    if (!settings.qvMerkRawFreqBinTrimL.empty()) {
        qv::printOut("   qvMerkRawFreqBinTrimLDo ===============\n");
        rawFreqBinTrim(settings.qvMerkRawFreqBinTrimL, state.raw);
    }
    if (!settings.qvMerkRawFreqTrimL.empty()) {
        qv::printOut("   qvMerkRawFreqTrimLDo ===============\n");
        rawFreqTrim(settings.qvMerkRawFreqTrimL, state.rawFreqCenter, state.freqStep, state.rawDopplerSpanD2,
                    state.raw);
    }
    if (!settings.qvMerkRawFreqBinHideL.empty())
        freqBinHideLDo(state.raw, settings.qvMerkRawFreqBinHideL, "Raw", HideChoice::Weaker);
}

}  // namespace qvmerk
