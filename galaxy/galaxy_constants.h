// The galaxy model of the rotation, mass and arm plots: the flat rotation
// curve shared with the longitude explorer (explorer_common/rotation_model.h)
// and the numbers only this program uses. Each value is its own rounded
// number, not derived from the others, and the plots' bits depend on that:
// kKmPerKpc is not 1 / qv::kKpcPerKm.
#pragma once

#include "explorer_common/rotation_model.h"

namespace qvbrin {

constexpr double kKmPerKpc = 3.0857e16;              // rotation and mass plots
constexpr double kGravitationalConstant = 6.6743e-11;  // m^3 kg^-1 s^-2
constexpr double kSolarMassKg = 1.98e30;

constexpr double kArmCentreMapRadiusKm = 9.8384e17;  // 4 R0: largest radius kept by 580

}  // namespace qvbrin
