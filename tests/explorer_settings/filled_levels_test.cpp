// The levels of the explorers' filled maps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "explorer_common/velocity_image.h"

namespace {

// Expected levels first, first + step, ... (count of them).
struct LevelCase {
    // maxIntervals is passed on as the third argument; the levels expected back run from first up
    // to first + (count - 1) * step, as in -3.2 + 101 * 0.8 = 77.6 for the range -3 to 77.
    double smallest, largest;
    int32_t maxIntervals;
    double first, step;
    size_t count;
    const char* why;
};

TEST(FilledLevels, TenNiceStepsAndOneLevelAtOrBeyondEachEnd) {
    const LevelCase cases[] = {
        {0.0, 30.0, 21, 0.0, 1.5, 21, "a step of 1.5 fits 21 intervals where 2 would give 15"},
        {-3.0, 77.0, 101, -3.2, 0.8, 102, "a step of 0.8 fits 101 intervals where 1 would give 80"},
        {2.0, 8.0, 1, 0.0, 6.0, 3, "one level inside the range is enough"},
        {0.0, 0.0, 21, -1e-14, 1e-14, 3, "an all-zero map keeps the levels just around zero"},
    };
    for (const LevelCase& c : cases) {
        const qv::DoubleArray levels = qv::filledLevels(c.smallest, c.largest, c.maxIntervals);
        // The count is asserted before the loop, which would otherwise index past the end of a
        // shorter result.
        ASSERT_EQ(levels.size(), c.count) << c.why;
        // The tolerance scales with the step, so the case with a step of 1e-14 is checked as
        // strictly as the one with 6.0.
        for (size_t i = 0; i < c.count; ++i)
            EXPECT_NEAR(levels[i], c.first + double(i) * c.step, c.step * 1e-9) << c.why << ", level " << i;
    }
    // A range with a NaN or infinite end has to give an empty list.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(qv::filledLevels(nan, 1.0, 21).empty());
    EXPECT_TRUE(qv::filledLevels(0.0, std::numeric_limits<double>::infinity(), 21).empty());
}

}  // namespace
