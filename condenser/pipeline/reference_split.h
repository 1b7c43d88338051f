// The reference split: the raw spectra become the two signals every later
// stage works on, `ant` (one Antenna spectrum per Ant sample) and `ref` (the
// reference spectrum that belongs to each Ant sample), by -qvMerkRefMode:
//   10          each Ant sample takes the last REF sample before it (the
//               samples ahead of the first REF sample take that first one;
//               with no REF sample, raw sample 0);
//   30          every raw sample gives both: the Ant band around freqAnt and
//               the Ref band around freqRef of -qvMerkRefMode30L;
//   0 and below the Ant sample number -mode (the last one when past the end);
//   1           1.0 in every bin; 2 the mean of all raw spectra;
//   5, 7        the Ant spectrum of the lowest mean (7: of the lowest AntB mean);
//   31          the AntB spectrum of the Ant sample nearest to the right
//               ascension -qvMerkRefMode31;
//   40, 41      the mean, the maximum of every bin over the Ant spectra;
//   44, 45      the same over the AntB spectra.
// Any other mode stops the run. The split cuts the per-sample lists to the Ant
// samples (all samples stay in mode 30), draws plots 201G to 201J, and
// releases the raw spectra.
#pragma once

#include <span>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "plot/plot_context.h"
#include "runtime/containers.h"

namespace qvmerk {

// A raw sample whose elevation lies above this is a REF sample (the reader
// stores 999.9 for a sample the data file marks REF).
constexpr double kRefElevationAbove = 400.0;

// The one reference spectrum of the modes 0 and below, 1, 2, 5, 7, 31, 40,
// 41, 44 and 45, from the Ant spectra, the raw spectra (mode 2) and, for mode
// 31, the right ascension (hours) of each raw sample with its Ant mask.
qv::DoubleArray oneReferenceSpectrum(const Settings& settings, const SpectraMatrix& ant, const SpectraMatrix& raw,
                                     std::span<const double> rawRaH, const ByteArray& antMask);

// Ant spectra divided by their own baselines (the bands of
// -qvMerkAntBaselineFreqBinsFracL, every baseline lifted by 1e-30 when one is
// exactly 0.0), as the modes 7, 31, 44 and 45 use them.
SpectraMatrix referenceSplitAntB(const Settings& settings, const SpectraMatrix& ant);

// Mode 10: for every Ant sample (raw samples with antMask 1, in order) the raw
// index of its reference spectrum.
qv::Int64Array perSampleRefIndexes(const ByteArray& refMask);

// The driver stage createRef.
void createRef(const Settings& settings, CondenserState& state, qv::PlotContext& plots);

}  // namespace qvmerk
