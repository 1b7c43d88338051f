// The galaxy model of the rotation, mass and arm plots: every gas parcel and
// the Sun circle the galactic centre at V0 (a flat rotation curve). Each value
// is its own rounded number, not derived from the others, and the plots' bits
// depend on that: the arm maps' kpc per km is not 1 / kKmPerKpc (their R0 in
// kpc differs in the fifth digit from R0 / kKmPerKpc), and their degree is
// pi / 180 cut to 11 digits, not qv::kDegToRad.
#pragma once

namespace qvbrin {

constexpr double kSunSpeedKmS = 220.0;               // V0, km/s
constexpr double kSunRadiusTimesSpeed = 5.41112e19;  // R0 x V0, km^2/s
constexpr double kKmPerKpc = 3.0857e16;              // rotation and mass plots
constexpr double kGravitationalConstant = 6.6743e-11;  // m^3 kg^-1 s^-2
constexpr double kSolarMassKg = 1.98e30;

constexpr double kArmDegree = 0.01745329251;         // radians per degree in the arm maps
constexpr double kArmSunRadiusKm = 2.4596e17;        // R0
constexpr double kArmSunRadiusSquared = 6.04963216e34;
constexpr double kArmSunMapRimKm = 7.3788e17;        // 3 R0: rim of 570 and its largest radius
constexpr double kArmCentreMapRadiusKm = 9.8384e17;  // 4 R0: largest radius kept by 580
constexpr double kKpcPerKm = 3.24078e-17;            // arm map 580
constexpr double kSunRadiusKpc = 7.971022488;        // R0 in kpc, arm map 580

}  // namespace qvbrin
