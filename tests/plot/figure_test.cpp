// Figure model: defaults, builders and automatic data limits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plot/figure.h"
#include "plot/plot_context.h"

namespace qv {
namespace {

// Both constants are only fed in as bad data or bad limits. NaN compares unequal even to itself,
// so no expected value below is NaN.
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(PlotFigure, NewFigureTakesDefaultsAndTheContextsTitleAndGrid) {
    PlotContext context;
    context.titleText = "  run.txt  station";
    context.grid = true;
    Figure f = newFigure(context, "a.png");
    context.titleText = "changed later";  // the title was copied
    EXPECT_EQ(f.fileName, "a.png");
    EXPECT_EQ(f.axes.title, "  run.txt  station");
    EXPECT_EQ(f.axes.grid, 1);
    EXPECT_EQ(f.width, 1920);
    EXPECT_EQ(f.height, 1440);
    EXPECT_EQ(f.left, 0.125);
    EXPECT_EQ(f.bottom, 0.11);
    EXPECT_EQ(f.right, 0.9);
    EXPECT_EQ(f.top, 0.88);
    const Axes& a = f.axes;
    EXPECT_EQ(a.xMax, 1.0);
    EXPECT_EQ(a.frame, 1);
    EXPECT_EQ(a.tickMarks, 1);
    EXPECT_EQ(a.colorBarPad, 0.05);
    EXPECT_EQ(a.colorBarMax, 1.0);
    EXPECT_TRUE(a.lines.empty());

    // A second figure from an untouched context shows that the title and grid above came from the
    // context and are not fixed defaults.
    const Figure g = newFigure(PlotContext(), "b.png");
    EXPECT_EQ(g.axes.title, "");
    EXPECT_EQ(g.axes.grid, 0);
}

// The XY builder scales the width it is given by 25/6: 0.5 becomes 2.0833 and 1.5 becomes 6.25,
// the width newLineSeries sets without being asked.
TEST(PlotFigure, SeriesBuilders) {
    const DoubleArray y{1, 2, 3};
    const LineSeries s = newLineSeries(y, "r");
    EXPECT_TRUE(s.x.empty());
    EXPECT_EQ(s.y, y);
    EXPECT_EQ(s.color.r, 1.0f);
    EXPECT_EQ(s.lineWidth, 6.25);
    EXPECT_EQ(s.markerKind, 0);
    EXPECT_EQ(s.markerSize, 25.0);
    EXPECT_EQ(s.showLine, 1);
    const LineSeries t = newLineSeriesXY(DoubleArray{4, 5, 6}, y, "b", 0.5);
    EXPECT_EQ(t.x, (DoubleArray{4, 5, 6}));
    EXPECT_DOUBLE_EQ(t.lineWidth, 2.0833333333333335);
    EXPECT_EQ(t.color.b, 1.0f);
    EXPECT_DOUBLE_EQ(newLineSeriesXY(y, y, "k", 1.5).lineWidth, 6.25);
}

TEST(PlotFigure, ItemsAreCopiedIn) {
    Axes a;
    DoubleArray grid{1, 2, 3, 4};
    addHeatImage(a, newHeatImage(2, 2, grid, 0, 1, 0, 1, 1, 4));
    grid[0] = 99;  // the caller's grid is its own
    EXPECT_EQ(a.images[0].values[0], 1.0);
    addLineSeries(a, newLineSeries(grid, "g"));
    addTextLabel(a, 0.5, 0.25, "note");
    // This width is stated already scaled; it equals what newLineSeriesXY makes of 0.5.
    addAxisLine(a, true, 2.0, colorByName("k"), 2.0833333333333335);
    a.xTicks = {1, 2};
    a.xTickLabels = {"1", "2"};
    a.title = "t";
    EXPECT_EQ(a.texts[0].text, "note");
    EXPECT_EQ(a.refLines[0].horizontal, 1);
}

struct LimitCase {
    const char* what;
    DoubleArray x, y;  // one series (x may be empty)
    double xMin, xMax, yMin, yMax;
};

// Each range grows by 5% of its span at both ends, so x 0..9 gives -0.45..9.45. Equal values are
// widened first: y = 3 becomes 2.85..3.15, then the margin of 0.015 gives 2.835..3.165. A point
// counts only if both coordinates are finite, so the 50 paired with a NaN x leaves y at 1..3, or
// 0.9..3.1 with margin. Values of y beyond the end of a non-empty x are dropped, as the 1000 is.
TEST(PlotFigure, DataLimitsOfSeries) {
    const LimitCase cases[] = {
        {"constant y = 3 over 0..9", {}, DoubleArray(10, 3.0), -0.45, 9.45, 2.835, 3.165},
        {"all zeros", {}, DoubleArray(4, 0.0), -0.15, 3.15, -0.0605, 0.0605},
        {"single point at x = 0", {0.0}, {2.0}, -0.055, 0.055, 1.89, 2.11},
        {"NaN points ignored", {0, 1, 2, 3}, {1, kNan, 3, 2}, -0.15, 3.15, 0.9, 3.1},
        {"NaN x ignored", {0, kNan, 2}, {1, 50, 3}, -0.1, 2.1, 0.9, 3.1},
        {"infinite points ignored", {0, kInf, 2, 3}, {1, 5, -kInf, 3}, -0.15, 3.15, 0.9, 3.1},
        {"x shorter than y", {0, 10}, {0, 10, 1000}, -0.5, 10.5, -0.5, 10.5},
        // 0.05 x 5e-324 is 0: the still-zero span widens to +-1.
        {"tiny equal y", {}, {5e-324, 5e-324}, -0.05, 1.05, -1.1, 1.1},
    };
    for (const LimitCase& k : cases) {
        Axes a;
        LineSeries s = newLineSeries(k.y, "k");
        // newLineSeries leaves x empty, so the row's x is put in afterwards; an empty one keeps
        // the index rule.
        s.x = k.x;
        addLineSeries(a, std::move(s));
        dataLimits(a);
        EXPECT_NEAR(a.xMin, k.xMin, 1e-12) << k.what;
        EXPECT_NEAR(a.xMax, k.xMax, 1e-12) << k.what;
        EXPECT_NEAR(a.yMin, k.yMin, 1e-12) << k.what;
        EXPECT_NEAR(a.yMax, k.yMax, 1e-12) << k.what;
    }
}

// With nothing finite to measure, each free axis falls back to 0..1 and still gets the 5% margin,
// hence -0.05..1.05.
TEST(PlotFigure, DataLimitsWithoutData) {
    Axes a;
    dataLimits(a);
    EXPECT_DOUBLE_EQ(a.xMin, -0.05);
    EXPECT_DOUBLE_EQ(a.xMax, 1.05);
    EXPECT_DOUBLE_EQ(a.yMin, -0.05);
    EXPECT_DOUBLE_EQ(a.yMax, 1.05);

    Axes onlyNan;  // a series with only NaN does not count as data
    addLineSeries(onlyNan, newLineSeries(DoubleArray{kNan, kNan}, "k"));
    dataLimits(onlyNan);
    EXPECT_DOUBLE_EQ(onlyNan.yMin, -0.05);
    EXPECT_DOUBLE_EQ(onlyNan.xMax, 1.05);

    Axes fixed;  // both fixed and nothing found: untouched
    fixed.xLimitsSet = fixed.yLimitsSet = true;
    fixed.xMin = 3, fixed.xMax = 4, fixed.yMin = -2, fixed.yMax = 7;
    dataLimits(fixed);
    EXPECT_EQ(fixed.xMin, 3.0);
    EXPECT_EQ(fixed.yMax, 7.0);
}

// One image turns the margin off for the series too: y ends at exactly 100, the top of the line,
// not beyond it. The image's x ends are given as 360 to 0 and come out in ascending order.
TEST(PlotFigure, DataLimitsOfImagesHaveNoMargin) {
    Axes a;
    addHeatImage(a, newHeatImage(2, 2, DoubleArray(4, 1.0), 360, 0, -90, 90, 0, 1));
    addLineSeries(a, newLineSeriesXY(DoubleArray{10, 20}, DoubleArray{0, 100}, "k", 1.5));
    dataLimits(a);
    EXPECT_EQ(a.xMin, 0.0);
    EXPECT_EQ(a.xMax, 360.0);
    EXPECT_EQ(a.yMin, -90.0);
    EXPECT_EQ(a.yMax, 100.0);
}

TEST(PlotFigure, FixedLimitsAreKeptWhereFiniteAndWidenedWhereEqual) {
    Axes a;
    addLineSeries(a, newLineSeries(DoubleArray{0, 12, 3}, "k"));
    a.xLimitsSet = true;
    a.xMin = 0;
    a.xMax = 1;  // data lie outside: kept
    a.yLimitsSet = true;
    // One bad end gives up the pair: the finite yMax of 5 is dropped too, and data 0..12 plus 0.6
    // at each end gives -0.6..12.6.
    a.yMin = kNan;  // not finite: the data decide
    a.yMax = 5;
    dataLimits(a);
    EXPECT_EQ(a.xMin, 0.0);
    EXPECT_EQ(a.xMax, 1.0);
    EXPECT_DOUBLE_EQ(a.yMin, -0.6);
    EXPECT_DOUBLE_EQ(a.yMax, 12.6);

    // The widening is 5% of the value, so 10 becomes 9.5..10.5; zero has no size to scale by and
    // gets 0.05 each way.
    Axes e;  // equal fixed limits widen by the axis rule, without the margin
    e.xLimitsSet = e.yLimitsSet = true;
    e.xMin = e.xMax = 0.0;
    e.yMin = e.yMax = 10.0;
    dataLimits(e);
    EXPECT_DOUBLE_EQ(e.xMin, -0.05);
    EXPECT_DOUBLE_EQ(e.xMax, 0.05);
    EXPECT_DOUBLE_EQ(e.yMin, 9.5);
    EXPECT_DOUBLE_EQ(e.yMax, 10.5);
}

// 5% of 5e-324 rounds to zero, which would leave an empty span. Widening by 1 gives about -1..1,
// and the margin of 0.1 makes it -1.1..1.1.
TEST(PlotFigure, EqualXWidensByOneWhenFivePercentIsNothing) {
    Axes a;
    addLineSeries(a, newLineSeriesXY(DoubleArray{5e-324}, DoubleArray{1}, "k", 1));
    dataLimits(a);
    EXPECT_DOUBLE_EQ(a.xMin, -1.1);
    EXPECT_DOUBLE_EQ(a.xMax, 1.1);
}

}  // namespace
}  // namespace qv
