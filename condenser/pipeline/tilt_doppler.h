// The tilt corrections and the Doppler shift of the chosen signal AntX:
//   AntXT   = AntX divided, inside a band of bins, by the straight line between
//             the band-edge values of its average spectrum (1.0 outside);
//   AntXTV  = every AntXT spectrum moved by whole bins, by the Doppler offset
//             of its own velocity correction to the local standard of rest;
//   AntXTVT = AntXTV divided once more by such a line over a second band.
// The Doppler stage also fills the eight per-sample summary columns 10 to 17
// of qvMerkOut (Ant, Ref, AntB and AntRB means and maxima).
#pragma once

#include <cstdint>
#include <span>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "plot/plot_context.h"
#include "runtime/containers.h"

namespace qvmerk {

// The bins lo to hi (both included) of a tilt band: trunc(fraction * (bins -
// 1)) of each fraction. A band reaching outside the spectrum is cut to it; a
// fraction that is not a number, or a spectrum without bins, gives an empty
// band (hi < lo), as do reversed fractions.
struct TiltBand {
    int64_t lo = 0;
    int64_t hi = -1;
};
TiltBand tiltBand(std::span<const double> fractions, int64_t bins);

// The smallest value of the band bins of every row, +infinity when there is
// none; a NaN makes it NaN until a later value replaces it.
double bandMinimum(const SpectraMatrix& spectra, TiltBand band);

// The tilt line over the band: avg[lo] + i * (avg[hi] - avg[lo]) / count for
// i = 0 .. count - 1, count = hi - lo + 1, lifted by 1e-30 when a value is
// exactly 0. Empty for an empty band or an average too short for it.
DoubleArray tiltLine(std::span<const double> average, TiltBand band);

// The spectra divided bin by bin by the tilt line of their own average
// spectrum inside the band; every other value 1.0.
SpectraMatrix divideByTiltLine(const SpectraMatrix& spectra, TiltBand band);
// The same into out, written in out's own memory when that holds exactly the
// result's values (out may be spectra itself); otherwise out is replaced.
void divideByTiltLineInto(const SpectraMatrix& spectra, TiltBand band, SpectraMatrix& out);

// The whole-bin Doppler shift of a velocity correction (km/s): the offset
// -vlsr * freqCenter / c in MHz over freqStep, rounded half away from zero.
// False (no usable shift) when the offset is not a finite whole number of
// bins that a 64-bit integer holds.
bool dopplerShiftBins(double vlsr, double freqCenter, double freqStep, int64_t* shift);

// Row i of the result takes row i of spectra moved by its shift: bin c takes
// bin c + shift, and bins without a source are 1.0; a row without a usable
// shift is 1.0 throughout. vlsr holds one velocity per row (a missing one
// counts as 0). Prints the warning for each shift beyond half the bins.
SpectraMatrix dopplerShiftRows(const SpectraMatrix& spectra, std::span<const double> vlsr, double freqCenter,
                               double freqStep);

// Driver stages.
// createAntXT: band minimum, tilt correction, antXTAvg and the two ByFreq
// spectra, the AntXT frequency study, plots 081 281 381 382 393; antX freed.
void createAntXT(const Settings& settings, CondenserState& state, qv::PlotContext& plots);
// createAntXTV: columns 10 to 17 of qvMerkOut, then antXTV.
void createAntXTV(CondenserState& state);
// createAntXTVT: antXTVT from antXTV; antXT freed.
void createAntXTVT(const Settings& settings, CondenserState& state);

// Plot 382: the AntXT average spectrum on its side (bins up the y axis).
// The caller has passed the gate. Returns the figure without saving it.
qv::Figure newAntXTRfiFigure(const CondenserState& state, const qv::PlotContext& plots, const String& fileName);

}  // namespace qvmerk
