// The radial-velocity axis of the galaxy and longitude explorers: the Doppler
// velocity of every frequency bin of their archives' spectra.
#pragma once

#include <cstdint>

#include "runtime/containers.h"

namespace qv {

// The largest velocity of the axis (km/s): half the frequency span turned
// into a Doppler velocity at the centre frequency, c / centre x span / 2.
double velocitySpanMax(double freqMin, double freqMax);

// n velocities evenly from -spanMax to +spanMax, the last exactly +spanMax.
// A single bin has no step: its velocity is NaN.
DoubleArray velocityAxisValues(double spanMax, int64_t n);

}  // namespace qv
