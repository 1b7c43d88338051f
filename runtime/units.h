// Mathematical and physical constants shared by every program of the suite,
// each defined once. Every value is the double the programs have always
// computed with (tests/runtime/units_test.cpp pins them), so outputs keep
// their bits.
#pragma once

#include <numbers>

namespace qv {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2.0 * kPi;
inline constexpr double kHalfPi = kPi / 2.0;
inline constexpr double kDegToRad = kPi / 180.0;  // radians per degree
inline constexpr double kRadToDeg = 180.0 / kPi;  // degrees per radian

// The speed of light in vacuum, exact by the definition of the metre: in m/s
// and in km/s (the km/s value is exactly the double nearest 299792.458).
inline constexpr double kLightMS = 299792458.0;
inline constexpr double kLightKmS = kLightMS / 1000.0;

}  // namespace qv
