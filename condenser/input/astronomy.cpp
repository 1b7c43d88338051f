// Sky coordinates of the condenser; see astronomy.h for the model and units.
// The arithmetic follows the order of the written formulas term by term, so
// that the table columns read back bit for bit from run to run and machine to
// machine.
#include "condenser/input/astronomy.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "runtime/ascii.h"
#include "runtime/calendar.h"
#include "runtime/text.h"
#include "runtime/units.h"

namespace qvmerk {

using qv::kDegToRad;
using qv::kRadToDeg;
using qv::kTwoPi;

namespace {

// Frame rotations about the x, y and z axes by the angle a (radians), row-major.
void rotationX(double a, double r[9]) {
    // This turns the axes and not the vector: with a = 90 degrees, a vector along +y gets the
    // coordinates (0, 0, -1).
    const double c = std::cos(a), s = std::sin(a);
    r[0] = 1.0; r[1] = 0.0; r[2] = 0.0;
    r[3] = 0.0; r[4] = c;   r[5] = s;
    r[6] = 0.0; r[7] = -s;  r[8] = c;
}

void rotationY(double a, double r[9]) {
    const double c = std::cos(a), s = std::sin(a);
    r[0] = c;   r[1] = 0.0; r[2] = -s;
    r[3] = 0.0; r[4] = 1.0; r[5] = 0.0;
    r[6] = s;   r[7] = 0.0; r[8] = c;
}

void rotationZ(double a, double r[9]) {
    // Longitudes measured about z drop by a: a direction at 30 degrees comes out at 20 for a = 10
    // degrees.
    const double c = std::cos(a), s = std::sin(a);
    r[0] = c;   r[1] = s;   r[2] = 0.0;
    r[3] = -s;  r[4] = c;   r[5] = 0.0;
    r[6] = 0.0; r[7] = 0.0; r[8] = 1.0;
}

// out = a x b (3 x 3, row-major); out may not alias a or b.
void multiply(const double a[9], const double b[9], double out[9]) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Applied to a vector, the product does b first and then a, so callers pass the later
            // rotation as the first argument.
            out[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
        }
    }
}

// Angle of atan2 taken into 0 to 2 pi.
double positiveAngle(double y, double x) {
    double a = std::atan2(y, x);
    // atan2 returns -pi to pi, so one added turn is enough: -pi / 2 becomes 3 pi / 2.
    if (a < 0.0) a += kTwoPi;
    return a;
}

// Remainder of x / 24 with the sign of x, then +24 when negative.
double hoursInDay(double x) {
    // fmod keeps the sign of x: 53 gives 5, while -5 stays -5 and needs the added day to become
    // 19.
    double h = std::fmod(x, 24.0);
    if (h < 0.0) h += 24.0;
    return h;
}

// Leap years from 1 to n (n >= 0).
int64_t leapYearsThrough(int64_t n) {
    return n / 4 - n / 100 + n / 400;
}

// Day number of the compact model: 1999-01-01 is day 1; one more for every
// leap year from 2000 up to the year before; none for years before 2000.
int64_t srtDayNumber(int64_t year, int64_t month, int64_t day) {
    static const int64_t common[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    static const int64_t leap[12] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
    // The month indexes the tables directly and must be 1 to 12.
    const int64_t before = qv::isLeapYear(year) ? leap[month - 1] : common[month - 1];
    // The constant is 1999 * 365, so 1999-01-01 gives 729635 + 1 + 0 - 729635 = 1.
    int64_t d = year * 365 + day + before - 729635;
    // Only completed years add a leap day here, since the current year's comes from the leap
    // table. For 2001-01-01 the counts are 485 - 484 = 1, and the day number is 730 + 1 + 1 = 732.
    if (year - 1 >= 2000) d += leapYearsThrough(year - 1) - leapYearsThrough(1999);
    return d;
}

// Unreadable text reads as 0.0, otherwise its numeric prefix.
double wordValue(const qv::StringList& words, size_t index) {
    // A line with too few words gives zeros instead of an error.
    if (index >= words.size()) return 0.0;
    double value = 0.0;
    if (qv::parseNumber(words[index].c_str(), &value) == 0) value = 0.0;
    return value;
}

}  // namespace

// ---------------------------------------------------------------- vector helpers

Vector3 rotate(const double m[9], const Vector3& v) {
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2],
            m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

// The transpose of a rotation matrix is its inverse, so this undoes rotate with the same m; that
// holds only while m is a pure rotation.
Vector3 rotateTransposed(const double m[9], const Vector3& v) {
    return {m[0] * v[0] + m[3] * v[1] + m[6] * v[2],
            m[1] * v[0] + m[4] * v[1] + m[7] * v[2],
            m[2] * v[0] + m[5] * v[1] + m[8] * v[2]};
}

double dot(const Vector3& a, const Vector3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vector3 normalized(const Vector3& v) {
    // The vector must not be zero, because 0 / 0 would make all three components NaN.
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / length, v[1] / length, v[2] / length};
}

Vector3 unitVectorFromAngles(double ra, double dec) {
    return {std::cos(ra) * std::cos(dec), std::sin(ra) * std::cos(dec), std::sin(dec)};
}

Vector3 j2000FromRaHDecDeg(double raH, double decDeg) {
    // One hour of right ascension is 15 degrees: 6 h at declination 0 becomes 90 degrees and
    // points along +y.
    return unitVectorFromAngles(raH * 15.0 * kDegToRad, decDeg * kDegToRad);
}

Vector3 j2000FromGalactic(double gLatDeg, double gLonDeg) {
    const double b = gLatDeg * kDegToRad;
    const double l = gLonDeg * kDegToRad;
    const Vector3 g = {std::cos(l) * std::cos(b), std::sin(l) * std::cos(b), std::sin(b)};
    // The matrix leads from J2000 to galactic axes, so the way back uses its transpose.
    return rotateTransposed(kJ2000ToGalactic, g);
}

// ---------------------------------------------------------------- time

double julianCenturies(double mjd) {
    // A Julian century has 36525 days; times before the epoch give negative values, which the
    // series below accept.
    return (mjd - kMjdJ2000) / 36525.0;
}

double sampleMjd(int64_t mjdDay, double secondsOfDay) {
    // The seconds may run past the end of the day, since they simply add to the day number: 43200
    // adds 0.5 and 129600 adds 1.5.
    return static_cast<double>(mjdDay) + secondsOfDay / 86400.0;
}

// ---------------------------------------------------------------- precession and nutation

PrecessionNutationMatrix precessionMatrix(double mjd) {
    const double t = julianCenturies(mjd);
    const double t2 = t * t;
    const double t3 = t2 * t;
    // IAU 1976 angles, arcseconds -> radians.
    const double zeta = (2306.2181 * t + 0.30188 * t2 + 0.017998 * t3) * kArcsecToRad;
    const double z = (2306.2181 * t + 1.09468 * t2 + 0.018203 * t3) * kArcsecToRad;
    const double theta = (2004.3109 * t - 0.42665 * t2 - 0.041833 * t3) * kArcsecToRad;
    double r3z[9], r2theta[9], r3zeta[9], partial[9];
    // Read from right to left, a J2000 vector is turned by -zeta about z, by theta about y and by
    // -z about z. Rotations do not commute, so the order matters. At the epoch all three angles
    // are 0 and the matrix is the identity.
    rotationZ(-z, r3z);
    rotationY(theta, r2theta);
    rotationZ(-zeta, r3zeta);
    multiply(r3z, r2theta, partial);
    PrecessionNutationMatrix p;
    multiply(partial, r3zeta, p.m);
    return p;
}

NutationAngles nutationAngles(double mjd) {
    const double t = julianCenturies(mjd);
    const double omega = (125.04452 - 1934.136261 * t) * kDegToRad;  // Moon's ascending node
    const double sunL = (280.4665 + 36000.7698 * t) * kDegToRad;       // Sun's mean longitude
    const double moonL = (218.3165 + 481267.8813 * t) * kDegToRad;     // Moon's mean longitude
    // Just four periodic terms are kept for each angle. Their coefficients are in arcseconds and
    // are converted once the sum is complete.
    NutationAngles n;
    n.dPsi = (-17.20 * std::sin(omega) - 1.32 * std::sin(2.0 * sunL) - 0.23 * std::sin(2.0 * moonL) +
              0.21 * std::sin(2.0 * omega)) * kArcsecToRad;
    n.dEps = (9.20 * std::cos(omega) + 0.57 * std::cos(2.0 * sunL) + 0.10 * std::cos(2.0 * moonL) -
              0.09 * std::cos(2.0 * omega)) * kArcsecToRad;
    n.meanObliquity = (23.43929111 - 0.013004167 * t) * kDegToRad;
    return n;
}

PrecessionNutationMatrix nutationMatrix(const NutationAngles& angles) {
    const double trueObliquity = angles.meanObliquity + angles.dEps;
    double r1eps[9], r3psi[9], r1eps0[9], partial[9];
    // From right to left: tilt from the mean equator to the ecliptic, shift along the ecliptic by
    // dPsi, and tilt back by the true obliquity. Without nutation the shift is the identity and
    // the two tilts cancel.
    rotationX(-trueObliquity, r1eps);
    rotationZ(-angles.dPsi, r3psi);
    rotationX(angles.meanObliquity, r1eps0);
    multiply(r1eps, r3psi, partial);
    PrecessionNutationMatrix n;
    multiply(partial, r1eps0, n.m);
    return n;
}

PrecessionNutation precessionNutation(double mjd) {
    const PrecessionNutationMatrix p = precessionMatrix(mjd);
    const NutationAngles angles = nutationAngles(mjd);
    const PrecessionNutationMatrix n = nutationMatrix(angles);
    PrecessionNutation result;
    // Precession acts first and therefore stands on the right. The product takes J2000 vectors to
    // the true equator and equinox of date, and its transpose takes them back.
    multiply(n.m, p.m, result.np.m);
    result.trueObliquity = angles.meanObliquity + angles.dEps;
    // Kept in radians so that localApparentSiderealAngle can add it without conversion.
    result.equationOfEquinoxes = angles.dPsi * std::cos(result.trueObliquity);
    return result;
}

// ---------------------------------------------------------------- sidereal time

double greenwichMeanSiderealHours(double mjd) {
    // The time is split at 0 h because the two parts advance at different rates: whole days by the
    // daily gain of sidereal time, the hours since midnight by the sidereal rate. For mjd 60000.25
    // the day is 60000 and h is 6.
    const double day = std::floor(mjd);
    const double d0 = day - kMjdJ2000;
    const double h = (mjd - day) * 24.0;
    const double t = julianCenturies(mjd);
    return hoursInDay(d0 * 0.06570982441908 + 6.697374558 + h * 1.00273790935 + 0.000026 * (t * t));
}

double localApparentSiderealAngle(double mjd, double equationOfEquinoxes, double longitude) {
    // East longitude counts positive. The sum is not reduced to one turn, which does no harm
    // because the callers use it only inside sines and cosines.
    return greenwichMeanSiderealHours(mjd) * 15.0 * kDegToRad + equationOfEquinoxes + longitude;
}

// ---------------------------------------------------------------- Sun, Earth and aberration

Vector3 sunPosition(double mjd) {
    const double t = julianCenturies(mjd);
    const double m = (357.52911 + 35999.05029 * t - 0.0001537 * (t * t)) * kDegToRad;  // mean anomaly
    const double c = ((1.914602 - 0.004817 * t) * std::sin(m) + (0.019993 - 0.000101 * t) * std::sin(2.0 * m) +
                      0.000289 * std::sin(3.0 * m)) * kDegToRad;                     // equation of the centre
    const double lambda = (280.46646 + 36000.76983 * t) * kDegToRad + c;             // true longitude
    const double e = 0.016708634 - 0.000042037 * t;                                  // eccentricity
    const double r = 1.000001018 * (1.0 - e * e) / (1.0 + e * std::cos(m + c));       // AU
    // Ecliptic of date, then referred to the J2000 ecliptic by the general
    // precession in longitude.
    const double x = r * std::cos(lambda);
    const double y = r * std::sin(lambda);
    // This is minus the precession gathered since J2000, so rotating by it takes a longitude of
    // date back to the epoch; t = 0.1 gives about -502.9 arcseconds.
    const double p = (-5029.0966 * t / 3600.0) * kDegToRad;
    const double xj = x * std::cos(p) - y * std::sin(p);
    const double yj = x * std::sin(p) + y * std::cos(p);
    // J2000 equatorial with the fixed J2000 obliquity.
    const double obliquity = 0.4090928040284034;
    // The Sun is taken to lie exactly in the ecliptic, so y and z both come from yj alone, through
    // the tilt about the x axis.
    return {xj, yj * std::cos(obliquity), yj * std::sin(obliquity)};
}

Vector3 earthOrbitVector(double mjd) {
    // A central difference over half a day. The Earth's position seen from the Sun is the negative
    // of sunPosition, so before minus after, and not the reverse, is the Earth's own displacement.
    const Vector3 before = sunPosition(mjd - 0.25);
    const Vector3 after = sunPosition(mjd + 0.25);
    return {(before[0] - after[0]) * kAuPerHalfDayToKmPerS,
            (before[1] - after[1]) * kAuPerHalfDayToKmPerS,
            (before[2] - after[2]) * kAuPerHalfDayToKmPerS};
}

double diurnalSpeed(const ObservatoryPosition& observatory) {
    // The latitude must be in radians and the height in kilometres, as observatoryFromDegrees
    // delivers them. The speed is largest at the equator and falls to zero at the poles.
    return std::cos(observatory.latitude) * (observatory.height + kEquatorialRadius) * kEarthRotation;
}

Vector3 observerVelocityOfDate(const Vector3& orbitOfDate, double diurnalSpeedKmS, double siderealAngle) {
    // The Earth's rotation carries the observer due east, which is (-sin, cos, 0) at this sidereal
    // angle: at angle 0 the observer stands toward +x and moves toward +y. The orbit vector must
    // already be in the frame of date.
    return {orbitOfDate[0] + diurnalSpeedKmS * -std::sin(siderealAngle),
            orbitOfDate[1] + diurnalSpeedKmS * std::cos(siderealAngle),
            orbitOfDate[2] + diurnalSpeedKmS * 0.0};
}

Vector3 addAberration(const Vector3& direction, const Vector3& observerVelocity) {
    // The direction leans toward the observer's motion by about v / c: 30 km/s shifts it by up to
    // 1e-4 radians, about 20 arcseconds. The sum is no longer of unit length and is scaled back.
    return normalized({direction[0] + observerVelocity[0] / qv::kLightKmS,
                       direction[1] + observerVelocity[1] / qv::kLightKmS,
                       direction[2] + observerVelocity[2] / qv::kLightKmS});
}

Vector3 removeAberration(const Vector3& direction, const Vector3& observerVelocity) {
    // This reverses addAberration only to first order; the remainder is of the order (v / c)
    // squared, about 1e-8 radians for 30 km/s.
    return normalized({direction[0] - observerVelocity[0] / qv::kLightKmS,
                       direction[1] - observerVelocity[1] / qv::kLightKmS,
                       direction[2] - observerVelocity[2] / qv::kLightKmS});
}

// ---------------------------------------------------------------- conversions

HorizonPointing raDecToAzEl(const ObservatoryPosition& observatory, const Vector3& u, double mjd) {
    const PrecessionNutation pn = precessionNutation(mjd);
    const double theta = localApparentSiderealAngle(mjd, pn.equationOfEquinoxes, observatory.longitude);
    const Vector3 v = rotate(pn.np.m, u);                       // true direction of date
    // earthOrbitVector works in J2000 axes while the rotation speed is formed in axes of date, so
    // the orbit is turned before the two are added.
    const Vector3 orbit = rotate(pn.np.m, earthOrbitVector(mjd));
    const Vector3 a = addAberration(v, observerVelocityOfDate(orbit, diurnalSpeed(observatory), theta));

    const double alpha = positiveAngle(a[1], a[0]);
    // atan2 over the horizontal length stays accurate near the poles, where an arcsine loses
    // digits.
    const double delta = std::atan2(a[2], std::sqrt(a[0] * a[0] + a[1] * a[1]));
    const double h = theta - alpha;                             // hour angle
    const double phi = observatory.latitude;
    // x is the component toward north and y the one toward west, so the azimuth below uses -y to
    // count from north through east.
    const double x = std::sin(delta) * std::cos(phi) - std::sin(phi) * std::cos(delta) * std::cos(h);
    const double y = std::cos(delta) * std::sin(h);
    HorizonPointing result;
    result.elevationDeg = std::atan2(std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(h),
                                     std::sqrt(x * x + y * y)) * kRadToDeg;
    // For a target on the celestial equator at hour angle 90 degrees x is 0 and y is 1, so
    // atan2(-1, 0) gives -90, which becomes 270, due west.
    result.azimuthDeg = std::atan2(-y, x) * kRadToDeg;
    if (result.azimuthDeg < 0.0) result.azimuthDeg += 360.0;
    return result;
}

Vector3 azElToJ2000(const ObservatoryPosition& observatory, double azimuthDeg, double elevationDeg,
                    double mjd, double* siderealAngle, PrecessionNutationMatrix* np) {
    // These are the steps of raDecToAzEl in reverse order: horizon to equator of date, aberration
    // taken off, then rotation back to J2000.
    const PrecessionNutation pn = precessionNutation(mjd);
    const double theta = localApparentSiderealAngle(mjd, pn.equationOfEquinoxes, observatory.longitude);

    const double phi = observatory.latitude;
    const double az = azimuthDeg * kDegToRad;
    const double el = elevationDeg * kDegToRad;
    const double x = std::cos(phi) * std::sin(el) - std::sin(phi) * std::cos(el) * std::cos(az);
    // The minus sign makes eastern targets come out with a negative hour angle: azimuth 90 and
    // elevation 0 give y = -1 and an hour angle of -90 degrees, six hours before the meridian.
    const double y = -std::cos(el) * std::sin(az);
    const double delta = std::atan2(std::sin(phi) * std::sin(el) + std::cos(phi) * std::cos(el) * std::cos(az),
                                    std::sqrt(x * x + y * y));
    const double h = std::atan2(y, x);                          // hour angle
    const Vector3 a = unitVectorFromAngles(theta - h, delta);  // apparent direction of date

    const Vector3 orbit = rotate(pn.np.m, earthOrbitVector(mjd));
    // Aberration has to go before the rotation to J2000, because the observer's velocity is
    // expressed in axes of date.
    const Vector3 d = removeAberration(a, observerVelocityOfDate(orbit, diurnalSpeed(observatory), theta));

    // Both outputs are optional. azElToRaDecGal takes them to get its velocity term without
    // computing precession and nutation again.
    if (siderealAngle != nullptr) *siderealAngle = theta;
    if (np != nullptr) *np = pn.np;
    return normalized(rotateTransposed(pn.np.m, d));
}

SkyCoordinates azElToRaDecGal(const ObservatoryPosition& observatory, double azimuthDeg,
                              double elevationDeg, double mjd, bool withVlsr) {
    double theta = 0.0;
    PrecessionNutationMatrix np;
    const Vector3 u = azElToJ2000(observatory, azimuthDeg, elevationDeg, mjd, &theta, &np);

    SkyCoordinates sky;
    // Radians to degrees, then 15 degrees to the hour.
    sky.raH = positiveAngle(u[1], u[0]) * kRadToDeg / 15.0;
    sky.decDeg = std::atan2(u[2], std::sqrt(u[0] * u[0] + u[1] * u[1])) * kRadToDeg;

    const Vector3 g = rotate(kJ2000ToGalactic, u);
    sky.gLatDeg = std::atan2(g[2], std::sqrt(g[0] * g[0] + g[1] * g[1])) * kRadToDeg;
    sky.gLonDeg = positiveAngle(g[1], g[0]) * kRadToDeg;
    // The longitude arrives as 0 to 360 and leaves as -180 to 180: 270 becomes -90, while exactly
    // 180 stays.
    if (sky.gLonDeg > 180.0) sky.gLonDeg -= 360.0;

    if (withVlsr) {
        // Velocity of the observer in J2000: orbit plus the Earth's rotation.
        const double w = diurnalSpeed(observatory);
        const Vector3 diurnalOfDate = {w * -std::sin(theta), w * std::cos(theta), w * 0.0};
        const Vector3 orbit = earthOrbitVector(mjd);
        // The orbit vector is already in J2000 axes, so only the rotation part has to be turned
        // back by the transposed matrix before the sum.
        const Vector3 diurnal = rotateTransposed(np.m, diurnalOfDate);
        const Vector3 observer = {orbit[0] + diurnal[0], orbit[1] + diurnal[1], orbit[2] + diurnal[2]};
        // Solar apex 18h 03m 50.29s, +30 00' 16.8" (J2000); solar motion 20 km/s.
        const Vector3 apex = unitVectorFromAngles(4.729136141778097, 0.5236802242967252);
        // Motion toward the target counts as negative: in the direction of the apex the solar term
        // is -20 km/s. Both vectors have to be in J2000 axes like u.
        sky.vlsr = -20.0 * dot(apex, u) - dot(observer, u);
    }
    return sky;
}

// ---------------------------------------------------------------- per-sample table

ObservatoryPosition observatoryFromDegrees(double latitudeDeg, double longitudeDeg, double heightMetres) {
    ObservatoryPosition observatory;
    observatory.latitude = latitudeDeg * kDegToRad;
    observatory.longitude = longitudeDeg * kDegToRad;
    // Kilometres, because diurnalSpeed adds the height to the Earth's radius.
    observatory.height = heightMetres / 1000.0;
    return observatory;
}

SkyCoordinates compactSkyCoordinates(double azimuthDeg, double elevationDeg, double latitudeDeg,
                                 double longitudeDeg, int64_t mjdDay, double secondsOfDay,
                                 bool withVlsr) {
    // The short model works with the same horizon triangle as azElToJ2000 but applies no
    // precession, nutation or aberration, so its right ascension and declination refer to the
    // equator of date.
    const double az = azimuthDeg * kDegToRad;
    const double el = elevationDeg * kDegToRad;
    const double phi = latitudeDeg * kDegToRad;
    const double lambda = longitudeDeg * kDegToRad;

    // Horizon to equator of date.
    const double z = std::cos(az) * std::cos(el) * std::cos(phi) + std::sin(el) * std::sin(phi);
    const double x = std::sin(el) * std::cos(phi) - std::sin(phi) * std::cos(az) * std::cos(el);
    const double y = -std::sin(az) * std::cos(el);
    const double delta = std::atan2(z, std::sqrt(x * x + y * y));
    const double h = std::atan2(y, x);

    // UTC time of day rounded to whole milliseconds; the day carries over by
    // floor division, as the date text of the time would show it.
    int64_t rounded = qv::truncToInt64(std::floor(secondsOfDay * 1000.0 + 0.5));
    // A time that converts to the lowest int64 value is counted as midnight, so that the extreme
    // number does not enter the day carry.
    if (rounded == std::numeric_limits<int64_t>::min()) rounded = 0;
    const qv::DayMs when = qv::carryMilliseconds(mjdDay, rounded);
    const int64_t milliseconds = when.ms;
    const qv::CivilDate date = qv::civilFromMjd(when.day);
    const int64_t year = date.year, month = date.month, dayOfMonth = date.day;
    // 45296789 ms split into 12 hours, 754 % 60 = 34 minutes and 56.789 seconds.
    const int64_t hours = milliseconds / 3600000;
    const int64_t minutes = milliseconds / 60000 % 60;
    // "SS.mmm" read back as a number: the correctly rounded thousandths.
    const double seconds = static_cast<double>(milliseconds % 60000) / 1000.0;
    const double ut = static_cast<double>(hours) + static_cast<double>(minutes) / 60.0 + seconds / 3600.0;

    // Mean sidereal time at Greenwich, hours.
    const double d = static_cast<double>(srtDayNumber(year, month, dayOfMonth));
    // The offset 6.6147239 belongs to the day count of srtDayNumber, so d can not be replaced by a
    // Modified Julian Day without changing it.
    const double gst = hoursInDay(d * 0.0657098244 + 6.6147239 + ut * 1.00273791);

    // Right ascension is local sidereal time less hour angle. The sidereal part spans one turn,
    // and h and a longitude within 180 degrees add at most half a turn each, so one correction in
    // either direction is enough.
    double alpha = gst * kTwoPi / 24.0 - h + lambda;
    if (alpha < 0.0) {
        alpha += kTwoPi;
    } else if (alpha > kTwoPi) {
        alpha -= kTwoPi;
    }

    SkyCoordinates sky;
    sky.raH = alpha * kRadToDeg / 15.0;
    sky.decDeg = delta * kRadToDeg;

    // Galactic, north pole at 192.85 deg, +27.1 deg; longitude origin at the
    // galactic centre (RA 266.375 deg, Dec -28 56').
    const double sinPoleDec = 0.45554490723351554;
    const double cosPoleDec = 0.8902128046111265;
    const double dAlpha = 3.3658674624710643 - alpha;
    const double gx = std::sin(dAlpha) * std::cos(delta);
    const double gy = std::cos(dAlpha) * std::cos(delta) * sinPoleDec - std::sin(delta) * cosPoleDec;
    const double gz = std::cos(dAlpha) * std::cos(delta) * cosPoleDec + std::sin(delta) * sinPoleDec;
    sky.gLatDeg = std::atan2(gz, std::sqrt(gy * gy + gx * gx)) * kRadToDeg;
    const double lPrime = std::atan2(gy, gx);
    // lPrime counts from an origin set by the pole alone. l0 is the same expression evaluated at
    // the galactic centre, so subtracting it puts longitude 0 there; -1.283253332528831 is 192.85
    // less 266.375 degrees in radians.
    const double l0 = std::atan2(std::cos(-1.283253332528831) * 0.875183216565868 * sinPoleDec + 0.43067750027824064,
                                 std::sin(-1.283253332528831) * 0.875183216565868);
    // Both angles come from atan2, so their difference stays within 360 degrees and one turn
    // brings it into range.
    sky.gLonDeg = (lPrime - l0) * kRadToDeg;
    // Exactly -180.0 stays -180.0.
    if (sky.gLonDeg < -180.0) {
        sky.gLonDeg += 360.0;
    } else if (sky.gLonDeg > 180.0) {
        sky.gLonDeg -= 360.0;
    }

    if (withVlsr) {
        // Ecliptic coordinates with the obliquity 23.44 deg (by its cosine and sine).
        const double cosObl = 0.9170600744802925;
        const double sinObl = 0.3987490687063738;
        const double ye = std::cos(delta) * std::sin(alpha) * cosObl + std::sin(delta) * sinObl;
        const double ze = std::sin(delta) * cosObl - std::cos(delta) * std::sin(alpha) * sinObl;
        const double xe = std::cos(alpha) * std::cos(delta);
        // The Earth's orbital term below needs the direction in ecliptic angles: it shrinks with
        // cos(beta) and vanishes for a target at the Sun's longitude.
        const double beta = std::atan2(ze, std::sqrt(xe * xe + ye * ye));
        const double lambdaE = std::atan2(ye, xe);
        // Sun's longitude: seconds since 1900-01-01 times 0.98564688 deg a day, from 280 deg.
        const double mjd = sampleMjd(mjdDay, secondsOfDay);
        // 3155673600 s are the 36524 days from 1900-01-01 to MJD 51544, and 1.140795e-05 is the
        // daily motion over 86400. Whole turns are left in, since the angle is used only inside a
        // sine.
        const double lambdaS = (((mjd - 51544.0) * 86400.0 + 3155673600.0) * 1.140795e-05 + 280.0) * kDegToRad;
        // Solar motion 20 km/s toward 18h, +30 deg; Earth's orbit 30 km/s.
        sky.vlsr = 3.1817257161747205e-15 * std::cos(alpha) * std::cos(delta) +
                   17.320508075688775 * std::sin(alpha) * std::cos(delta) -
                   9.999999999999998 * std::sin(delta) -
                   30.0 * std::cos(beta) * std::sin(lambdaS - lambdaE);
    }
    return sky;
}

SkyCoordinates sampleSkyCoordinates(int64_t astroMath, bool withVlsr, double latitudeDeg,
                                    double longitudeDeg, double heightMetres, int64_t mjdDay,
                                    double secondsOfDay, double azimuthDeg, double elevationDeg) {
    // The height has no influence on this model; only the full one below uses it.
    if (astroMath == 1) {
        return compactSkyCoordinates(azimuthDeg, elevationDeg, latitudeDeg, longitudeDeg, mjdDay, secondsOfDay,
                                 withVlsr);
    }
    if (astroMath == 2) {
        return azElToRaDecGal(observatoryFromDegrees(latitudeDeg, longitudeDeg, heightMetres), azimuthDeg,
                              elevationDeg, sampleMjd(mjdDay, secondsOfDay), withVlsr);
    }
    // Any other value computes nothing and returns the coordinates with their default values.
    return SkyCoordinates{};
}

void fillSkyColumns(double* row, int64_t astroMath, bool withVlsr, double latitudeDeg,
                    double longitudeDeg, double heightMetres, int64_t mjdDay,
                    double secondsOfDay, double azimuthDeg, double elevationDeg) {
    const SkyCoordinates sky = sampleSkyCoordinates(astroMath, withVlsr, latitudeDeg, longitudeDeg, heightMetres,
                                                    mjdDay, secondsOfDay, azimuthDeg, elevationDeg);
    // Written whatever the model, so a row has its time even when no coordinates are computed. The
    // row must have room for at least nine values, and those after the ninth are left alone.
    row[0] = sampleMjd(mjdDay, secondsOfDay);
    row[1] = sky.raH;
    row[2] = sky.decDeg;
    row[3] = sky.gLatDeg;
    row[4] = sky.gLonDeg;
    row[5] = sky.vlsr;
    // The count column: a fresh row stands for one sample.
    row[6] = 1.0;
    row[7] = azimuthDeg;
    row[8] = elevationDeg;
}

// ---------------------------------------------------------------- pointing of each sample

PointingKind pointingKindOf(const qv::String& keyword) {
    // Case does not matter but the whole word must match, so "AzDeg" is accepted and "azimuth" is
    // not.
    const qv::String lower = qv::lowerAsciiCopy(keyword);
    if (lower == "azdeg" || lower == "az") return PointingKind::Horizon;
    if (lower == "rah") return PointingKind::Equatorial;
    if (lower == "glatdeg") return PointingKind::Galactic;
    return PointingKind::None;
}

HorizonPointing startingPointing(double azDeg, double addAzDeg, double elDeg, double addElDeg) {
    // A plain sum with no wrapping, unlike correctPointing: 350 + 20 stays 370.
    return {azDeg + addAzDeg, elDeg + addElDeg};
}

HorizonPointing correctPointing(double azimuthDeg, double elevationDeg, double addAzDeg, double addElDeg) {
    double az = azimuthDeg + addAzDeg;
    double el = elevationDeg + addElDeg;
    // Past the zenith the dish looks down the opposite side: azimuth 30 with elevation 100 becomes
    // elevation 80 and azimuth -150, which the wrap below turns into 210. The flip therefore has
    // to come first.
    if (el > 90.0) {  // over the zenith
        el = 180.0 - el;
        az -= 180.0;
    }
    if (az < 0.0) az += 360.0;  // one step only
    // This also catches a tiny negative azimuth that the line above rounded to exactly 360.0, and
    // makes it 0.
    if (az >= 360.0) az -= 360.0;
    return {az, el};
}

SamplePointing pointingFromLine(const qv::StringList& words, const ObservatoryPosition& fileObservatory,
                                double mjd, double addAzDeg, double addElDeg) {
    SamplePointing result;
    result.kind = words.empty() ? PointingKind::None : pointingKindOf(words[0]);
    // The values are words 1 and 3; word 2, the place of the second keyword, is skipped without a
    // check. "azDeg 120 elDeg 45" gives 120 and 45.
    const double first = wordValue(words, 1);
    const double second = wordValue(words, 3);
    HorizonPointing raw;
    switch (result.kind) {
        case PointingKind::Horizon:
            raw = {first, second};
            break;
        case PointingKind::Equatorial:
            // The offsets are in azimuth and elevation, so a sky target becomes a horizon pointing
            // before they are added. The time and the observatory matter only for this kind and
            // the galactic one.
            raw = raDecToAzEl(fileObservatory, j2000FromRaHDecDeg(first, second), mjd);
            break;
        case PointingKind::Galactic:
            raw = raDecToAzEl(fileObservatory, j2000FromGalactic(first, second), mjd);
            break;
        case PointingKind::None: {
            // A line without a known keyword gives NaN, which can not be mistaken for a real
            // pointing at 0, 0.
            const double nan = std::numeric_limits<double>::quiet_NaN();
            result.converted = {nan, nan};
            result.corrected = {nan, nan};
            return result;
        }
    }
    // The pointing before the offsets is kept as well, because appendSamplePointingText reports
    // both.
    result.converted = raw;
    result.corrected = correctPointing(raw.azimuthDeg, raw.elevationDeg, addAzDeg, addElDeg);
    return result;
}

void appendSamplePointingText(qv::String& text, const SamplePointing& pointing) {
    // Only sky targets were converted, so a horizon line goes straight to the corrected values.
    if (pointing.kind == PointingKind::Equatorial || pointing.kind == PointingKind::Galactic) {
        const bool galactic = pointing.kind == PointingKind::Galactic;
        text += galactic ? "   \"gLatDeg\" line input to dataAzimuthDeg   = " : "   \"raH\" line input to dataAzimuthDeg   = ";
        text += qv::formatFloatRepr(pointing.converted.azimuthDeg);
        text += "\n";
        // The padding equals the length of the text before dataAzimuthDeg on the line above, so
        // the two names line up: 3 blanks, 9 or 5 characters of quoted keyword and 15 of " line
        // input to ".
        text.append(galactic ? 27 : 23, ' ');
        text += "dataElevationDeg = ";
        text += qv::formatFloatRepr(pointing.converted.elevationDeg);
        text += "\n";
    }
    if (pointing.kind == PointingKind::None) return;
    text += "   dataAzimuthDeg   = ";
    text += qv::formatFloatRepr(pointing.corrected.azimuthDeg);
    text += "\n   dataElevationDeg = ";
    text += qv::formatFloatRepr(pointing.corrected.elevationDeg);
    text += "\n";
}

void applyForcedPointing(qv::DoubleArray& azimuthDeg, qv::DoubleArray& elevationDeg, double forcedAzDeg,
                         double addAzDeg, double forcedElDeg, double addElDeg) {
    // -999.0 means that the axis is not forced; the two axes are tested separately, so either can
    // be forced alone.
    if (forcedAzDeg != -999.0) {
        for (double& az : azimuthDeg) az = forcedAzDeg + addAzDeg;
    }
    if (forcedElDeg != -999.0) {
        for (double& el : elevationDeg) {
            // Reference samples are recognised by this mark in the elevation, so forcing must not
            // overwrite it. The azimuth carries no such mark here and is replaced for every
            // sample.
            if (el != kRefElevationMark) el = forcedElDeg + addElDeg;
        }
    }
}

}  // namespace qvmerk
