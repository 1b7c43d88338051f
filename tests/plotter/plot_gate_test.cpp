// The plot gate: every candidate counts down, only numbers in the range draw.
#include <gtest/gtest.h>

#include "plotter/plot_gate.h"
#include "plotter/settings.h"

namespace qvvesk {
namespace {

TEST(PlotGate, CountsEveryCandidateAndDrawsOnlyInsideTheRange) {
    int64_t countdown = kPlotCountdownStart;
    const PlotRange range{200, 200};
    const int64_t numbers[] = {0, 199, 200, 201, 9999};
    testing::internal::CaptureStdout();
    std::vector<bool> drawn;
    for (int64_t n : numbers) drawn.push_back(plotGate(countdown, range, "x.qvb", n, "qvVesk200f.png"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(drawn, (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(countdown, kPlotCountdownStart - 5);
    // The line shows the count before this candidate's step.
    EXPECT_EQ(out, "\n  x.qvb  92 plotting qvVesk200f.png ================================\n");
}

}  // namespace
}  // namespace qvvesk
