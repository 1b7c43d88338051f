// The last label of a sample-number axis stays empty when the tick before it
// lies above 0.975 of the last sample number: these runs of samples put that
// tick within a few parts in a hundred million of the fraction, on either side.
#include <gtest/gtest.h>

#include <cstdint>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "condenser/plots/plot_axes.h"

namespace qvmerk {
namespace {

TEST(SampleAxisCrowding, LastLabelGoesJustAboveTheCrowdingFraction) {
    struct Case {
        int64_t rawLen;
        double ratio;  // the tick before the last over the last sample number
        bool lastLabelEmpty;
    };
    const Case cases[] = {
        {1025642, 0.97500002437500066, true},   // 1000000 / 1025641
        {30769232, 0.97499999268750004, false},  // 30000000 / 30769231
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rawLen);
        const Settings settings;
        CondenserState state;
        state.rawLen = c.rawLen;  // no sample times: every clock reads as unknown
        qv::Axes axes;
        rawSampleAxisTicks(settings, state, axes, "Raw");
        ASSERT_GE(axes.xTicks.size(), 2u);
        const int64_t last = c.rawLen - 1;
        EXPECT_EQ(axes.xTicks.back(), double(last));
        EXPECT_EQ(axes.xTicks[axes.xTicks.size() - 2] / double(last), c.ratio);
        EXPECT_EQ(axes.xTickLabels.back().empty(), c.lastLabelEmpty);
    }
}

}  // namespace
}  // namespace qvmerk
