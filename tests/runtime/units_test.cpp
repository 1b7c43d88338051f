// The shared constants are the very doubles the programs' outputs were made
// with: a derivation that rounds differently would move pixels and numbers.
#include <gtest/gtest.h>

#include "runtime/units.h"

namespace {

TEST(Units, ConstantsAreTheDoublesTheOutputsWereMadeWith) {
    struct Case {
        const char* name;
        double value;
        double expected;
    };
    const Case cases[] = {
        {"pi", qv::kPi, 3.141592653589793},
        {"2 pi", qv::kTwoPi, 6.283185307179586},
        {"pi / 2", qv::kHalfPi, 1.5707963267948966},
        {"radians per degree", qv::kDegToRad, 0.017453292519943295},
        {"degrees per radian", qv::kRadToDeg, 57.29577951308232},
        {"light, m/s", qv::kLightMS, 299792458.0},
        {"light, km/s", qv::kLightKmS, 299792.458},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
}

}  // namespace
