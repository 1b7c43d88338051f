/*
 * Splits the distance calculation in two: the terms that depend on longitude alone are computed
 * once per sight line, and each velocity on that line is then solved from them.
 */
#include "explorer_common/rotation_model.h"

#include <cmath>

namespace qv {

SightLine sightLine(double lonDeg, SineSquareOrder order) {
    const double angle = lonDeg * kArmRadiansPerDegree;
    const double s = std::sin(angle);
    const double r0SinSquared = order == SineSquareOrder::SquareFirst ? kSunRadiusSquared * (s * s)
                                                                     : kSunRadiusSquared * s * s;
    return SightLine{s, std::cos(angle), r0SinSquared};
}

KinematicDistances kinematicDistances(const SightLine& line, double velocityKmS) {
    KinematicDistances d;
    // At longitude 90 and velocity 0 this gives 5.41112e19 / 220 = 2.4596e17 km, which is R0
    // itself.
    d.radius = (line.s * kSunRadiusTimesVelocity) / (line.s * kCircularVelocityKmS + velocityKmS);
    d.q2 = d.radius * d.radius - line.r0SinSquared;
    const double q = std::sqrt(d.q2);
    d.farKm = kSunRadiusKm * line.c + q;
    d.nearKm = kSunRadiusKm * line.c - q;
    return d;
}

}  // namespace qv
