// The Ant and Ref cleaning stages with their plots and frequency studies.
//
// Ant cleaning removes bad Ant samples or repairs bad bins, each step only
// when its option is given, in this order: samples whose spectrum maximum
// lies outside a value range; samples outside given sample-number ranges;
// the samples of the lowest and highest means (counts, then fractions); bin
// hiding; the spur limiter; samples by number. Each removing step cuts every
// per-sample list through one keep mask, so later steps see the samples
// renumbered from 0.
//
// Ref cleaning never removes a sample: a Ref spectrum of a too low or too
// high mean takes the spectrum of the nearest kept row before it.
#pragma once

#include <cstdint>
#include <span>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "plot/plot_context.h"
#include "runtime/containers.h"

namespace qvmerk {

// The counts of a fraction pair: trunc(last * fraction), last being the
// sample count less one.
int64_t fractionCount(int64_t samples, double fraction);

// The spur limiter with factor F: a bin that stands more than F times above
// its neighbours' mean in one spectrum takes its lower neighbour's value.
// Rows shorter than 5 bins stay as they are.
void limitSpurs(SpectraMatrix& spectra, double factor);

// Keep mask of the Ant sample numbers to remove; a number outside 0 ..
// samples - 1 prints a warning that names the option and is skipped.
ByteArray antPluckMask(std::span<const int64_t> numbers, int64_t samples,
                       const char* optionName = "qvMerkAntPluck");

// Every row whose mask byte is 0 takes the row before it (as it is now); the
// dropped rows at the start take the first kept row. No row is removed.
void replacePluckedRows(SpectraMatrix& spectra, const ByteArray& keep);

// Driver stage: AntRaw plots, the Ant cleaning steps, plot 201Z, the Ant
// summary values, plots and the two Ant frequency studies.
void antCleaningStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots);

// Driver stage: RefRaw plots, the Ref cleaning steps, the Ref summary values,
// plots and the two Ref frequency studies.
void refCleaningStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots);

}  // namespace qvmerk
