// Scatter series, fractional rectangles and the background picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "plot/contour.h"

#include "plot/background.h"
#include "plot/scatter.h"
#include "plot/shapes.h"

namespace qv {
namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

bool isWhite(ColorRgb c) { return c.r == 1.0f && c.g == 1.0f && c.b == 1.0f; }
bool near(ColorRgb a, ColorRgb b, float tol = 1e-5f) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

Canvas whiteCanvas(int32_t w, int32_t h) {
    Canvas c;
    resizeCanvas(c, w, h);
    return c;
}

int inkedPixels(const Canvas& c) {
    int n = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (!isWhite(pixelAt(c, x, y))) ++n;
    return n;
}

TEST(PlotScatter, BuildersSizesAndColourLimits) {
    const DoubleArray x = {1, 2, 3}, y = {4, 5, 6};
    struct Case {
        DoubleArray c;
        double s;
        int32_t marker;
        double size, cMin, cMax;
    };
    const Case cases[] = {
        {{}, 100, 3, 10 * 300.0 / 72, kInf, -kInf},             // bar 10 pt high
        {{2, -1, 7}, 100, 1, 6.5 * 300.0 / 72, -1, 7},           // disc of (5 + 1.5) pt
        {{2, kNan, 7}, 4, 2, 2.5 * 300.0 / 72, kNan, kNan},      // one NaN: both limits NaN
        {{kNan, 1, 2}, 0, 1, 1.5 * 300.0 / 72, kNan, kNan},
    };
    for (const Case& k : cases) {
        const ScatterSeries s = newScatterSeries(x, y, k.c, k.s, k.marker);
        EXPECT_EQ(s.x, x);
        EXPECT_EQ(s.y, y);
        EXPECT_EQ(s.c.size(), k.c.size());
        EXPECT_EQ(s.markerKind, k.marker);
        EXPECT_NEAR(s.markerSize, k.size, 1e-12);
        EXPECT_EQ(s.barWidth, 6.25);
        EXPECT_TRUE(std::isnan(k.cMin) ? std::isnan(s.cMin) : s.cMin == k.cMin);
        EXPECT_TRUE(std::isnan(k.cMax) ? std::isnan(s.cMax) : s.cMax == k.cMax);
        EXPECT_TRUE(near(s.color, {0, 0, 0}));
    }
    const ScatterSeries red = newScatterSeriesColor(x, y, 100, 1.5, "red");
    EXPECT_TRUE(red.c.empty());
    EXPECT_EQ(red.cMin, 0.0);
    EXPECT_EQ(red.cMax, 1.0);
    EXPECT_EQ(red.markerKind, 1);
    EXPECT_NEAR(red.markerSize, 6.5 * 300.0 / 72, 1e-12);
    EXPECT_TRUE(near(red.color, {1, 0, 0}));
    EXPECT_NEAR(newScatterSeriesColor(x, y, 4, 0, "k").markerSize, 300.0 / 72, 1e-12);
}

// Box 100..200 x 100..200 on a 300 x 300 canvas, data 0..1 on both axes.
const AxesMapping kMap{100, 100, 200, 200, 0, 1, 0, 1};

TEST(PlotScatter, PointsNearTheBoxAreDrawnButClippedFarOnesCulled) {
    // A disc 100 px across whose centre lies 40 or 50 px left of the box would
    // reach into it; the near one is drawn (only its part inside shows), the
    // far one is not drawn at all.
    struct Case {
        double px;  // canvas column of the point
        bool inkInside;
    };
    const Case cases[] = {{60.0, true}, {50.0, false}, {250.0, false}, {239.5, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.px);
        Canvas c = whiteCanvas(300, 300);
        ScatterSeries s = newScatterSeriesColor({(k.px - 100) / 100}, {0.5}, 0, 0, "k");
        s.markerSize = 100;
        drawScatterSeries(c, s, kMap, pixelClipOf(kMap));
        EXPECT_EQ(inkedPixels(c) > 0, k.inkInside);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                if (x < 100 || x > 200 || y < 100 || y > 200) {
                    ASSERT_TRUE(isWhite(pixelAt(c, x, y)));
                }
    }
}

TEST(PlotScatter, BadPointsAreSkippedAndValueColoursBlendPerPoint) {
    Canvas c = whiteCanvas(300, 300);
    // x longer than y and c: the extra points are skipped; NaN x and infinite
    // y are not drawn; a NaN value gives a white marker.
    ScatterSeries s;
    s.x = {0.2, 0.5, kNan, 0.8, 0.9, 0.95};
    s.y = {0.2, 0.5, 0.5, kInf, 0.9};
    s.c = {0.0, kNan, 1.0, 1.0};
    s.cMin = 0;
    s.cMax = 1;
    s.markerSize = 10;
    drawScatterSeries(c, s, kMap, pixelClipOf(kMap));
    EXPECT_TRUE(near(pixelAt(c, 120, 180), colorMap(0.0), 1e-3f));  // (0.2, 0.2) in the colour of 0
    EXPECT_TRUE(isWhite(pixelAt(c, 150, 150)));                     // NaN value: white
    EXPECT_TRUE(isWhite(pixelAt(c, 190, 110)));                     // beyond the length of c
    EXPECT_EQ(c.covMaxX, -1);                                       // coverage left clean

    // A series whose limits are NaN colours every point white.
    Canvas w = whiteCanvas(300, 300);
    const ScatterSeries nanLimits = newScatterSeries({0.3, 0.6}, {0.3, 0.6}, {1.0, kNan}, 100, 1);
    drawScatterSeries(w, nanLimits, kMap, pixelClipOf(kMap));
    EXPECT_EQ(inkedPixels(w), 0);

    // Overlapping value-coloured markers: the later one lies on top.
    Canvas o = whiteCanvas(300, 300);
    ScatterSeries two = newScatterSeries({0.5, 0.52}, {0.5, 0.5}, {0.0, 1.0}, 100, 1);
    drawScatterSeries(o, two, kMap, pixelClipOf(kMap));
    EXPECT_TRUE(near(pixelAt(o, 151, 150), colorMap(1.0), 1e-3f));
}

TEST(PlotScatter, OneColourSeriesBlendsOnceAndBarsHaveFractionalEdges) {
    Canvas c = whiteCanvas(300, 300);
    // Two half-transparent grey discs overlapping: one blend, so the overlap is
    // no darker than either disc.
    ScatterSeries s = newScatterSeriesColor({0.5, 0.53}, {0.5, 0.5}, 0, 0, "grey");
    s.markerSize = 20;
    drawScatterSeries(c, s, kMap, pixelClipOf(kMap));
    EXPECT_TRUE(near(pixelAt(c, 151, 150), pixelAt(c, 145, 150)));

    // A bar 6.25 px wide centred on column 150.0 (x = 0.5) covers columns
    // 146.875 .. 153.125: the edge columns by an eighth.
    Canvas b = whiteCanvas(300, 300);
    ScatterSeries bar = newScatterSeries({0.5}, {0.5}, {}, 100, 3);
    bar.color = {0, 0, 0};
    drawScatterSeries(b, bar, kMap, pixelClipOf(kMap));
    EXPECT_NEAR(pixelAt(b, 146, 150).r, 0.875f, 1e-6f);
    EXPECT_NEAR(pixelAt(b, 147, 150).r, 0.0f, 1e-6f);
    EXPECT_NEAR(pixelAt(b, 153, 150).r, 0.875f, 1e-6f);
    EXPECT_TRUE(isWhite(pixelAt(b, 154, 150)));
    // 41.67 px high: rows 129.17 .. 170.83.
    EXPECT_TRUE(isWhite(pixelAt(b, 150, 128)));
    EXPECT_NEAR(pixelAt(b, 150, 129).r, 1.0f - 0.8333f, 1e-3f);
}

TEST(PlotShapes, FillRectCoversFractionsInEitherCornerOrder) {
    const ColorRgb black{0, 0, 0};
    for (int order = 0; order < 2; ++order) {
        Canvas c = whiteCanvas(5, 5);
        if (order == 0)
            fillRect(c, 0.5, 0.5, 2.0, 1.5, black);
        else
            fillRect(c, 2.0, 1.5, 0.5, 0.5, black);
        EXPECT_NEAR(pixelAt(c, 0, 0).r, 0.75f, 1e-6f);  // a quarter covered
        EXPECT_NEAR(pixelAt(c, 1, 0).r, 0.5f, 1e-6f);   // half
        EXPECT_NEAR(pixelAt(c, 0, 1).r, 0.75f, 1e-6f);
        EXPECT_TRUE(isWhite(pixelAt(c, 2, 0)));
        EXPECT_TRUE(isWhite(pixelAt(c, 0, 2)));
        EXPECT_EQ(c.inkMinX, 0);
        EXPECT_EQ(c.inkMaxX, 1);
        EXPECT_EQ(c.inkMaxY, 1);
    }
    // Off the canvas, huge or not finite: only the pixels on the canvas, or nothing.
    Canvas c = whiteCanvas(5, 5);
    fillRect(c, -1e300, -1e300, 1e300, 1.0, black);
    EXPECT_EQ(inkedPixels(c), 5);
    fillRect(c, kNan, 0, 3, 3, black);
    fillRect(c, 0, 0, kInf, 3, black);
    EXPECT_EQ(inkedPixels(c), 5);
}

TEST(PlotShapes, FillRectMatchesThePixelByPixelBlend) {
    // fillRect blends each row's inner part with one fraction and grows the
    // ink once a row; the plain form below visits every pixel of the span,
    // blends it by its own covered fraction and grows the ink pixel by pixel.
    // Both on a canvas of uneven greys, so that every blend shows.
    auto plainFill = [](Canvas& canvas, double xa, double ya, double xb, double yb, ColorRgb color) {
        if (!std::isfinite(xa) || !std::isfinite(ya) || !std::isfinite(xb) || !std::isfinite(yb)) return;
        const double left = clampPixel(std::min(xa, xb)), right = clampPixel(std::max(xa, xb));
        const double top = clampPixel(std::min(ya, yb)), bottom = clampPixel(std::max(ya, yb));
        const int64_t rowEnd = std::min<int64_t>(pixelCeil(bottom), canvas.height);
        const int64_t colEnd = std::min<int64_t>(pixelCeil(right), canvas.width);
        for (int64_t row = std::max<int64_t>(pixelFloor(top), 0); row < rowEnd; ++row) {
            const float dy = float(std::min(double(row + 1), bottom) - std::max(double(row), top));
            for (int64_t col = std::max<int64_t>(pixelFloor(left), 0); col < colEnd; ++col) {
                const float dx = float(std::min(double(col + 1), right) - std::max(double(col), left));
                const float k = std::min(dx * dy, 1.0f);
                if (!(k > 0.0f)) continue;
                float* p = canvas.rgb.data() + (size_t(row) * size_t(canvas.width) + size_t(col)) * 3;
                p[0] = p[0] + (color.r - p[0]) * k;
                p[1] = p[1] + (color.g - p[1]) * k;
                p[2] = p[2] + (color.b - p[2]) * k;
                growInk(canvas, int32_t(col), int32_t(row));
            }
        }
    };
    auto greyCanvas = [] {
        Canvas c = whiteCanvas(70, 50);
        for (size_t i = 0; i < c.rgb.size(); ++i) c.rgb[i] = float((i * 37) % 101) / 100.0f;
        return c;
    };
    struct Case {
        const char* what;
        double xa, ya, xb, yb;
    };
    const Case cases[] = {
        {"fractional edges", 3.3, 2.7, 61.6, 40.2},
        {"corners swapped", 61.6, 40.2, 3.3, 2.7},
        {"whole pixels", 4.0, 5.0, 40.0, 30.0},
        {"inside one pixel", 10.2, 10.3, 10.7, 10.9},
        {"one column", 10.2, 3.5, 10.9, 30.5},
        {"two columns", 10.5, 3.5, 11.5, 30.5},
        {"three columns", 10.5, 3.5, 12.25, 30.5},
        {"one row", 2.5, 20.25, 50.5, 20.75},
        {"zero width", 15.5, 3.0, 15.5, 30.0},
        {"zero height", 3.0, 15.5, 30.0, 15.5},
        {"over the edges", -5.5, -3.25, 80.5, 60.75},
        {"beyond the canvas", 80.0, 3.0, 90.0, 30.0},
        {"tiny fractions", 5.0 - 1e-30, 5.0 - 1e-30, 20.0 + 1e-30, 20.0 + 1e-30},
        {"huge", -1e300, 4.5, 1e300, 9.5},
    };
    const ColorRgb colors[] = {{0.0f, 0.0f, 0.0f}, {0.2f, 0.6f, 0.9f}};
    for (const ColorRgb& color : colors)
        for (const Case& k : cases) {
            SCOPED_TRACE(k.what);
            Canvas got = greyCanvas(), want = greyCanvas();
            fillRect(got, k.xa, k.ya, k.xb, k.yb, color);
            plainFill(want, k.xa, k.ya, k.xb, k.yb, color);
            EXPECT_EQ(std::memcmp(got.rgb.data(), want.rgb.data(), got.rgb.size() * sizeof(float)), 0);
            EXPECT_EQ(got.inkMinX, want.inkMinX);
            EXPECT_EQ(got.inkMinY, want.inkMinY);
            EXPECT_EQ(got.inkMaxX, want.inkMaxX);
            EXPECT_EQ(got.inkMaxY, want.inkMaxY);
            EXPECT_TRUE(got.inkTiles == want.inkTiles);
        }
}

// Every layer and box two canvases hold, bit for bit.
::testing::AssertionResult sameCanvasState(const Canvas& got, const Canvas& want) {
    if (std::memcmp(got.rgb.data(), want.rgb.data(), got.rgb.size() * sizeof(float)) != 0)
        return ::testing::AssertionFailure() << "pixels differ";
    if (!(got.coverage == want.coverage)) return ::testing::AssertionFailure() << "coverage differs";
    if (got.covMinX != want.covMinX || got.covMinY != want.covMinY || got.covMaxX != want.covMaxX ||
        got.covMaxY != want.covMaxY)
        return ::testing::AssertionFailure() << "coverage box differs";
    if (got.inkMinX != want.inkMinX || got.inkMinY != want.inkMinY || got.inkMaxX != want.inkMaxX ||
        got.inkMaxY != want.inkMaxY)
        return ::testing::AssertionFailure() << "ink box differs";
    if (!(got.inkTiles == want.inkTiles)) return ::testing::AssertionFailure() << "ink tiles differ";
    return ::testing::AssertionSuccess();
}

// A canvas of uneven colours within [0, 1] (so that every blend shows), tiles
// of 32 px over several columns and rows.
Canvas mottledCanvas() {
    Canvas c = whiteCanvas(100, 70);
    for (size_t i = 0; i < c.rgb.size(); ++i) c.rgb[i] = float((i * 37) % 101) / 100.0f;
    return c;
}

TEST(PlotShapes, BlendRectAloneMatchesCoverThenBlend) {
    // blendRectAlone paints a bar straight into the picture; the plain form
    // is coverRect into the empty coverage layer and blendCoverage within the
    // clip. Pixels, coverage, coverage box, ink box and tiles must agree.
    struct Case {
        const char* what;
        double xa, ya, xb, yb;
    };
    const Case cases[] = {
        {"fractional edges", 3.3, 2.7, 61.6, 40.2},
        {"corners swapped", 61.6, 40.2, 3.3, 2.7},
        {"whole pixels", 4.0, 5.0, 40.0, 30.0},
        {"a bar across a tile edge", 28.875, 30.1, 35.125, 34.27},
        {"inside one pixel", 10.2, 10.3, 10.7, 10.9},
        {"one column", 10.2, 3.5, 10.9, 30.5},
        {"two columns", 10.5, 3.5, 11.5, 30.5},
        {"three columns", 10.5, 3.5, 12.25, 30.5},
        {"one row", 2.5, 20.25, 50.5, 20.75},
        {"zero width", 15.5, 3.0, 15.5, 30.0},
        {"zero width on a pixel edge", 15.0, 3.0, 15.0, 30.0},
        {"zero height", 3.0, 15.5, 30.0, 15.5},
        {"edge fractions that underflow", 5.0 - 4.440892098500626e-16, 0.0, 20.5, 1e-30},
        {"over the edges", -5.5, -3.25, 110.5, 80.75},
        {"beyond the canvas", 110.0, 3.0, 120.0, 30.0},
        {"above the canvas", 3.0, -30.0, 30.0, -0.5},
        {"huge", -1e300, 4.5, 1e300, 9.5},
        {"NaN corner", 3.0, kNan, 30.0, 9.5},
        {"infinite corner", 3.0, 4.0, kInf, 9.5},
    };
    struct Clip {
        const char* what;
        int32_t minX, minY, maxX, maxY;
    };
    const Clip clips[] = {
        {"no clip", kNoClipMin, kNoClipMin, kNoClipMax, kNoClipMax},
        {"clip cutting through", 11, 6, 45, 21},
        {"clip of one pixel", 12, 12, 12, 12},
        {"clip elsewhere", 80, 50, 90, 60},
        {"empty clip", 40, 40, 39, 39},
    };
    const ColorRgb colors[] = {{0.0f, 0.0f, 0.0f}, {0.2f, 0.6f, 0.9f}, {1.0f, 1.0f, 1.0f}};
    for (const ColorRgb& color : colors)
        for (const Clip& clip : clips)
            for (const Case& k : cases) {
                SCOPED_TRACE(std::string(k.what) + ", " + clip.what);
                Canvas got = mottledCanvas(), want = mottledCanvas();
                blendRectAlone(got, k.xa, k.ya, k.xb, k.yb, color, clip.minX, clip.minY, clip.maxX, clip.maxY);
                coverRect(want, k.xa, k.ya, k.xb, k.yb);
                blendCoverage(want, color, clip.minX, clip.minY, clip.maxX, clip.maxY);
                EXPECT_TRUE(sameCanvasState(got, want));
            }
    // Many bars one after the other, as a value-coloured series paints them.
    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<double> place(-8.0, 108.0), size(0.0, 9.0), unit(0.0, 1.0);
    Canvas got = mottledCanvas(), want = mottledCanvas();
    for (int i = 0; i < 3000; ++i) {
        const double x = place(random), y = place(random) * 0.7, w = size(random), h = size(random);
        const ColorRgb color{float(unit(random)), float(unit(random)), float(unit(random))};
        blendRectAlone(got, x, y, x + w, y + h, color, 5, 4, 93, 61);
        coverRect(want, x, y, x + w, y + h);
        blendCoverage(want, color, 5, 4, 93, 61);
    }
    EXPECT_TRUE(sameCanvasState(got, want));
}

TEST(PlotScatter, ValueColouredBarsMatchCoverAndBlendOneByOne) {
    // The bars of a value-coloured series, painted straight away, against
    // each bar covered and blended in turn; once more with coverage left
    // over from an earlier shape, which the series' first bar blends with it.
    ScatterSeries bars;
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> place(-0.2, 1.2);
    for (int i = 0; i < 400; ++i) {
        bars.x.push_back(place(random));
        bars.y.push_back(place(random));
        bars.c.push_back(place(random));
    }
    bars.c[17] = kNan;  // white
    bars.cMin = -0.2;
    bars.cMax = 1.2;
    bars.markerKind = 3;
    bars.markerSize = 4.166666666666667;
    const AxesMapping map{20, 10, 80, 60, 0, 1, 0, 1};
    const PixelClip clip = pixelClipOf(map);
    for (bool leftOver : {false, true}) {
        SCOPED_TRACE(leftOver ? "coverage left over" : "no coverage before");
        Canvas got = mottledCanvas(), want = mottledCanvas();
        if (leftOver)
            for (Canvas* c : {&got, &want}) drawDisc(*c, 50.3, 30.8, 6.5);
        drawScatterSeries(got, bars, map, clip);
        for (size_t i = 0; i < bars.x.size(); ++i) {
            const double px = map.px(bars.x[i]), py = map.py(bars.y[i]);
            const double halfW = bars.barWidth / 2.0, halfH = bars.markerSize / 2.0;
            coverRect(want, px - halfW, py - halfH, px + halfW, py + halfH);
            blendClipped(want, colorMap((bars.c[i] - bars.cMin) / (bars.cMax - bars.cMin)), clip);
        }
        EXPECT_TRUE(sameCanvasState(got, want));
    }
}

TEST(PlotBackground, BilinearSamplingAndItsEdges) {
    // Two picture pixels, black at data x 0 and white at x 1, one row at y 0.
    BackgroundPicture pic;
    pic.width = 2;
    pic.height = 1;
    pic.rgb = {0, 0, 0, 255, 255, 255};
    pic.xOrigin = 0;
    pic.xStep = 1;
    pic.yOrigin = 0;
    pic.yStep = 1;
    // Box columns 0..40 over data x -1..3, rows 0..10 over y -0.5..0.5.
    const AxesMapping map{0, 0, 40, 10, -1, 3, -0.5, 0.5};
    Canvas c = whiteCanvas(40, 10);
    c.rgb.assign(c.rgb.size(), 0.25f);  // so untouched pixels show
    drawBackground(c, pic, map);
    struct Case {
        int col;
        float value;  // expected grey, or 0.25 when untouched
    };
    // Column centre x = -1 + (col + 0.5) / 10.
    const Case cases[] = {
        {4, 0.25f},                 // x -0.55: beyond half a pixel
        {5, 0.0f},                  // x -0.45: the first pixel's colour
        {14, 0.45f},                // x 0.45: 45 % of the way to white
        {15, 0.55f},
        {24, 1.0f},                 // x 1.45: the last pixel's colour
        {25, 0.25f},                // x 1.55: beyond
    };
    for (const Case& k : cases) EXPECT_NEAR(pixelAt(c, k.col, 5).r, k.value, 1e-6f) << k.col;

    // A zero or non-finite step, or too few bytes, draws nothing.
    BackgroundPicture bad = pic;
    bad.xStep = 0;
    BackgroundPicture nanStep = pic;
    nanStep.yStep = kNan;
    BackgroundPicture shortBytes = pic;
    shortBytes.rgb.pop_back();
    for (const BackgroundPicture* p : {&bad, &nanStep, &shortBytes}) {
        Canvas d = whiteCanvas(40, 10);
        drawBackground(d, *p, map);
        EXPECT_EQ(inkedPixels(d), 0);
    }
}

// The background drawn with each column's place found once gives the
// picture, ink box and tile marks of the rule applied pixel by pixel:
// random pictures, steps of either sign, boxes partly off the canvas and
// pictures covering part of the box.
TEST(PlotBackground, MatchesThePixelByPixelRule) {
    std::mt19937_64 rng(5);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    for (int round = 0; round < 60; ++round) {
        BackgroundPicture pic;
        pic.width = 1 + int32_t(rng() % 12);
        pic.height = 1 + int32_t(rng() % 9);
        pic.rgb.resize(size_t(pic.width) * size_t(pic.height) * 3);
        for (uint8_t& b : pic.rgb) b = uint8_t(rng() % 256);
        pic.xOrigin = uniform(-2.0, 2.0);
        pic.yOrigin = uniform(-2.0, 2.0);
        pic.xStep = uniform(0.05, 0.6) * (round % 3 == 2 ? -1.0 : 1.0);
        pic.yStep = uniform(0.05, 0.6) * (round % 4 == 3 ? -1.0 : 1.0);
        const double left = uniform(-20.0, 40.0), top = uniform(-20.0, 30.0);
        const AxesMapping map{left, top, left + uniform(5.0, 90.0), top + uniform(5.0, 60.0),
                              uniform(-3.0, 0.0), uniform(0.5, 4.0), uniform(-3.0, 0.0), uniform(0.5, 4.0)};
        Canvas drawn = whiteCanvas(70 + int32_t(rng() % 40), 50 + int32_t(rng() % 30));
        Canvas expected = drawn;
        drawBackground(drawn, pic, map);

        const int64_t w = pic.width, h = pic.height;
        const int64_t r0 = std::max<int64_t>(pixelTrunc(map.top), 0);
        const int64_t r1 = std::min<int64_t>(pixelCeil(map.bottom) - 1, expected.height - 1);
        const int64_t c0 = std::max<int64_t>(pixelTrunc(map.left), 0);
        const int64_t c1 = std::min<int64_t>(pixelCeil(map.right) - 1, expected.width - 1);
        for (int64_t r = r0; r <= r1; ++r) {
            const double dataY =
                map.yMin + (map.yMax - map.yMin) * (map.bottom - (double(r) + 0.5)) / map.height();
            const double fy = (dataY - pic.yOrigin) / pic.yStep;
            if (!(fy >= -0.5 && fy <= double(h) - 0.5)) continue;
            const double fly = std::floor(fy);
            const int64_t j0 = std::clamp<int64_t>(int64_t(fly), 0, h - 1);
            const int64_t j1 = std::min<int64_t>(int64_t(fly) + 1, h - 1);
            for (int64_t c = c0; c <= c1; ++c) {
                const double dataX = map.xMin + (map.xMax - map.xMin) * (double(c) + 0.5 - map.left) / map.width();
                const double fx = (dataX - pic.xOrigin) / pic.xStep;
                if (!(fx >= -0.5 && fx <= double(w) - 0.5)) continue;
                const double flx = std::floor(fx);
                const int64_t i0 = std::clamp<int64_t>(int64_t(flx), 0, w - 1);
                const int64_t i1 = std::min<int64_t>(int64_t(flx) + 1, w - 1);
                float mixed[3];
                for (int k = 0; k < 3; ++k) {
                    const double p00 = pic.rgb[size_t((j0 * w + i0) * 3 + k)];
                    const double p01 = pic.rgb[size_t((j0 * w + i1) * 3 + k)];
                    const double p10 = pic.rgb[size_t((j1 * w + i0) * 3 + k)];
                    const double p11 = pic.rgb[size_t((j1 * w + i1) * 3 + k)];
                    const double upper = p00 + (p01 - p00) * (fx - flx);
                    const double lower = p10 + (p11 - p10) * (fx - flx);
                    mixed[k] = float((upper + (lower - upper) * (fy - fly)) / 255.0);
                }
                setPixel(expected, c, r, {mixed[0], mixed[1], mixed[2]});
            }
        }
        ASSERT_EQ(std::memcmp(drawn.rgb.data(), expected.rgb.data(), expected.rgb.size() * sizeof(float)), 0)
            << "round " << round;
        EXPECT_TRUE(drawn.inkTiles == expected.inkTiles) << "round " << round;
        EXPECT_EQ(drawn.inkMinX, expected.inkMinX) << "round " << round;
        EXPECT_EQ(drawn.inkMinY, expected.inkMinY) << "round " << round;
        EXPECT_EQ(drawn.inkMaxX, expected.inkMaxX) << "round " << round;
        EXPECT_EQ(drawn.inkMaxY, expected.inkMaxY) << "round " << round;
    }
}

// Random grids and series laced with NaN, infinities, huge values and odd
// sizes: drawing them must stay on the canvas and end.
TEST(PlotBadValues, RandomContourSetsAndScatterSeriesStayOnTheCanvas) {
    std::mt19937_64 rng(11);
    const double specials[] = {kNan, kInf, -kInf, 1e300, -1e300, 0.0, 1e-300, 5e8};
    auto value = [&](double lo, double hi) {
        if (std::uniform_int_distribution<int>(0, 9)(rng) == 0)
            return specials[std::uniform_int_distribution<size_t>(0, 7)(rng)];
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    Canvas c = whiteCanvas(200, 150);
    for (int round = 0; round < 300; ++round) {
        const AxesMapping map{value(0, 60), value(0, 40), value(140, 200), value(110, 150),
                              value(-1, 0), value(1, 2), value(-1, 0), value(1, 2)};
        const PixelClip clip = pixelClipOf(map);
        ContourSet set;
        set.nx = std::uniform_int_distribution<int32_t>(0, 6)(rng);
        set.ny = std::uniform_int_distribution<int32_t>(0, 6)(rng);
        const int n = std::uniform_int_distribution<int>(0, 40)(rng);
        for (int i = 0; i < n; ++i) {
            set.x.push_back(value(-1, 2));
            set.y.push_back(value(-1, 2));
            set.z.push_back(value(0, 1));
        }
        const int levels = std::uniform_int_distribution<int>(0, 5)(rng);
        for (int i = 0; i < levels; ++i) set.levels.push_back(value(0, 1));
        set.asLines = uint8_t(round % 2);
        set.lineWidth = value(0, 3);
        drawContours(c, set, map, clip);

        ScatterSeries s;
        for (int i = 0; i < n; ++i) {
            s.x.push_back(value(-1, 2));
            if (i % 7 != 6) s.y.push_back(value(-1, 2));
            if (round % 3 == 0) s.c.push_back(value(0, 1));
        }
        s.cMin = value(0, 0.5);
        s.cMax = value(0.5, 1);
        s.markerKind = round % 4 == 0 ? 3 : 1;
        s.markerSize = value(0, 30);
        s.barWidth = value(0, 10);
        drawScatterSeries(c, s, map, clip);
        fillRect(c, value(-10, 210), value(-10, 160), value(-10, 210), value(-10, 160), {0, 0, 1});
    }
    EXPECT_GE(c.inkMinX, 0);
    EXPECT_GE(c.inkMinY, 0);
    EXPECT_LT(c.inkMaxX, 200);
    EXPECT_LT(c.inkMaxY, 150);
    EXPECT_EQ(c.covMaxX, -1);  // every series blended its coverage away
}

}  // namespace
}  // namespace qv
