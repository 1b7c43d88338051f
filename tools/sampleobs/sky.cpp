// Time and sky geometry of the sample observation: civil dates, sidereal
// time, horizon to J2000 and galactic coordinates, and the observer's
// velocity relative to the local standard of rest.
#include <cmath>

#include "sampleobs.h"

namespace qvsampleobs {

namespace {

constexpr double kMjdJ2000 = 51544.5;
constexpr double kDaysPerCentury = 36525.0;
constexpr double kArcsecToRad = 4.84813681109536e-6;
constexpr double kAuKm = 149597870.7;
constexpr double kEarthRotationRadS = 7.292115e-5;
constexpr double kEarthRadiusKm = 6378.137;
constexpr double kSolarMotionKmS = 20.0;
// Solar apex 18h, +30 deg (1900) in J2000: 18h03m50.29s, +30d00m16.8s.
constexpr double kApexRaRad = 4.729136141778097;
constexpr double kApexDecRad = 0.5236802242967252;
// Half the time step (days) of the numerical Sun velocity.
constexpr double kSunStepDays = 0.25;

using Vec3 = double[3];
using Mat3 = double[3][3];

// J2000 equatorial to galactic (rows: galactic = M x J2000).
constexpr Mat3 kJ2000ToGalactic = {
    {-0.0548755604162154, -0.8734370902348850, -0.4838350155487132},
    {0.4941094278755837, -0.4448296299600112, 0.7469822444972189},
    {-0.8676661490190047, -0.1980763734312015, 0.4559837761750669}};

double dot(const Vec3 a, const Vec3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void multiply(const Mat3 m, const Vec3 v, Vec3 out) {
  for (int r = 0; r < 3; ++r) out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
}

void multiplyTransposed(const Mat3 m, const Vec3 v, Vec3 out) {
  for (int c = 0; c < 3; ++c) out[c] = m[0][c] * v[0] + m[1][c] * v[1] + m[2][c] * v[2];
}

void unitVector(double lonRad, double latRad, Vec3 out) {
  out[0] = std::cos(latRad) * std::cos(lonRad);
  out[1] = std::cos(latRad) * std::sin(lonRad);
  out[2] = std::sin(latRad);
}

// IAU 1976 precession matrix, J2000 mean equator to mean equator of date.
void precessionMatrix(double mjd, Mat3 p) {
  const double t = (mjd - kMjdJ2000) / kDaysPerCentury;
  const double zeta = (2306.2181 * t + 0.30188 * t * t + 0.017998 * t * t * t) * kArcsecToRad;
  const double z = (2306.2181 * t + 1.09468 * t * t + 0.018203 * t * t * t) * kArcsecToRad;
  const double theta = (2004.3109 * t - 0.42665 * t * t - 0.041833 * t * t * t) * kArcsecToRad;
  const double cZeta = std::cos(zeta), sZeta = std::sin(zeta);
  const double cZ = std::cos(z), sZ = std::sin(z);
  const double cTheta = std::cos(theta), sTheta = std::sin(theta);
  p[0][0] = cZeta * cZ * cTheta - sZeta * sZ;
  p[0][1] = -sZeta * cZ * cTheta - cZeta * sZ;
  p[0][2] = -cZ * sTheta;
  p[1][0] = cZeta * sZ * cTheta + sZeta * cZ;
  p[1][1] = -sZeta * sZ * cTheta + cZeta * cZ;
  p[1][2] = -sZ * sTheta;
  p[2][0] = cZeta * sTheta;
  p[2][1] = -sZeta * sTheta;
  p[2][2] = cTheta;
}

// Local mean sidereal angle (radians) at east longitude lonDeg.
double localSiderealAngle(double mjd, double lonDeg) {
  const double gmstHours = std::fmod(18.697374558 + 24.06570982441908 * (mjd - kMjdJ2000), 24.0);
  return (gmstHours * 15.0 + lonDeg) * kDegToRad;
}

// Geocentric Sun (AU) in the mean equator and equinox of date, from the
// low-precision solar theory of the astronomical almanacs.
void sunPosition(double mjd, Vec3 out) {
  const double n = mjd - kMjdJ2000;
  const double meanLonDeg = 280.460 + 0.9856474 * n;
  const double anomalyRad = (357.528 + 0.9856003 * n) * kDegToRad;
  const double eclLonRad =
      (meanLonDeg + 1.915 * std::sin(anomalyRad) + 0.020 * std::sin(2.0 * anomalyRad)) * kDegToRad;
  const double distanceAu = 1.00014 - 0.01671 * std::cos(anomalyRad) - 0.00014 * std::cos(2.0 * anomalyRad);
  const double obliquityRad = (23.439 - 0.0000004 * n) * kDegToRad;
  out[0] = distanceAu * std::cos(eclLonRad);
  out[1] = distanceAu * std::sin(eclLonRad) * std::cos(obliquityRad);
  out[2] = distanceAu * std::sin(eclLonRad) * std::sin(obliquityRad);
}

// Earth's orbital velocity (km/s), mean equator of date: minus the rate of
// change of the geocentric Sun.
void earthVelocity(double mjd, Vec3 out) {
  Vec3 before, after;
  sunPosition(mjd - kSunStepDays, before);
  sunPosition(mjd + kSunStepDays, after);
  const double scale = kAuKm / (2.0 * kSunStepDays * 86400.0);
  for (int i = 0; i < 3; ++i) out[i] = (before[i] - after[i]) * scale;
}

}  // namespace

SkyView skyViewAt(const Site& site, const Pointing& pointing, double mjd) {
  const double lat = site.latDeg * kDegToRad;
  const double az = pointing.azDeg * kDegToRad;
  const double el = pointing.elDeg * kDegToRad;

  // Horizon to hour angle and declination (equator of date).
  const double x = std::cos(lat) * std::sin(el) - std::sin(lat) * std::cos(el) * std::cos(az);
  const double y = -std::cos(el) * std::sin(az);
  const double z = std::sin(lat) * std::sin(el) + std::cos(lat) * std::cos(el) * std::cos(az);
  const double decDate = std::atan2(z, std::sqrt(x * x + y * y));
  const double hourAngle = std::atan2(y, x);
  const double sidereal = localSiderealAngle(mjd, site.lonDeg);
  Vec3 ofDate;
  unitVector(sidereal - hourAngle, decDate, ofDate);

  Mat3 precession;
  precessionMatrix(mjd, precession);
  Vec3 j2000, galactic;
  multiplyTransposed(precession, ofDate, j2000);
  multiply(kJ2000ToGalactic, j2000, galactic);

  SkyView view{};
  double ra = std::atan2(j2000[1], j2000[0]);
  if (ra < 0.0) ra += kTwoPi;
  view.raHours = ra * kRadToDeg / 15.0;
  view.decDeg = std::atan2(j2000[2], std::sqrt(j2000[0] * j2000[0] + j2000[1] * j2000[1])) * kRadToDeg;
  double gLon = std::atan2(galactic[1], galactic[0]);
  if (gLon < 0.0) gLon += kTwoPi;
  view.gLonDeg = gLon * kRadToDeg;
  view.gLatDeg =
      std::atan2(galactic[2], std::sqrt(galactic[0] * galactic[0] + galactic[1] * galactic[1])) * kRadToDeg;

  // Observer velocity (km/s), equator of date: orbit plus rotation.
  Vec3 observer;
  earthVelocity(mjd, observer);
  const double rotationKmS =
      kEarthRotationRadS * (kEarthRadiusKm + site.heightM / 1000.0) * std::cos(lat);
  observer[0] += -rotationKmS * std::sin(sidereal);
  observer[1] += rotationKmS * std::cos(sidereal);

  Vec3 apexJ2000, apex;
  unitVector(kApexRaRad, kApexDecRad, apexJ2000);
  multiply(precession, apexJ2000, apex);

  // A source at rest in the LSR moves at -20 km/s along the apex relative to
  // the Sun; seen from the observer its velocity is that minus the observer's.
  view.vlsrKmS = -kSolarMotionKmS * dot(apex, ofDate) - dot(observer, ofDate);
  return view;
}

}  // namespace qvsampleobs
