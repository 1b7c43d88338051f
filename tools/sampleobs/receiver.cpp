// Receiver model (bandpass, gain drift) and the deterministic noise source.
#include <cmath>

#include "sampleobs.h"

namespace qvsampleobs {

double bandpassGain(double x) {
  constexpr double kRippleAmplitude = 0.03;
  constexpr double kRippleCycles = 1.7;   // ripple periods across half the band
  constexpr double kRipplePhase = 0.6;
  constexpr double kSlope = 0.05;
  constexpr double kEdge = 0.93;          // half-power point of the roll-off
  const double ripple = 1.0 + kRippleAmplitude * std::sin(kTwoPi * kRippleCycles * x + kRipplePhase) + kSlope * x;
  // Eighth-order low-pass shape: 1 / (1 + (x / edge)^16), by squaring.
  const double r2 = (x / kEdge) * (x / kEdge);
  const double r4 = r2 * r2;
  const double r8 = r4 * r4;
  const double rollOff = 1.0 / (1.0 + r8 * r8);
  return ripple * rollOff;
}

double gainDrift(double hours) {
  constexpr double kDriftAmplitude = 0.01;
  constexpr double kDriftPeriodHours = 7.3;
  constexpr double kDriftPhase = 0.4;
  return 1.0 + kDriftAmplitude * std::sin(kTwoPi * hours / kDriftPeriodHours + kDriftPhase);
}

Rng makeRng(uint64_t seed) { return Rng{seed, false, 0.0}; }

// splitmix64.
uint64_t nextU64(Rng& rng) {
  rng.state += 0x9E3779B97F4A7C15ull;
  uint64_t z = rng.state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double nextUniform(Rng& rng) {
  // 53 random bits, shifted by half a step so that 0 never occurs.
  return (static_cast<double>(nextU64(rng) >> 11) + 0.5) * (1.0 / 9007199254740992.0);
}

double nextGaussian(Rng& rng) {
  if (rng.hasSpare) {
    rng.hasSpare = false;
    return rng.spare;
  }
  const double radius = std::sqrt(-2.0 * std::log(nextUniform(rng)));
  const double angle = kTwoPi * nextUniform(rng);
  rng.spare = radius * std::sin(angle);
  rng.hasSpare = true;
  return radius * std::cos(angle);
}

}  // namespace qvsampleobs
