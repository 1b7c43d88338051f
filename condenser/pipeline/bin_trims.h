// Raw trims and frequency-bin hiding: two ways to get rid of frequency bins
// that hold interference in every spectrum.
//
// The raw trims overwrite chosen bins of every raw spectrum with a fixed
// value, by bin number (-qvMerkRawFreqBinTrimL) or by frequency
// (-qvMerkRawFreqTrimL). Bin hiding replaces a bin with the neighbour that is
// quieter on average over the samples (Raw, Ant) or louder (Ref).
#pragma once

#include <span>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "plot/plot_context.h"
#include "runtime/containers.h"

namespace qvmerk {

// Triples (first bin, last bin, value): each bin from max(first, 0) to last,
// and below binQty, set to value in every raw spectrum, with one line per bin.
void rawFreqBinTrim(std::span<const double> triples, SpectraMatrix& raw);

// Triples (low MHz, high MHz, value): each bin whose frequency lies within
// low .. high (both included) set to value in every raw spectrum. The
// frequency of bin k is rawFreqCenter + (k * freqStep - rawDopplerSpanD2).
void rawFreqTrim(std::span<const double> triples, double rawFreqCenter, double freqStep, double rawDopplerSpanD2,
                 SpectraMatrix& raw);

// Which neighbour replaces a hidden bin.
enum class HideChoice { Weaker, Louder };

// Hides every listed bin of spectra in list order, each against the spectra
// as the earlier entries left them: the lower neighbour when its mean over
// the rows is strictly below (Weaker) or above (Louder) the upper one's, else
// the upper neighbour, and the lower one for the last bin. A bin outside the
// row prints "out of range, ignored". name is "Raw", "Ant" or "Ref".
void freqBinHideLDo(SpectraMatrix& spectra, std::span<const int64_t> bins, const char* name, HideChoice choice);

// Driver stage: the bin trim, the frequency trim and the Raw hiding, each
// when its option holds an entry.
void rawTrimsStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots);

}  // namespace qvmerk
