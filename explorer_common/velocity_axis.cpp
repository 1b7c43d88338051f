/*
 * Turns a frequency range into its largest Doppler velocity and spreads bins evenly from minus to
 * plus that value.
 */
#include "explorer_common/velocity_axis.h"

#include "runtime/units.h"

namespace qv {

double velocitySpanMax(double freqMin, double freqMax) {
    const double halfSpan = (freqMax - freqMin) * 0.5;
    const double centre = (freqMax + freqMin) * 0.5;
    return ((kLightMS / centre) * halfSpan) / 1000.0;
}

DoubleArray velocityAxisValues(double spanMax, int64_t n) {
    DoubleArray axis(size_t(n > 0 ? n : 0), 0.0);
    if (n < 1) return axis;
    const double step = 2.0 * spanMax / double(n - 1);
    for (int64_t i = 0; i < n; ++i) axis[size_t(i)] = double(i) * step - spanMax;
    // Stored outright because rounding in i * step could miss spanMax slightly. For spanMax 10 and
    // n 5 the axis is -10, -5, 0, 5, 10.
    if (n != 1) axis[size_t(n - 1)] = spanMax;
    return axis;
}

}  // namespace qv
