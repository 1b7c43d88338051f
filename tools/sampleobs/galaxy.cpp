// A simple model galaxy for the 21-cm line: flat rotation curve, hydrogen
// disk exponential in radius (with a central depression) and Gaussian in
// height, emission integrated along the line of sight into LSR-velocity bins.
#include <cmath>

#include "sampleobs.h"

namespace qvsampleobs {

namespace {

constexpr double kSunRadiusKpc = 8.5;          // R0, Sun to galactic centre
constexpr double kRotationKmS = 220.0;         // flat rotation speed
constexpr double kDensityAtSunCm3 = 0.5;       // midplane HI density at R0
constexpr double kScaleLengthKpc = 7.0;        // exponential radial fall-off
constexpr double kHoleRadiusKpc = 3.5;         // central depression
constexpr double kDiskEdgeKpc = 25.0;          // no gas beyond this radius
constexpr double kScaleHeightKpc = 0.15;       // Gaussian sigma in height
constexpr double kDispersionKmS = 7.0;         // thermal + turbulent sigma
constexpr double kSpinTemperatureK = 135.0;    // optical depth saturation
constexpr double kStepKpc = 0.05;              // integration step along the sight line
constexpr double kMaxPathKpc = 40.0;
constexpr double kMaxHeightSigmas = 6.0;       // stop once the sight line leaves the disk
constexpr double kCmPerKpc = 3.0856775814913673e21;
constexpr double kColumnPerKelvinKmS = 1.823e18;  // N_HI (cm^-2) per K km/s, optically thin
constexpr double kKernelSigmas = 4.0;
constexpr double kGridHalfWidthKmS = 400.0;
constexpr double kGridStepKmS = 0.5;

double densityCm3(double radiusKpc, double heightKpc) {
  if (radiusKpc > kDiskEdgeKpc) return 0.0;
  const double hole = 1.0 - std::exp(-(radiusKpc * radiusKpc) / (kHoleRadiusKpc * kHoleRadiusKpc));
  const double holeAtSun =
      1.0 - std::exp(-(kSunRadiusKpc * kSunRadiusKpc) / (kHoleRadiusKpc * kHoleRadiusKpc));
  const double radial = std::exp(-(radiusKpc - kSunRadiusKpc) / kScaleLengthKpc) * hole / holeAtSun;
  const double vertical = std::exp(-0.5 * (heightKpc * heightKpc) / (kScaleHeightKpc * kScaleHeightKpc));
  return kDensityAtSunCm3 * radial * vertical;
}

// Adds a column density at velocity v to the two nearest grid points.
void deposit(std::vector<double>& column, const VelocityGrid& grid, double vKmS, double amount) {
  const double position = (vKmS - grid.minKmS) / grid.stepKmS;
  if (!(position >= 0.0) || position >= static_cast<double>(grid.count - 1)) return;
  const auto index = static_cast<int64_t>(position);
  const double fraction = position - static_cast<double>(index);
  column[index] += amount * (1.0 - fraction);
  column[index + 1] += amount * fraction;
}

}  // namespace

VelocityGrid defaultVelocityGrid() {
  const auto count = static_cast<int64_t>(2.0 * kGridHalfWidthKmS / kGridStepKmS) + 1;
  return VelocityGrid{-kGridHalfWidthKmS, kGridStepKmS, count};
}

void hiBrightnessK(double gLonDeg, double gLatDeg, const VelocityGrid& grid,
                   std::vector<double>& brightnessK) {
  const double cosL = std::cos(gLonDeg * kDegToRad), sinL = std::sin(gLonDeg * kDegToRad);
  const double cosB = std::cos(gLatDeg * kDegToRad), sinB = std::sin(gLatDeg * kDegToRad);

  // Column density (cm^-2) per grid point, before broadening.
  std::vector<double> column(static_cast<size_t>(grid.count), 0.0);
  for (double s = 0.5 * kStepKpc; s < kMaxPathKpc; s += kStepKpc) {
    const double inPlane = s * cosB;
    const double height = s * sinB;
    if (std::fabs(height) > kMaxHeightSigmas * kScaleHeightKpc) break;
    const double radius =
        std::sqrt(kSunRadiusKpc * kSunRadiusKpc + inPlane * inPlane - 2.0 * kSunRadiusKpc * inPlane * cosL);
    const double density = densityCm3(radius, height);
    if (density <= 0.0) continue;
    // Flat rotation: v_LSR = V0 (R0 / R - 1) sin l cos b.
    const double velocity = kRotationKmS * (kSunRadiusKpc / radius - 1.0) * sinL * cosB;
    deposit(column, grid, velocity, density * kStepKpc * kCmPerKpc);
  }

  // Gaussian broadening (kernel per km/s), then optically thin brightness
  // saturated at the spin temperature.
  const auto reach = static_cast<int64_t>(kKernelSigmas * kDispersionKmS / grid.stepKmS);
  std::vector<double> kernel(static_cast<size_t>(2 * reach + 1));
  for (int64_t m = -reach; m <= reach; ++m) {
    const double dv = static_cast<double>(m) * grid.stepKmS;
    kernel[static_cast<size_t>(m + reach)] =
        std::exp(-0.5 * dv * dv / (kDispersionKmS * kDispersionKmS)) / (kDispersionKmS * std::sqrt(kTwoPi));
  }
  brightnessK.assign(static_cast<size_t>(grid.count), 0.0);
  for (int64_t j = 0; j < grid.count; ++j) {
    const double amount = column[static_cast<size_t>(j)];
    if (amount == 0.0) continue;
    const int64_t first = j - reach < 0 ? 0 : j - reach;
    const int64_t last = j + reach >= grid.count ? grid.count - 1 : j + reach;
    for (int64_t k = first; k <= last; ++k) {
      brightnessK[static_cast<size_t>(k)] += amount * kernel[static_cast<size_t>(k - j + reach)];
    }
  }
  for (double& value : brightnessK) {
    const double thinK = value / kColumnPerKelvinKmS;
    value = kSpinTemperatureK * (1.0 - std::exp(-thinK / kSpinTemperatureK));
  }
}

double profileAt(const std::vector<double>& profile, const VelocityGrid& grid, double vKmS) {
  const double position = (vKmS - grid.minKmS) / grid.stepKmS;
  if (!(position >= 0.0) || position > static_cast<double>(grid.count - 1)) return 0.0;
  auto index = static_cast<int64_t>(position);
  if (index >= grid.count - 1) index = grid.count - 2;
  const double fraction = position - static_cast<double>(index);
  return profile[static_cast<size_t>(index)] * (1.0 - fraction) +
         profile[static_cast<size_t>(index + 1)] * fraction;
}

double continuumK(double gLonDeg, double gLatDeg) {
  constexpr double kBackgroundK = 3.5;      // cosmic background and atmosphere
  constexpr double kRidgePeakK = 18.0;      // galactic ridge toward the centre
  constexpr double kRidgeWidthDeg = 2.5;    // latitude sigma
  constexpr double kRidgeLonWidthDeg = 35.0;
  double lon = std::fmod(gLonDeg, 360.0);
  if (lon > 180.0) lon -= 360.0;
  if (lon < -180.0) lon += 360.0;
  const double latFactor = std::exp(-0.5 * (gLatDeg * gLatDeg) / (kRidgeWidthDeg * kRidgeWidthDeg));
  const double lonFactor = 0.3 + 0.7 * std::exp(-0.5 * (lon * lon) / (kRidgeLonWidthDeg * kRidgeLonWidthDeg));
  return kBackgroundK + kRidgePeakK * latFactor * lonFactor;
}

}  // namespace qvsampleobs
