// The driver's own texts: the plot title and the closing text.
#include <gtest/gtest.h>

#include "plot/plot_context.h"
#include "plotter/driver.h"

namespace qvvesk {
namespace {

TEST(PlotterDriver, PlotTitleFromTheLastFileAndTheObservatory) {
    PlotterSettings settings;
    // Any value other than 1 would do to show that the setting ends up as a plain true in
    // plots.grid.
    settings.qvVeskDispGrid = 3;
    PlotterState state;
    // Mixes both kinds of separator, and the title must keep only what follows the last one.
    state.fileNameLast = "data/run\\Scan.qvb";
    state.observatory.name = "Test Hill";
    state.table.antLen = 5;
    qv::PlotContext plots;
    testing::internal::CaptureStdout();
    rawPlotPrep(settings, state, plots);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n   rawPlotPrep ===============\n");
    EXPECT_EQ(state.table.lastSample, 4);
    // rfind with position 0 tests for a prefix, so the text inside the parentheses stays open.
    EXPECT_EQ(state.plotTitle.rfind("  Scan.qvb           Test Hill          (", 0), 0u) << state.plotTitle;
    EXPECT_EQ(state.plotTitle.back(), ')');
    EXPECT_EQ(plots.titleText, state.plotTitle);
    EXPECT_TRUE(plots.grid);
}

TEST(PlotterDriver, ClosingTextCutsSecondsAndRoundsMinutes) {
    PlotterState state;
    state.table.antLen = 1234567;
    state.commandString = "qvVesk  a.qvb";
    // 59.96 is cut to 59 seconds, while 59.96 / 60 = 0.999 shows as 1.0 minutes.
    const String text = closingText(state, 59.96);
    EXPECT_EQ(text.rfind("\n antLen = 1,234,567\n\n", 0), 0u);
    // Both blanks inside the command must survive, and what follows Now = is not compared.
    EXPECT_NE(text.find("\n  qvVesk  a.qvb\n took 59 seconds = 1.0 minutes\n Now = "), String::npos) << text;
    EXPECT_NE(text.find("\n\n programRevision = qvVesk"), String::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
}

}  // namespace
}  // namespace qvvesk
