// The flat rotation curve of the Galaxy that the galaxy and longitude
// explorers share: every gas parcel and the Sun circle the galactic centre at
// V0, and gas seen at a longitude with a radial velocity lies at a kinematic
// distance from the Sun. Each constant is its own rounded number, not derived
// from the others, and the arm plots' bits depend on that: the degree is
// pi / 180 cut to 11 digits (not qv::kDegToRad), and R0 in kpc differs from
// R0 x kKpcPerKm in its last digits.
#pragma once

namespace qv {

constexpr double kSunRadiusKm = 2.4596e17;              // R0, the Sun's distance from the galactic centre
constexpr double kCircularVelocityKmS = 220.0;          // V0, the same at every radius
constexpr double kSunRadiusTimesVelocity = 5.41112e19;  // R0 x V0, km^2/s
constexpr double kSunRadiusSquared = 6.04963216e34;     // R0^2, km^2
constexpr double kKpcPerKm = 3.24078e-17;
constexpr double kSunRadiusKpc = 7.971022488;           // R0 in kpc
constexpr double kArmRadiansPerDegree = 0.01745329251;  // pi / 180 cut to 11 digits
constexpr double kSunMapRimKm = 7.3788e17;              // 3 R0: the rim of the polar maps seen from the Sun

// Where gas at a galactic longitude moving at a radial velocity lies on the
// flat curve, with s and c the sine and cosine of the longitude:
// galactocentric radius R = R0 V0 s / (V0 s + v), q^2 = R^2 - R0^2 s^2, and
// the two distances from the Sun R0 c + q (far) and R0 c - q (near), in km.
// No bounds are applied: R may be negative or huge, q^2 negative (and then
// both distances NaN); each program keeps the points its map can show.
struct KinematicDistances {
    double radius;
    double q2;
    double farKm;   // R0 c + q
    double nearKm;  // R0 c - q
};

// How R0^2 s^2 is rounded. The longitude explorer squares the sine first;
// the galaxy explorer multiplies R0^2 by the sine twice. The two differ in
// the last bit at some longitudes and move a map's points by as much, so each
// program keeps its own order, and with it the bits of its pictures and CSV
// files.
enum class SineSquareOrder { SquareFirst, ScaleTwice };

// One sight line at longitude lonDeg (degrees, turned into radians with
// kArmRadiansPerDegree): what every velocity bin on it shares.
struct SightLine {
    double s;
    double c;
    double r0SinSquared;  // R0^2 s^2, km^2
};
SightLine sightLine(double lonDeg, SineSquareOrder order);

KinematicDistances kinematicDistances(const SightLine& line, double velocityKmS);

}  // namespace qv
