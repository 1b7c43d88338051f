// qvSampleObs: a synthetic drift-scan observation of the 21-cm hydrogen line,
// written as qvFarn .txt radio data files. Deterministic from a seed, standard
// library only.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/units.h"

namespace qvsampleobs {

using qv::kLightKmS;
constexpr double kHiRestMHz = 1420.405751768;  // 21-cm hyperfine line, MHz
using qv::kDegToRad;
using qv::kRadToDeg;
using qv::kTwoPi;

// Observatory: latitude and longitude in degrees (north, east positive),
// height above mean sea level in metres.
struct Site {
  double latDeg;
  double lonDeg;
  double heightM;
};

// Fixed horizon pointing in degrees (azimuth from north through east).
struct Pointing {
  double azDeg;
  double elDeg;
};

// What the beam sees at one moment.
struct SkyView {
  double raHours;   // J2000 right ascension, hours
  double decDeg;    // J2000 declination, degrees
  double gLonDeg;   // galactic longitude, degrees, 0 to 360
  double gLatDeg;   // galactic latitude, degrees
  double vlsrKmS;   // line-of-sight velocity, km/s (positive away), that a
                    // source at rest in the local standard of rest shows to
                    // the observer: observed velocity = LSR velocity + vlsrKmS
};


// Sky coordinates and LSR velocity correction of a horizon pointing at a UTC
// time given as a Modified Julian Date. Compact model: IAU 1976 precession,
// no nutation, aberration or refraction, UTC taken as UT1; the velocity holds
// the Earth's orbit (low-precision solar theory), its rotation and a solar
// motion of 20 km/s toward 18h03m50.29s +30d00m16.8s (J2000). Good to about
// 0.1 km/s and a few arcminutes for 1950 to 2050.
SkyView skyViewAt(const Site& site, const Pointing& pointing, double mjd);

// Velocity grid on which the hydrogen brightness is computed.
struct VelocityGrid {
  double minKmS;
  double stepKmS;
  int64_t count;
};
VelocityGrid defaultVelocityGrid();

// Brightness temperature (K) of the 21-cm line against LSR velocity, one value
// per grid point, for the direction (gLonDeg, gLatDeg): a flat rotation curve
// and a hydrogen disk exponential in radius and Gaussian in height, integrated
// along the line of sight, broadened by the gas velocity dispersion and
// saturated at the spin temperature.
void hiBrightnessK(double gLonDeg, double gLatDeg, const VelocityGrid& grid,
                   std::vector<double>& brightnessK);

// Linear interpolation of a grid profile; 0 outside the grid.
double profileAt(const std::vector<double>& profile, const VelocityGrid& grid,
                 double vKmS);

// Radio continuum of the sky (K): cosmic background, atmosphere and a
// galactic ridge that is brightest toward the inner Galaxy.
double continuumK(double gLonDeg, double gLatDeg);

// Relative receiver gain against frequency: smooth ripple, a small slope and
// roll-off at the band edges. x is the offset from the band centre in units
// of half the band (-1 at the lowest bin, +1 at the highest).
double bandpassGain(double x);

// Slow relative gain drift of the receiver, hours after the first sample.
double gainDrift(double hours);

// Deterministic pseudo-random numbers: splitmix64 and Box-Muller.
struct Rng {
  uint64_t state;
  bool hasSpare;
  double spare;
};
Rng makeRng(uint64_t seed);
uint64_t nextU64(Rng& rng);
double nextUniform(Rng& rng);   // in (0, 1)
double nextGaussian(Rng& rng);  // mean 0, standard deviation 1

}  // namespace qvsampleobs
