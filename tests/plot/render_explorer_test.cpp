// The explorers' items in the renderer: builders and draw order, the two new
// colour bars, equal aspect, face, rectangles, styled texts, tick font,
// title placement, drawing hook and bad values.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "plot/fonts.h"
#include "plot/render.h"

namespace qv {
namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Default box on the 3320 x 2240 canvas.
constexpr double kLeft = 940.0, kRight = 2428.0, kTop = 572.8, kBottom = 1681.6;

bool isWhite(ColorRgb c) { return c.r == 1.0f && c.g == 1.0f && c.b == 1.0f; }
bool isDark(ColorRgb c) { return c.r < 0.3f && c.g < 0.3f && c.b < 0.3f; }
bool same(ColorRgb a, ColorRgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// A figure without ticks, limits fixed to 0..1.
Figure bareFigure() {
    Figure f;
    f.axes.xLimitsSet = f.axes.yLimitsSet = true;
    f.axes.xTicksHidden = f.axes.yTicksHidden = true;
    return f;
}

// Rows (top, bottom) holding ink in columns x0..x1; (-1, -1) when none.
std::pair<int, int> inkRows(const Canvas& c, int x0, int x1, int y0, int y1) {
    int top = -1, bottom = -1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (!isWhite(pixelAt(c, x, y))) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    return {top, bottom};
}

ContourSet flatSet(double value, bool lines) {
    ContourSet set;
    set.nx = set.ny = 2;
    set.x = {0, 1, 0, 1};
    set.y = {0, 0, 1, 1};
    set.z = {value, value, value, value};
    set.levels = {0, 1};
    set.asLines = lines;
    set.lineWidth = 2;
    return set;
}

TEST(PlotExplorerFigure, BuildersCopyAndEncodeTheDrawOrder) {
    Axes axes;
    ScatterSeries s = newScatterSeries({1, 2}, {3, 4}, {5, 6}, 10, 1);
    addScatterSeries(axes, s);
    addContourSet(axes, flatSet(0.5, true));  // a line set never enters the draw order
    addContourSet(axes, flatSet(0.5, false));
    addScatterSeries(axes, s);
    s.x[0] = 99;  // the caller's series changes; the copies do not
    s = ScatterSeries();
    EXPECT_EQ(axes.drawOrder, (Int32Array{-1, 1, -2}));
    ASSERT_EQ(axes.scatters.size(), 2u);
    EXPECT_EQ(axes.scatters[0].x, (DoubleArray{1, 2}));
    EXPECT_EQ(axes.scatters[1].x, (DoubleArray{1, 2}));
    axes.scatters[0].x[1] = -1;
    EXPECT_EQ(axes.scatters[1].x[1], 2);
    // Clearing the contour list keeps the scatter series and their entries.
    axes.contours.clear();
    EXPECT_TRUE(axes.contours.empty());
    EXPECT_EQ(axes.scatters.size(), 2u);
}

TEST(PlotExplorerFigure, SetTicksWidensLimitsKeepingTheirDirection) {
    struct Case {
        double lo, hi;
        DoubleArray positions;
        double wantLo, wantHi;
    };
    const Case cases[] = {
        {350, 10, {0, 360}, 360, 0},    // reversed stays reversed
        {10, 350, {0, 360}, 0, 360},
        {10, 350, {100, 200}, 10, 350},  // already inside
        {5, 5, {0, 360}, 360, 0},        // an empty range widens like a reversed one
        {10, 350, {}, 10, 350},          // no positions: limits stay
        {10, 350, {kNan, 400}, 10, 400}, // a NaN position does not spread
    };
    for (const Case& k : cases) {
        for (bool isX : {true, false}) {
            Axes axes;
            (isX ? axes.xMin : axes.yMin) = k.lo;
            (isX ? axes.xMax : axes.yMax) = k.hi;
            const StringList labels = {"a"};
            setTicks(axes, isX, k.positions, labels);
            EXPECT_EQ(isX ? axes.xMin : axes.yMin, k.wantLo) << k.lo << " " << isX;
            EXPECT_EQ(isX ? axes.xMax : axes.yMax, k.wantHi) << k.hi << " " << isX;
            EXPECT_EQ(isX ? axes.xTicksSet : axes.yTicksSet, 1);
            const DoubleArray& ticks = isX ? axes.xTicks : axes.yTicks;
            ASSERT_EQ(ticks.size(), k.positions.size());
            for (size_t i = 0; i < ticks.size(); ++i)
                EXPECT_TRUE(ticks[i] == k.positions[i] || (std::isnan(ticks[i]) && std::isnan(k.positions[i])));
            EXPECT_EQ(isX ? axes.xTickLabels : axes.yTickLabels, labels);
            EXPECT_EQ(isX ? axes.xLimitsSet : axes.yLimitsSet, 0);
            EXPECT_EQ(isX ? axes.yTicksSet : axes.xTicksSet, 0);  // the other axis untouched
        }
    }
}

TEST(PlotExplorerFigure, BothColourBarsShareTheBox) {
    Figure f = bareFigure();
    f.axes.hColorBar = true;
    f.axes.colorBar = true;
    Canvas c;
    drawFigure(c, f);
    // Horizontal bar: x 1460.8 .. 1907.2, rows 1515.28 .. 1537.6, left end dark.
    EXPECT_TRUE(same(pixelAt(c, 1470, 1525), colorMap((std::floor(10.5 / 446.0 * 256.0) + 0.5) / 256.0)));
    EXPECT_TRUE(isWhite(pixelAt(c, 1450, 1525)));
    // The box bottom moved up by 0.21 h to 1448.75; the vertical bar (left at
    // 2204.8) takes that reduced height.
    EXPECT_FALSE(isWhite(pixelAt(c, 2220, 1440)));
    EXPECT_TRUE(isWhite(pixelAt(c, 2220, 1460)));
    // The box narrowed to 0.85 - 0.05 of its width: right edge 2130.4.
    EXPECT_TRUE(isDark(pixelAt(c, 2130, 1000)));
    EXPECT_TRUE(isDark(pixelAt(c, 1500, 1448)));
    EXPECT_TRUE(isWhite(pixelAt(c, 1500, 1470)));
}

TEST(PlotExplorerFigure, HorizontalBarRangeAndTicks) {
    struct Case {
        double vMin, vMax, a, b;
    };
    const Case cases[] = {
        {0, 0, -0.1, 0.1}, {5, 5, 4.5, 5.5}, {-5, -5, -5.5, -4.5}, {3, 1, 2.7, 1.3}, {0, 10, 0, 10},
    };
    for (const Case& k : cases) {
        const HorizontalBarTicks t = horizontalColorBarTicks(k.vMin, k.vMax, 446.4);
        EXPECT_DOUBLE_EQ(t.a, k.a);
        EXPECT_DOUBLE_EQ(t.b, k.b);
        for (double v : t.values) {
            EXPECT_GE(v, std::min(k.a, k.b) - 1e-9);
            EXPECT_LE(v, std::max(k.a, k.b) + 1e-9);
        }
        if (k.b > k.a) {
            EXPECT_GE(t.values.size(), 2u);
        }
    }
    // 446.4 px = 107 pt: at most 5 intervals of 18 pt.
    EXPECT_EQ(horizontalColorBarTicks(0, 10, 446.4).values, (DoubleArray{0, 2, 4, 6, 8, 10}));
    // Bad ranges give no ticks and never fail.
    EXPECT_TRUE(horizontalColorBarTicks(kNan, 1, 446.4).values.empty());
    EXPECT_TRUE(horizontalColorBarTicks(0, kInf, 446.4).values.empty());
    EXPECT_FALSE(horizontalColorBarTicks(0, 1, kNan).values.empty());
}

TEST(PlotExplorerFigure, BandedBarTickChoice) {
    struct Case {
        DoubleArray bounds;
        DoubleArray want;
    };
    DoubleArray from11, from12;
    for (int i = -11; i <= 13; ++i) from11.push_back(i);  // 25 bounds, zero at index 11
    for (int i = -12; i <= 12; ++i) from12.push_back(i);  // 25 bounds, zero at index 12
    const Case cases[] = {
        {from11, {-9, -6, -3, 0, 3, 6, 9, 12}},       // step 3, offset 2 holds zero
        {from12, {-12, -9, -6, -3, 0, 3, 6, 9, 12}},  // offset 0 holds zero
        {{1, 2, 3}, {1, 2, 3}},                       // step 1
        {{-2.5, -1.5, 1.5, 2.5, 3, 4, 5, 6, 7, 8, 9, 10}, {-2.5, 1.5, 3, 5, 7, 9}},  // a tie: the earliest offset
        {{}, {}},
    };
    for (const Case& k : cases) EXPECT_EQ(bandedColorBarTicks(k.bounds), k.want);
}

TEST(PlotExplorerFigure, BandedBarGeometryAndSingleBound) {
    Figure f = bareFigure();
    f.axes.colorBar = true;
    f.axes.colorBarBounds = {0, 1, 2, 3};
    Canvas c;
    drawFigure(c, f);
    // Band 0..1 fills rows floor(1681.6 - 369.6 + 0.5) = 1312 to 1681 from column 2204.
    EXPECT_TRUE(same(pixelAt(c, 2210, 1500), colorMap(0.5 / 3.0)));
    EXPECT_TRUE(same(pixelAt(c, 2210, 1312), colorMap(0.5 / 3.0)));
    EXPECT_TRUE(same(pixelAt(c, 2210, 1311), colorMap(1.5 / 3.0)));
    EXPECT_TRUE(same(pixelAt(c, 2210, 700), colorMap(2.5 / 3.0)));
    EXPECT_TRUE(isDark(pixelAt(c, 2205, 1000)));  // frame on the bar's left edge
    EXPECT_TRUE(isDark(pixelAt(c, 2266, 1681)));  // tick at bound 0, right of the bar

    // One bound: no bar, but the box still narrows.
    Figure one = bareFigure();
    one.axes.colorBar = true;
    one.axes.colorBarBounds = {5};
    drawFigure(c, one);
    EXPECT_TRUE(isWhite(pixelAt(c, 2210, 1000)));
    EXPECT_TRUE(isDark(pixelAt(c, 2130, 1000)));

    // Equal or non-finite bounds: no bands, no ticks, no failure.
    for (const DoubleArray& bad : {DoubleArray{2, 2}, DoubleArray{0, kNan, 1}, DoubleArray{-kInf, 0}}) {
        Figure g = bareFigure();
        g.axes.colorBar = true;
        g.axes.colorBarBounds = bad;
        drawFigure(c, g);
        EXPECT_TRUE(isWhite(pixelAt(c, 2215, 1000)));
    }
}

TEST(PlotExplorerFigure, DrawOrderDecidesWhatLiesOnTop) {
    ScatterSeries dot = newScatterSeriesColor({0.5}, {0.5}, 0, 0, "k");
    dot.markerSize = 60;
    const int cx = int(std::floor((kLeft + kRight) / 2)), cy = int(std::floor((kTop + kBottom) / 2));
    for (bool scatterFirst : {true, false}) {
        Figure f = bareFigure();
        if (scatterFirst) addScatterSeries(f.axes, dot);
        addContourSet(f.axes, flatSet(0.5, false));
        if (!scatterFirst) addScatterSeries(f.axes, dot);
        Canvas c;
        drawFigure(c, f);
        EXPECT_TRUE(same(pixelAt(c, cx, cy), scatterFirst ? colorMap(0.5) : ColorRgb{0, 0, 0})) << scatterFirst;
    }
    // Entries that name nothing are passed over; a line set named in the order
    // is drawn once, after the ordered items.
    Figure f = bareFigure();
    addContourSet(f.axes, flatSet(0.5, true));
    f.axes.drawOrder = {0, 7, -9, INT32_MIN, INT32_MAX};
    Canvas c;
    drawFigure(c, f);
    EXPECT_TRUE(isWhite(pixelAt(c, cx, cy)));
}

TEST(PlotExplorerFigure, EqualAspectRecentresY) {
    struct Case {
        double y0, y1, want0, want1;
    };
    const Case cases[] = {{0, 10, -55, 65}, {10, 0, 65, -55}, {-5, -5, -65, 55}};
    for (const Case& k : cases) {
        Axes axes;
        axes.xLimitsSet = axes.yLimitsSet = true;
        axes.xMin = 0;
        axes.xMax = 360;
        axes.yMin = k.y0;
        axes.yMax = k.y1;
        axes.equalAspect = true;
        axes.xTicksHidden = axes.yTicksHidden = true;
        Canvas c;
        resizeCanvas(c, 500, 300);
        renderAxesInBox(c, axes, 100, 100, 400, 200);  // 3 times as wide as high
        EXPECT_NEAR(axes.yMin, k.want0, 1e-9);
        EXPECT_NEAR(axes.yMax, k.want1, 1e-9);
    }
}

TEST(PlotExplorerFigure, TextLabelsInAxesFractionsWithFontAndAlignment) {
    Figure f = bareFigure();
    f.axes.frame = false;
    TextLabel top;
    top.x = 0.5;
    top.y = 1.0;
    top.text = "Top";
    top.hAlign = TextAlignH::Center;
    top.vAlign = TextAlignV::Bottom;
    top.inAxes = true;
    top.color = {1, 0, 0};
    top.font = 4;
    f.axes.texts.push_back(top);
    Canvas c;
    drawFigure(c, f);
    // Centred on the top edge, above it.
    int minX = INT_MAX, maxX = -1, maxY = -1;
    for (int y = 400; y < 700; ++y)
        for (int x = 0; x < c.width; ++x)
            if (!isWhite(pixelAt(c, x, y))) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
                EXPECT_GE(pixelAt(c, x, y).r, 0.99f);  // red
            }
    EXPECT_NEAR((minX + maxX) / 2.0, (kLeft + kRight) / 2, 3.0);
    EXPECT_LE(maxY, int(kTop));
    EXPECT_GE(maxY, int(kTop) - 12);  // the bottom of the block (descent room) on the edge
    EXPECT_NEAR(maxX - minX, measureText("Top", 4).width, 4.0);
}

TEST(PlotExplorerFigure, TickFontMovesTheAxisLabel) {
    int lowest[2];
    for (int i = 0; i < 2; ++i) {
        Figure f;
        f.axes.xLimitsSet = f.axes.yLimitsSet = true;
        f.axes.xLabel = "x label";
        f.axes.tickFont = i == 0 ? 0 : 3;
        Canvas c;
        drawFigure(c, f);
        lowest[i] = inkRows(c, 1000, 2400, 1700, 2000).second;
    }
    // Font 0 labels are 49 px tall, font 3 labels 25 px.
    EXPECT_EQ(lowest[0] - lowest[1], 24);
}

TEST(PlotExplorerFigure, TitleClearsTheYOffsetTextWhereAsked) {
    int topmost[2];
    for (int i = 0; i < 2; ++i) {
        Figure f;
        f.axes.title = "Title";
        f.axes.lines.push_back(newLineSeriesXY({0, 1}, {1e6, 1e6 + 1}, "b", 1.5));
        Canvas c;
        drawFigure(c, f, i == 0 ? TitlePlacement::AboveBox : TitlePlacement::ClearOfYOffset);
        topmost[i] = inkRows(c, 1300, 2000, 300, int(kTop) - 2).first;
    }
    // The offset text is 49 px tall, 8 px above the box: the title rises by 8 + 49.
    EXPECT_EQ(topmost[0] - topmost[1], 57);
}

struct HookCall {
    int calls = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
};
void recordHook(Canvas& canvas, const Axes&, double left, double top, double right, double bottom, void* arg) {
    HookCall& h = *static_cast<HookCall*>(arg);
    ++h.calls;
    h.left = left, h.top = top, h.right = right, h.bottom = bottom;
    setPixel(canvas, 1000, 700, {0, 1, 0});
}

TEST(PlotExplorerFigure, FaceRectanglesBackgroundAndHook) {
    Figure f = bareFigure();
    f.axes.fillFace = true;
    f.axes.faceColor = {0, 0, 0};
    AxesRect r;
    r.x0 = -1;  // beyond the box: the fill is cut at its edge
    r.x1 = 0.5;
    r.y0 = 0.25;
    r.y1 = 0.75;
    r.fillColor = {1, 0, 0};
    r.edgeColor = {0, 0, 1};
    r.edgeWidth = 6;
    f.axes.rects.push_back(r);
    BackgroundPicture pic;
    pic.width = pic.height = 1;
    pic.rgb = {255, 255, 0};
    pic.xOrigin = 0.9;
    pic.yOrigin = 0.9;
    pic.xStep = pic.yStep = 0.1;
    f.axes.background = &pic;
    HookCall hook;
    f.axes.drawHook = recordHook;
    f.axes.drawHookArg = &hook;
    Canvas c;
    drawFigure(c, f);
    EXPECT_EQ(hook.calls, 1);
    EXPECT_DOUBLE_EQ(hook.left, kLeft);
    EXPECT_DOUBLE_EQ(hook.bottom, kBottom);
    EXPECT_TRUE(same(pixelAt(c, 1000, 700), {0, 1, 0}));  // the hook drew after the face
    EXPECT_TRUE(same(pixelAt(c, 1200, 1500), {0, 0, 0}));  // face
    EXPECT_TRUE(same(pixelAt(c, 1200, 1127), {1, 0, 0}));  // rectangle fill
    EXPECT_TRUE(same(pixelAt(c, 1684, 1127), {0, 0, 1}));  // its right edge at x = 0.5
    EXPECT_TRUE(isWhite(pixelAt(c, 930, 1127)));           // nothing left of the box
    const int bx = int(kLeft + 0.93 * (kRight - kLeft)), by = int(kBottom - 0.93 * (kBottom - kTop));
    EXPECT_TRUE(same(pixelAt(c, bx, by), {1, 1, 0}));       // background picture
}

TEST(PlotExplorerFigure, BadValuesDrawWithoutFailing) {
    Figure f;
    f.axes.hColorBar = true;
    f.axes.hColorBarMin = kNan;
    f.axes.hColorBarMax = kInf;
    f.axes.colorBar = true;
    f.axes.colorBarBounds = {kNan, kNan};
    f.axes.equalAspect = true;
    ScatterSeries s = newScatterSeries({kNan, kInf, 1e308, 0.5}, {0.5, 0.5, -1e308, kNan}, {1, 2, 3, 4}, 4, 3);
    s.c.pop_back();
    addScatterSeries(f.axes, s);
    ContourSet set = flatSet(kInf, false);
    set.x[1] = 1e300;
    set.y[2] = kNan;
    set.levels = {kNan, 1};
    addContourSet(f.axes, set);
    ContourSet lines = flatSet(0.5, true);
    lines.z = {kNan, 0, 1, kInf};
    lines.levels = {0.5, kNan, kInf};
    addContourSet(f.axes, lines);
    ContourSet shortSet = flatSet(0.5, false);
    shortSet.nx = 100000;
    shortSet.ny = 100000;
    addContourSet(f.axes, shortSet);
    AxesRect r;
    r.x0 = kNan;
    r.x1 = kInf;
    r.edgeWidth = 3;
    f.axes.rects.push_back(r);
    TextLabel t;
    t.x = kNan;
    t.text = "x";
    t.font = 77;
    f.axes.texts.push_back(t);
    TextLabel far;
    far.x = 1e300;
    far.text = "far";
    f.axes.texts.push_back(far);
    f.axes.tickFont = -3;
    Canvas c;
    drawFigure(c, f);
    SUCCEED();
}

}  // namespace
}  // namespace qv
