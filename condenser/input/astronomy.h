// Sky coordinates of the condenser: conversions between the horizon of a radio
// telescope (azimuth, elevation) and the sky (J2000 right ascension and
// declination, galactic latitude and longitude), the velocity of the local
// standard of rest along the line of sight, the pointing of each raw sample,
// and the sky columns of the per-sample table.
//
// Model of the full routines: IAU 1976 precession, a four-term nutation, the
// equation of the equinoxes, apparent sidereal time, annual and diurnal
// aberration. No refraction, no polar motion. UTC serves as TT and as UT1
// (no leap-second or Delta-T terms).
//
// Every routine here is a pure function of its arguments (the console text
// builder appendSamplePointingText appends to the text it is given).
//
// Units: angles in radians unless a name ends in Deg (degrees) or H (hours);
// times as a Modified Julian Date (UTC) in days; velocities in km/s; heights
// in km inside ObservatoryPosition (metres only where a name says Metres).
#pragma once

#include <array>
#include <cstdint>

#include "runtime/containers.h"

namespace qvmerk {

// ---------------------------------------------------------------- constants

inline constexpr double kMjdJ2000 = 51544.5;                   // MJD of J2000.0
inline constexpr double kArcsecToRad = 4.84813681109536e-6;    // one arcsecond, radians
inline constexpr double kEarthRotation = 7.292115e-5;          // rad/s
inline constexpr double kEquatorialRadius = 6378.137;          // km
inline constexpr double kAuPerHalfDayToKmPerS = 3462.913673611111;  // AU in km / 43,200 s
inline constexpr double kRefElevationMark = 999.9;             // elevation of a REF sample, degrees

// J2000-to-galactic rotation, row-major: galactic = M x J2000.
inline constexpr double kJ2000ToGalactic[9] = {
    -0.0548755604162154, -0.873437090234885,  -0.4838350155487132,
     0.4941094278755837, -0.4448296299600112,  0.746982244497219,
    -0.8676661490190047, -0.1980763734312015,  0.4559837761750669,
};

// ---------------------------------------------------------------- records

// Three Cartesian components: a direction (unit vector) or a velocity (km/s).
using Vector3 = std::array<double, 3>;

// Position of the telescope: latitude (radians, north positive), longitude
// (radians, east positive), height above mean sea level (km).
struct ObservatoryPosition {
    double latitude = 0.0;
    double longitude = 0.0;
    double height = 0.0;
};

// Nine doubles, row-major, rotating a J2000 vector into the true equator and
// equinox of date.
struct PrecessionNutationMatrix {
    double m[9] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
};

// Result of precessionNutation.
struct PrecessionNutation {
    PrecessionNutationMatrix np;        // J2000 -> true of date
    double equationOfEquinoxes = 0.0;   // radians
    double trueObliquity = 0.0;         // radians
};

// Nutation in longitude and obliquity and the mean obliquity of date, radians.
struct NutationAngles {
    double dPsi = 0.0;
    double dEps = 0.0;
    double meanObliquity = 0.0;
};

// Azimuth (degrees, from north through east) and elevation (degrees).
struct HorizonPointing {
    double azimuthDeg = 0.0;
    double elevationDeg = 0.0;
};

// Result of azElToRaDecGal and of the per-sample sky columns, in this order.
struct SkyCoordinates {
    double raH = 0.0;      // right ascension, hours, 0 to 24
    double decDeg = 0.0;   // declination, degrees
    double gLatDeg = 0.0;  // galactic latitude, degrees
    double gLonDeg = 0.0;  // galactic longitude, degrees, -180 to 180
    double vlsr = 0.0;     // km/s, positive away from the observer; 0.0 unless asked for
};

// ---------------------------------------------------------------- vector helpers

// Matrix (row-major 3 x 3) times vector, and transposed matrix times vector.
Vector3 rotate(const double m[9], const Vector3& v);
Vector3 rotateTransposed(const double m[9], const Vector3& v);
double dot(const Vector3& a, const Vector3& b);
// v divided by its length.
Vector3 normalized(const Vector3& v);

// Unit vector from right ascension and declination (radians).
Vector3 unitVectorFromAngles(double ra, double dec);
// J2000 unit vector from right ascension (hours) and declination (degrees).
Vector3 j2000FromRaHDecDeg(double raH, double decDeg);
// J2000 unit vector of a galactic point: M transposed x (cos l cos b, sin l cos b, sin b).
Vector3 j2000FromGalactic(double gLatDeg, double gLonDeg);

// ---------------------------------------------------------------- time

// Julian centuries since J2000 of a (UTC) MJD.
double julianCenturies(double mjd);
// MJD of a sample time: whole MJD day + seconds of the day / 86400.
double sampleMjd(int64_t mjdDay, double secondsOfDay);

// ---------------------------------------------------------------- precession and nutation

// IAU 1976 precession J2000 -> mean of date: P = R3(-z) R2(theta) R3(-zeta).
PrecessionNutationMatrix precessionMatrix(double mjd);
// Four-term nutation and the mean obliquity (radians).
NutationAngles nutationAngles(double mjd);
// N = R1(-eps) R3(-dPsi) R1(eps0), mean of date -> true of date.
PrecessionNutationMatrix nutationMatrix(const NutationAngles& angles);
// NP = N P, the equation of the equinoxes dPsi cos(eps) and the true obliquity.
PrecessionNutation precessionNutation(double mjd);

// ---------------------------------------------------------------- sidereal time

// Greenwich mean sidereal time, hours 0 to 24.
double greenwichMeanSiderealHours(double mjd);
// Local apparent sidereal angle, radians: GMST + equation of the equinoxes +
// east longitude (not reduced to 0..2 pi).
double localApparentSiderealAngle(double mjd, double equationOfEquinoxes, double longitude);

// ---------------------------------------------------------------- Sun, Earth and aberration

// Geocentric position of the Sun in the J2000 equatorial frame, astronomical units.
Vector3 sunPosition(double mjd);
// Orbital velocity of the Earth, J2000 equatorial frame, km/s (central
// difference of the Sun's position over MJD -/+ 0.25).
Vector3 earthOrbitVector(double mjd);
// Speed of the observer from the Earth's rotation, km/s:
// cos(latitude) x (height + 6378.137) x 7.292115e-5.
double diurnalSpeed(const ObservatoryPosition& observatory);
// Velocity of the observer in the true equator of date, km/s: v of date of
// the Earth's orbit + diurnal speed along (-sin theta, cos theta, 0).
Vector3 observerVelocityOfDate(const Vector3& orbitOfDate, double diurnalSpeedKmS, double siderealAngle);
// Annual plus diurnal aberration: direction + velocity / c, normalised.
Vector3 addAberration(const Vector3& direction, const Vector3& observerVelocity);
// The inverse to first order: direction - velocity / c, normalised.
Vector3 removeAberration(const Vector3& direction, const Vector3& observerVelocity);

// ---------------------------------------------------------------- conversions

// J2000 unit vector u seen at MJD from the observatory -> azimuth (0 to 360)
// and elevation, degrees.
HorizonPointing raDecToAzEl(const ObservatoryPosition& observatory, const Vector3& u, double mjd);

// Azimuth and elevation (degrees) at MJD -> J2000 unit vector. When given,
// siderealAngle receives the local apparent sidereal angle (radians) and np
// the precession-nutation matrix of the time.
Vector3 azElToJ2000(const ObservatoryPosition& observatory, double azimuthDeg, double elevationDeg,
                    double mjd, double* siderealAngle = nullptr,
                    PrecessionNutationMatrix* np = nullptr);

// Azimuth and elevation (degrees) at MJD -> J2000 right ascension (hours) and
// declination, galactic latitude and longitude (degrees) and, with withVlsr,
// the velocity of the local standard of rest along the line of sight (km/s;
// solar motion 20 km/s toward 18h 03m 50.29s, +30 00' 16.8" J2000).
SkyCoordinates azElToRaDecGal(const ObservatoryPosition& observatory, double azimuthDeg,
                              double elevationDeg, double mjd, bool withVlsr);

// ---------------------------------------------------------------- per-sample table

// Observatory from degrees and metres above mean sea level.
ObservatoryPosition observatoryFromDegrees(double latitudeDeg, double longitudeDeg, double heightMetres);

// The compact spherical-trigonometry model (-qvMerkAstroMath 1): coordinates
// of the equinox of date without nutation or aberration, the observatory
// height unused, mean sidereal time from the sample time rounded to whole
// milliseconds. mjdDay/secondsOfDay are the sample's UTC time.
SkyCoordinates compactSkyCoordinates(double azimuthDeg, double elevationDeg, double latitudeDeg,
                                 double longitudeDeg, int64_t mjdDay, double secondsOfDay,
                                 bool withVlsr);

// Columns 1..5 of one table row by -qvMerkAstroMath: 1 the compact model,
// 2 azElToRaDecGal with the observatory from latitudeDeg, longitudeDeg and
// heightMetres, any other value all 0.0 (withVlsr then has no effect).
SkyCoordinates sampleSkyCoordinates(int64_t astroMath, bool withVlsr, double latitudeDeg,
                                    double longitudeDeg, double heightMetres, int64_t mjdDay,
                                    double secondsOfDay, double azimuthDeg, double elevationDeg);

// Fills columns 0..8 of one table row (row points at 20 doubles): MJD, RaH,
// DecDeg, GLatDeg, GLonDeg, VLSR, Count 1.0, AzimuthDeg, ElevationDeg.
// Columns 9..19 are left as they are.
void fillSkyColumns(double* row, int64_t astroMath, bool withVlsr, double latitudeDeg,
                    double longitudeDeg, double heightMetres, int64_t mjdDay,
                    double secondsOfDay, double azimuthDeg, double elevationDeg);

// ---------------------------------------------------------------- pointing of each sample

enum class PointingKind {
    None,        // not a pointing keyword
    Horizon,     // "azdeg" or "az": azimuth, elevation in degrees
    Equatorial,  // "rah": right ascension hours, declination degrees (J2000)
    Galactic,    // "glatdeg": galactic latitude, longitude degrees
};

// Kind of a pointing line by its keyword, any case.
PointingKind pointingKindOf(const qv::String& keyword);

// Pointing of one stored data line from the pointing line in force.
struct SamplePointing {
    PointingKind kind = PointingKind::None;
    HorizonPointing converted;  // sky kinds: raDecToAzEl's result, before the corrections
    HorizonPointing corrected;  // what goes to dataAzimuthDeg / dataElevationDeg
};

// Starting pointing of a file, used before the first pointing line of a run:
// (azDeg + addAzDeg, elDeg + addElDeg), not corrected further.
HorizonPointing startingPointing(double azDeg, double addAzDeg, double elDeg, double addElDeg);

// Offsets, fold over the zenith and one-step azimuth wrap (degrees):
// add the offsets; elevation above 90 becomes 180 - elevation with azimuth - 180;
// azimuth below 0 gets +360, then 360 or more gets -360.
HorizonPointing correctPointing(double azimuthDeg, double elevationDeg, double addAzDeg, double addElDeg);

// Pointing of a data line at MJD from the words of the pointing line in force
// (word 0 the keyword, word 1 the first value, word 3 the second; at least 4
// words: the reader rejects shorter lines). fileObservatory is the location
// line of the file being read. An unreadable value reads as 0.0 or its numeric
// prefix. A keyword that is no pointing keyword gives kind None and NaN values.
SamplePointing pointingFromLine(const qv::StringList& words, const ObservatoryPosition& fileObservatory,
                                double mjd, double addAzDeg, double addElDeg);

// Appends the console lines of one converted data line: for sky kinds the
// converted azimuth and elevation, then for every kind the corrected ones.
void appendSamplePointingText(qv::String& text, const SamplePointing& pointing);

// Forced pointing after all files: when forcedAzDeg is not -999.0 every azimuth
// becomes forcedAzDeg + addAzDeg; when forcedElDeg is not -999.0 every elevation
// that is not the REF mark 999.9 becomes forcedElDeg + addElDeg. Not folded or wrapped.
void applyForcedPointing(qv::DoubleArray& azimuthDeg, qv::DoubleArray& elevationDeg, double forcedAzDeg,
                         double addAzDeg, double forcedElDeg, double addElDeg);

}  // namespace qvmerk
