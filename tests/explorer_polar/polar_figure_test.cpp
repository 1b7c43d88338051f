// Polar figures: pixel probes on the drawn canvas (image cells, rings,
// spokes and markers cut at the rim, bad data drawn without fault) and the
// small constructors.
#include "plot/polar_figure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace qv {
namespace {

constexpr double kPi = 3.14159265358979323846;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const ColorRgb kWhite{1.0f, 1.0f, 1.0f};
const ColorRgb kBlack{0.0f, 0.0f, 0.0f};
const ColorRgb kGrey{176.0f / 255.0f, 176.0f / 255.0f, 176.0f / 255.0f};

::testing::AssertionResult sameColor(ColorRgb got, ColorRgb want, float tolerance = 1e-5f) {
    if (std::fabs(got.r - want.r) <= tolerance && std::fabs(got.g - want.g) <= tolerance &&
        std::fabs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want (" << want.r
                                         << ", " << want.g << ", " << want.b << ")";
}

// The pixel holding the point at pixel offset (dx, dy) from the disc centre.
ColorRgb probe(const Canvas& canvas, double dx, double dy) {
    return pixelAt(canvas, int32_t(std::floor(kPolarCentreX + dx)), int32_t(std::floor(kPolarCentreY + dy)));
}

// True when no pixel of the rectangle (inclusive) differs from white.
bool allWhite(const Canvas& canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            const ColorRgb c = pixelAt(canvas, x, y);
            if (c.r != 1.0f || c.g != 1.0f || c.b != 1.0f) return false;
        }
    return true;
}

// A 361 x 10 image over radii -0.5 .. 9.5 whose neighbouring cells differ in
// colour: cell (row, bin) holds ((7 row + 31 bin) mod 256) / 255.
double cellValue(int row, int bin) { return double((7 * row + 31 * bin) % 256) / 255.0; }
PolarFigure imageFigure() {
    PolarFigure f;
    initPolarFigure(f);
    f.angleCount = 361;
    f.radialCount = 10;
    f.rMin = -0.5;
    f.rMax = 9.5;
    for (int row = 0; row < 361; ++row)
        for (int bin = 0; bin < 10; ++bin) f.values.push_back(cellValue(row, bin));
    return f;
}
// Pixel distance of the middle of radial bin b of imageFigure.
double binMiddle(int bin) { return (bin + 0.5) / 10.0 * kPolarRimRadius; }

TEST(PolarFigure, DefaultsAndConstructors) {
    PolarFigure f;
    f.title = "x";
    f.series.push_back({});
    initPolarFigure(f);
    EXPECT_TRUE(f.title.empty());
    EXPECT_TRUE(f.series.empty());
    EXPECT_EQ(f.rMin, -0.5);
    EXPECT_EQ(f.rMax, 1.0);
    EXPECT_EQ(f.colourBarAlpha, 1.0);
    EXPECT_EQ(f.discRed, 1.0f);

    // Marker of area 100 square points: (10 + 1.5) x 300 / 72 px.
    addPointMarker(f, 2.5, ColorRgb{1.0f, 1.0f, 0.0f}, 100.0, 0.75);
    addPointMarker(f, ColorRgb{0.0f, 0.0f, 0.0f}, 120.0, 1.0);
    ASSERT_EQ(f.series.size(), 2u);
    EXPECT_DOUBLE_EQ(f.series[0].markerSize, 47.91666666666667);
    EXPECT_EQ(f.series[0].radius, DoubleArray{2.5});
    EXPECT_EQ(f.series[0].angle, DoubleArray{0.0});
    EXPECT_TRUE(f.series[0].values.empty());
    EXPECT_EQ(f.series[0].alpha, 0.75);
    EXPECT_EQ(f.series[1].radius, DoubleArray{0.0});  // the centre form
    EXPECT_NEAR(f.series[1].markerSize, 51.9, 0.05);

    freePolarFigure(f);
    EXPECT_TRUE(f.series.empty());

    const TextLabel label = newTextAnnotation(0.25, 0.5, "Sun", TextAlignH::Center, 4);
    EXPECT_EQ(label.text, "Sun");
    EXPECT_TRUE(sameColor(label.color, kBlack));
    EXPECT_EQ(label.font, 4);
    EXPECT_EQ(label.hAlign, TextAlignH::Center);
    EXPECT_EQ(label.vAlign, TextAlignV::Baseline);
    EXPECT_EQ(label.inAxes, 1);
}

TEST(PolarFigure, ViridisTableEntries) {
    EXPECT_TRUE(sameColor(kViridisTable[0], {0.267004f, 0.004874f, 0.329415f}, 0.0f));
    EXPECT_TRUE(sameColor(kViridisTable[128], {0.127568f, 0.566949f, 0.550556f}, 0.0f));
    EXPECT_TRUE(sameColor(kViridisTable[255], {0.993248f, 0.906157f, 0.143936f}, 0.0f));
}

TEST(PolarFigure, AngleZeroPointsDownUpOrLeft) {
    struct Case {
        uint8_t up, left;
        double wantX, wantY;  // pixel offset of angle 0 at the rim
    } cases[] = {
        {0, 0, 0.0, kPolarRimRadius},
        {1, 0, 0.0, -kPolarRimRadius},
        {0, 1, -kPolarRimRadius, 0.0},
        {1, 1, -kPolarRimRadius, 0.0},  // left wins
    };
    for (const Case& c : cases) {
        PolarFigure f;
        f.rMin = 0.0;
        f.rMax = 2.0;
        f.angleZeroUp = c.up;
        f.angleZeroLeft = c.left;
        const PolarPixel p = polarPixel(f, 0.0, 2.0);
        EXPECT_NEAR(p.x - kPolarCentreX, c.wantX, 1e-9) << int(c.up) << int(c.left);
        EXPECT_NEAR(p.y - kPolarCentreY, c.wantY, 1e-9) << int(c.up) << int(c.left);
        EXPECT_DOUBLE_EQ(p.d, kPolarRimRadius);
        // Angles grow anticlockwise: a quarter turn on from angle 0.
        const PolarPixel q = polarPixel(f, kPi / 2.0, 2.0);
        EXPECT_NEAR(q.x - kPolarCentreX, c.wantY, 1e-9);
        EXPECT_NEAR(q.y - kPolarCentreY, -c.wantX, 1e-9);
    }
}

TEST(PolarFigure, ImageCellsHaveTheColourMapColour) {
    // Each case: the figure's angle-0 direction, an angle row (whole degrees),
    // a bin and where that cell lies on the picture, worked out by hand.
    struct Case {
        uint8_t up, left;
        int row, bin;
        double ux, uy;  // unit direction of the row on the picture (y down)
    } cases[] = {
        {0, 0, 180, 5, 0.0, -1.0},  // longitude 0 of the galaxy plots points up
        {0, 0, 90, 2, 1.0, 0.0},    // right
        {0, 0, 270, 8, -1.0, 0.0},  // left
        {0, 0, 45, 7, std::sqrt(0.5), std::sqrt(0.5)},
        {1, 0, 90, 4, -1.0, 0.0},  // angle 0 up: 90 degrees points left
        {0, 1, 90, 6, 0.0, 1.0},   // angle 0 left: positive angles point down
        {0, 1, 0 + 360, 3, -1.0, 0.0},
    };
    for (const Case& c : cases) {
        PolarFigure f = imageFigure();
        f.angleZeroUp = c.up;
        f.angleZeroLeft = c.left;
        Canvas canvas;
        drawPolarFigure(canvas, f);
        const double d = binMiddle(c.bin);
        const ColorRgb want = colorMap(cellValue(c.row, c.bin));
        EXPECT_TRUE(sameColor(probe(canvas, c.ux * d, c.uy * d), want)) << "row " << c.row << " bin " << c.bin;
    }
}

TEST(PolarFigure, WholeAngleZeroReadsRow360) {
    PolarFigure f = imageFigure();
    // Straight down is angle 0; row 0 is never drawn, row 360 shows there.
    Canvas canvas;
    drawPolarFigure(canvas, f);
    EXPECT_TRUE(sameColor(probe(canvas, 0.0, binMiddle(5)), colorMap(cellValue(360, 5))));
    // With 360 rows there is no row 360: the cells round 0 degrees stay white.
    f.angleCount = 360;
    f.values.resize(360 * 10);
    drawPolarFigure(canvas, f);
    EXPECT_TRUE(sameColor(probe(canvas, 0.0, binMiddle(5)), kWhite));
    EXPECT_TRUE(sameColor(probe(canvas, 0.0, -binMiddle(5)), colorMap(cellValue(180, 5))));

    // Either side of straight down (about +0.4 and -0.2 degrees): row 360 on
    // both sides, or with rowZeroAtAngleZero row 0 up to half a degree.
    for (const bool rowZero : {false, true}) {
        f = imageFigure();
        f.rowZeroAtAngleZero = rowZero;
        drawPolarFigure(canvas, f);
        EXPECT_TRUE(sameColor(probe(canvas, 1.5, binMiddle(5)), colorMap(cellValue(rowZero ? 0 : 360, 5))));
        EXPECT_TRUE(sameColor(probe(canvas, -1.5, binMiddle(5)), colorMap(cellValue(360, 5))));
    }
}

TEST(PolarFigure, NaNCellsAndBinsBeyondTheImageShowTheDisc) {
    const ColorRgb disc{0.2f, 0.3f, 0.4f};
    for (bool painted : {false, true}) {
        PolarFigure f = imageFigure();
        if (painted) {
            f.discRed = disc.r;
            f.discGreen = disc.g;
            f.discBlue = disc.b;
        }
        f.values[90 * 10 + 3] = kNaN;
        // Only 6 bins: bins 6..9 of the radius range lie beyond the image.
        DoubleArray narrow;
        for (int row = 0; row < 361; ++row)
            for (int bin = 0; bin < 6; ++bin) narrow.push_back(f.values[size_t(row * 10 + bin)]);
        f.values = narrow;
        f.radialCount = 6;
        Canvas canvas;
        drawPolarFigure(canvas, f);
        const ColorRgb background = painted ? disc : kWhite;
        EXPECT_TRUE(sameColor(probe(canvas, binMiddle(3), 0.0), background));   // row 90, NaN cell
        EXPECT_TRUE(sameColor(probe(canvas, -binMiddle(8), 0.0), background));  // row 270, bin 8
        EXPECT_TRUE(sameColor(probe(canvas, -binMiddle(4), 0.0), colorMap(cellValue(270, 4))));
        // Outside the rim nothing is painted.
        EXPECT_TRUE(sameColor(probe(canvas, 0.0, -kPolarRimRadius - 10.0), kWhite));
    }
}

TEST(PolarFigure, FlatAndBadDataDrawWithoutFault) {
    struct Case {
        const char* what;
        double vMin, vMax, cell;
        ColorRgb want;
    } cases[] = {
        {"flat range", 3.0, 3.0, 3.0, colorMap(0.0)},
        {"reversed range", 5.0, 1.0, 3.0, colorMap(0.0)},
        {"NaN range", kNaN, kNaN, 3.0, colorMap(0.0)},
        {"infinite cell", 0.0, 1.0, kInf, colorMap(1.0)},
        {"infinite range, NaN fraction", -kInf, kInf, 3.0, kWhite},
    };
    for (const Case& c : cases) {
        PolarFigure f = imageFigure();
        f.vMin = c.vMin;
        f.vMax = c.vMax;
        f.colourBarMin = c.vMin;
        f.colourBarMax = c.vMax;
        for (double& v : f.values) v = c.cell;
        Canvas canvas;
        drawPolarFigure(canvas, f);
        EXPECT_TRUE(sameColor(probe(canvas, binMiddle(4), 0.0), c.want)) << c.what;
    }
    // A value count that is not rows x bins draws no image at all.
    PolarFigure f = imageFigure();
    f.values.resize(100);
    Canvas canvas;
    drawPolarFigure(canvas, f);
    EXPECT_TRUE(sameColor(probe(canvas, binMiddle(4), 0.0), kWhite));
}

TEST(PolarFigure, EmptyFigureDrawsBarRimAndTitle) {
    PolarFigure f;
    initPolarFigure(f);
    f.title = "Title";
    Canvas canvas;
    drawPolarFigure(canvas, f);
    // The disc stays white inside; the rim is black on both sides of the picture.
    EXPECT_TRUE(allWhite(canvas, 1100, 800, 1900, 1450));
    EXPECT_TRUE(sameColor(probe(canvas, kPolarRimRadius, 0.0), kBlack));
    EXPECT_TRUE(sameColor(probe(canvas, 0.0, -kPolarRimRadius), kBlack));
    EXPECT_TRUE(allWhite(canvas, int32_t(kPolarCentreX + kPolarRimRadius + 4), 1000, 2150, 1200));
    // The bar strip top is the top of the colour map, its bottom the bottom.
    EXPECT_TRUE(sameColor(pixelAt(canvas, 2230, 573), colorMap(1.0), 0.01f));
    EXPECT_TRUE(sameColor(pixelAt(canvas, 2230, 1679), colorMap(0.0), 0.01f));
    // The title stands above the disc, its bottom 25 px above the rim's top.
    bool titleInk = false;
    for (int32_t y = 470; y <= 547; ++y)
        for (int32_t x = 1400; x <= 1600; ++x) titleInk = titleInk || pixelAt(canvas, x, y).r < 0.5f;
    EXPECT_TRUE(titleInk);
    EXPECT_TRUE(allWhite(canvas, 1350, 548, 1650, 566));
}

TEST(PolarFigure, RingsAndSpokesStopAtTheRim) {
    PolarFigure f;
    initPolarFigure(f);
    f.rMin = 0.0;
    f.rMax = 554.4;  // one data unit per pixel
    // Rings at 300 px, at the rim and at 560 px (beyond the 554.9 px reach).
    f.rings = {300.0, 554.4, 560.0};
    // A spoke at 90 degrees points right (angle 0 is down).
    f.spokes = {90.0};
    Canvas canvas;
    drawPolarFigure(canvas, f);
    EXPECT_TRUE(sameColor(probe(canvas, 0.0, -300.0), kGrey));                      // the 300 px ring, straight up
    EXPECT_TRUE(sameColor(probe(canvas, -300.0, 0.0), kGrey));                      // and left
    EXPECT_TRUE(sameColor(probe(canvas, 200.0, 0.0), kGrey));                       // the spoke
    EXPECT_TRUE(sameColor(probe(canvas, -200.0, 0.0), kWhite));                     // no spoke to the left
    EXPECT_TRUE(sameColor(probe(canvas, 0.0, -kPolarRimRadius), kBlack));           // rim over the rim ring
    EXPECT_TRUE(allWhite(canvas, int32_t(kPolarCentreX + 557), 1100, 2150, 1150));  // spoke ends, no 560 ring
    EXPECT_TRUE(allWhite(canvas, 1490, 1127 + 557, 1510, 1127 + 570));              // no 560 ring below

    // A ring at the rim radius is drawn under the black rim, so the rim's
    // anti-aliased edge turns grey instead of white; one at 555 px is not drawn.
    PolarFigure bare;
    initPolarFigure(bare);
    bare.rMin = 0.0;
    bare.rMax = 554.4;
    Canvas plain;
    drawPolarFigure(plain, bare);
    for (double ring : {554.4, 554.9, 555.0}) {
        f.rings = {ring};
        f.spokes.clear();
        drawPolarFigure(canvas, f);
        bool differs = false;
        for (int32_t x = 2050; x <= 2062; ++x)
            differs = differs || pixelAt(canvas, x, 1127).r != pixelAt(plain, x, 1127).r;
        EXPECT_EQ(differs, ring <= 554.9) << ring;
    }
}

TEST(PolarFigure, MarkersAreCutAtTheRim) {
    PolarFigure f;
    initPolarFigure(f);
    f.rMin = 0.0;
    f.rMax = 10.0;
    const ColorRgb red{1.0f, 0.0f, 0.0f};
    // A marker on the rim, up and to the right (angle 0 is down, so 135
    // degrees anticlockwise), where the rim lies well inside the blending box.
    PolarSeries rim;
    rim.angle = {kPi * 0.75};
    rim.radius = {10.0};
    rim.color = red;
    rim.markerSize = 100.0;
    f.series.push_back(rim);
    Canvas canvas;
    drawPolarFigure(canvas, f);
    const double u = std::sqrt(0.5);
    for (double along : {-40.0, -20.0, -6.0})  // inner half, along the radius
        EXPECT_TRUE(sameColor(probe(canvas, u * (kPolarRimRadius + along), -u * (kPolarRimRadius + along)), red))
            << along;
    for (double along : {6.0, 20.0, 40.0})  // outer half, cut off
        EXPECT_TRUE(sameColor(probe(canvas, u * (kPolarRimRadius + along), -u * (kPolarRimRadius + along)), kWhite))
            << along;
    // Along the rim the marker reaches its full radius on both sides.
    EXPECT_TRUE(
        sameColor(probe(canvas, u * (kPolarRimRadius - 8.0) + u * 40.0, -u * (kPolarRimRadius - 8.0) + u * 40.0), red));
    EXPECT_TRUE(
        sameColor(probe(canvas, u * (kPolarRimRadius - 8.0) - u * 40.0, -u * (kPolarRimRadius - 8.0) - u * 40.0), red));
}

// A figure with nothing but the disc (and what is asked for below): no rim,
// rings or spokes (a line width that is not a number draws no line), no
// texts, the colour bar in the far corner of the canvas.
PolarFigure bareFigure(const PolarLayout& layout) {
    PolarFigure f;
    initPolarFigure(f);
    f.layout = layout;
    f.lineWidth = kNaN;
    f.layout.barLeft = f.layout.canvasWidth - 20.0;
    f.layout.barRight = f.layout.canvasWidth - 10.0;
    f.layout.barTop = f.layout.canvasHeight - 20.0;
    f.layout.barBottom = f.layout.canvasHeight - 10.0;
    return f;
}

// Pixels whose centre lies within the rim by the drawing's own test.
bool centreInside(const PolarLayout& l, int32_t x, int32_t y) {
    const double dx = x + 0.5 - l.centreX, dy = y + 0.5 - l.centreY;
    return !(std::sqrt(dx * dx + dy * dy) > l.rimRadius);
}

TEST(PolarFigure, DiscPaintsExactlyThePixelsInsideTheRim) {
    // The disc is painted a row run at a time; each run must hold exactly the
    // pixels whose centres the rim encloses, also where the canvas cuts the
    // disc and for discs of a pixel or less.
    auto layout = [](double cx, double cy, double rim) {
        PolarLayout l;
        l.canvasWidth = 300;
        l.canvasHeight = 240;
        l.centreX = cx;
        l.centreY = cy;
        l.rimRadius = rim;
        return l;
    };
    const PolarLayout layouts[] = {
        layout(150.0, 120.0, 100.0),    // centre on a pixel corner
        layout(150.5, 120.5, 99.5),     // centre on a pixel centre
        layout(141.37, 117.81, 83.29),  // nowhere in particular
        layout(20.3, 15.7, 60.25),      // cut by the left and top edges
        layout(290.6, 230.2, 55.0),     // cut by the right and bottom edges
        layout(-30.0, 120.0, 50.0),     // centre off the canvas
        layout(60.5, 60.5, 0.5),        // one pixel
        layout(60.2, 60.9, 0.3),        // no pixel centre inside
        layout(60.0, 60.0, 0.71),       // four pixels
    };
    const ColorRgb disc{0.2f, 0.3f, 0.4f};
    for (const PolarLayout& l : layouts) {
        SCOPED_TRACE(::testing::Message() << l.centreX << ", " << l.centreY << " rim " << l.rimRadius);
        PolarFigure f = bareFigure(l);
        f.discRed = disc.r;
        f.discGreen = disc.g;
        f.discBlue = disc.b;
        Canvas canvas;
        drawPolarFigure(canvas, f);
        int wrong = 0, inside = 0;
        for (int32_t y = 0; y < 220; ++y)
            for (int32_t x = 0; x < 280; ++x) {
                const bool in = centreInside(l, x, y);
                inside += in;
                const ColorRgb c = pixelAt(canvas, x, y);
                if (!(in ? c.r == disc.r && c.g == disc.g && c.b == disc.b : c.r == 1.0f && c.g == 1.0f && c.b == 1.0f))
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0) << inside << " pixels inside";
    }
}

TEST(PolarFigure, MarkersJustInsideTheRimAreCutThere) {
    // Markers near the rim have their coverage cut at it; those far enough
    // inside skip the cut. Either way nothing reaches beyond the rim.
    PolarFigure f = bareFigure(PolarLayout());
    f.rMin = 0.0;
    f.rMax = 100.0;
    const PolarLayout& l = f.layout;
    for (double size : {4.0, 10.416666666666668, 31.0}) {
        PolarSeries s;
        s.color = kBlack;
        s.markerSize = size;
        const double step = 100.0 / l.rimRadius;  // one pixel in data units
        for (int k = 0; k < 360; ++k)
            for (double inward = 0.0; inward < 1.5 * size + 6.0; inward += 0.75) {
                s.angle.push_back(k * kPi / 180.0 + size);
                s.radius.push_back(100.0 - inward * step);
            }
        f.series.push_back(s);
    }
    Canvas canvas;
    drawPolarFigure(canvas, f);
    int beyond = 0, inked = 0;
    for (int32_t y = 0; y < canvas.height; ++y)
        for (int32_t x = 0; x < 2100; ++x) {
            const ColorRgb c = pixelAt(canvas, x, y);
            if (c.r == 1.0f && c.g == 1.0f && c.b == 1.0f) continue;
            ++inked;
            if (!centreInside(l, x, y)) ++beyond;
        }
    EXPECT_EQ(beyond, 0);
    EXPECT_GT(inked, 20000);
}

TEST(PolarFigure, MarkerColoursAndOpacity) {
    PolarFigure f;
    initPolarFigure(f);
    f.rMin = 0.0;
    f.rMax = 10.0;
    PolarSeries s;
    // Three points straight down, left and up at radius 5, coloured by value.
    s.angle = {0.0, kPi / 2.0 * 3.0, kPi};
    s.radius = {5.0, 5.0, 5.0};
    s.values = {2.0, 4.0, kNaN};
    s.vMin = 0.0;
    s.vMax = 4.0;
    s.markerSize = 20.0;
    f.series.push_back(s);
    // A half-transparent red marker at the centre.
    addPointMarker(f, 0.0, ColorRgb{1.0f, 0.0f, 0.0f}, 16.0, 0.5);
    // A flat range colours every value as the bottom of the map, a NaN value white.
    PolarSeries flat = s;
    flat.angle = {kPi / 2.0, kPi / 2.0 + 0.3};
    flat.values = {7.0, kNaN};
    flat.vMin = 3.0;
    flat.vMax = 3.0;
    f.series.push_back(flat);
    f.discRed = 0.0f;  // a blue disc shows the white markers
    f.discGreen = 0.0f;
    f.discBlue = 1.0f;
    Canvas canvas;
    drawPolarFigure(canvas, f);
    const double d = 0.5 * kPolarRimRadius;
    EXPECT_TRUE(sameColor(probe(canvas, 0.0, d), colorMap(0.5)));
    EXPECT_TRUE(sameColor(probe(canvas, -d, 0.0), colorMap(1.0)));
    EXPECT_TRUE(sameColor(probe(canvas, 0.0, -d), kWhite));
    EXPECT_TRUE(sameColor(probe(canvas, 0.0, 0.0), ColorRgb{0.5f, 0.0f, 0.5f}));  // red at 0.5 over blue
    EXPECT_TRUE(sameColor(probe(canvas, d, 0.0), colorMap(0.0)));
    const PolarPixel p = polarPixel(f, kPi / 2.0 + 0.3, 5.0);
    EXPECT_TRUE(sameColor(probe(canvas, p.x - kPolarCentreX, p.y - kPolarCentreY), kWhite));
}

TEST(PolarFigure, NonFinitePositionsAreSkipped) {
    PolarFigure f;
    initPolarFigure(f);
    f.title = "Title";
    Canvas reference;
    drawPolarFigure(reference, f);

    PolarSeries s;
    s.angle = {kNaN, 0.0, kInf, 1.0, 0.5};
    s.radius = {0.5, kNaN, 0.5, -kInf, 1e300};
    s.markerSize = 30.0;
    s.color = ColorRgb{1.0f, 0.0f, 0.0f};
    f.series.push_back(s);
    PolarSeries huge = s;
    huge.angle = {0.0};
    huge.radius = {0.5};
    huge.markerSize = kNaN;
    f.series.push_back(huge);
    PolarSeries noOpacity = huge;
    noOpacity.markerSize = 30.0;
    noOpacity.alpha = kNaN;
    f.series.push_back(noOpacity);
    PolarSeries unequal = huge;  // more angles than radii
    unequal.angle = {0.0, 0.1, 0.2};
    unequal.radius = {};
    f.series.push_back(unequal);
    f.rings = {kNaN, kInf, -kInf, 1e300, -1e300};
    f.spokes = {kNaN, kInf};
    f.spokeLabels = {"a", "b"};
    f.texts.push_back(PolarText{kNaN, 0.5, "lost", kBlack, TextAlignH::Left, TextAlignV::Top});
    f.texts.push_back(PolarText{0.0, kInf, "lost", kBlack, TextAlignH::Left, TextAlignV::Top});
    f.texts.push_back(PolarText{0.0, 1e300, "far", kBlack, TextAlignH::Left, TextAlignV::Top});
    Canvas canvas;
    drawPolarFigure(canvas, f);
    EXPECT_EQ(canvas.rgb, reference.rgb);

    // With rMin equal to rMax every data position is undefined: nothing but
    // the bar, rim and title is drawn.
    PolarFigure degenerate = f;
    degenerate.series.resize(1);
    degenerate.series[0].angle = {0.0};
    degenerate.series[0].radius = {0.5};
    degenerate.rMin = degenerate.rMax = 1.0;
    degenerate.rings = {1.0};
    degenerate.texts = {PolarText{0.0, 1.0, "lost", kBlack, TextAlignH::Left, TextAlignV::Top}};
    degenerate.spokes.clear();
    drawPolarFigure(canvas, degenerate);
    EXPECT_EQ(canvas.rgb, reference.rgb);
}

// True when some pixel of the rectangle (inclusive) is darker than mid grey.
bool anyInk(const Canvas& canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
            if (pixelAt(canvas, x, y).g < 0.5f) return true;
    return false;
}

TEST(PolarFigure, SpokeLabelsAndTextsStandWhereTheirAnchorsSay) {
    PolarFigure f;
    initPolarFigure(f);
    f.title = "Title";
    // A spoke straight up (180 degrees from the downward angle 0) labelled "X":
    // the label's middle stands 30 px beyond the rim plus half its height
    // (49 px), and the title's bottom 25 px above the label.
    f.spokes = {180.0};
    f.spokeLabels = {"X"};
    f.rMin = 0.0;
    f.rMax = 1.0;
    // A text whose top left corner is the pixel of angle 90 degrees (right), radius 0.5.
    f.texts.push_back(PolarText{kPi / 2.0, 0.5, "Text", kBlack, TextAlignH::Left, TextAlignV::Top});
    Canvas canvas;
    drawPolarFigure(canvas, f);
    const double labelMiddle = kPolarCentreY - kPolarRimRadius - 30.0 - 24.5;
    EXPECT_TRUE(anyInk(canvas, 1480, int32_t(labelMiddle - 15), 1525, int32_t(labelMiddle + 15)));
    EXPECT_TRUE(allWhite(canvas, 1300, int32_t(labelMiddle + 25), 1700, 566));
    const double titleBottom = labelMiddle - 24.5 - 25.0;
    EXPECT_TRUE(anyInk(canvas, 1400, int32_t(titleBottom) - 60, 1600, int32_t(titleBottom)));
    EXPECT_TRUE(allWhite(canvas, 1300, int32_t(titleBottom) + 1, 1700, int32_t(labelMiddle - 25)));

    const int32_t ax = int32_t(kPolarCentreX + 0.5 * kPolarRimRadius), ay = int32_t(kPolarCentreY);
    EXPECT_TRUE(anyInk(canvas, ax, ay, ax + 120, ay + 50));
    EXPECT_TRUE(allWhite(canvas, ax - 120, ay - 60, ax - 3, ay + 60));
    EXPECT_TRUE(allWhite(canvas, ax, ay - 60, ax + 120, ay - 3));
}

TEST(PolarFigure, ColourBarGradientAndFading) {
    PolarFigure f;
    initPolarFigure(f);
    f.colourBarGradient = true;
    Canvas canvas;
    drawPolarFigure(canvas, f);
    // Row y shows the entry of t = 1 - ((y - 572) + 0.5) / 1109.
    for (int32_t y : {574, 900, 1126, 1678}) {
        const double t = 1.0 - ((y - 572) + 0.5) / 1109.0;
        EXPECT_TRUE(sameColor(pixelAt(canvas, 2230, y), kViridisTable[size_t(std::floor(t * 255.0 + 0.5))], 0.0f)) << y;
    }
    // Opacity 0.25 moves every channel three quarters of the way to white.
    Canvas faded;
    f.colourBarAlpha = 0.25;
    drawPolarFigure(faded, f);
    for (int32_t y : {574, 1000, 1678})
        for (int32_t x : {2206, 2257}) {
            const ColorRgb c = pixelAt(canvas, x, y);
            EXPECT_TRUE(sameColor(pixelAt(faded, x, y), {c.r + (1.0f - c.r) * 0.75f, c.g + (1.0f - c.g) * 0.75f,
                                                         c.b + (1.0f - c.b) * 0.75f}));
        }
    // Outside the inner part of the strip nothing fades.
    EXPECT_TRUE(sameColor(pixelAt(faded, 2205, 1000), pixelAt(canvas, 2205, 1000), 0.0f));
}

// One marker the plain way: the disc's coverage, the cut of the pixels up to
// size + 1 px from its centre that lie beyond the rim, and one blend within
// the box one pixel round the disc pass.
void plainMarker(Canvas& canvas, const PolarLayout& l, double x, double y, double size, ColorRgb color, float alpha) {
    drawDisc(canvas, x, y, size / 2.0);
    const double fromX = x - l.centreX, fromY = y - l.centreY;
    if (!(std::sqrt(fromX * fromX + fromY * fromY) + 1.5 * (size + 1.5) + 1.0 < l.rimRadius)) {
        const int64_t c0 = std::max<int64_t>(pixelTrunc(x - size), 0);
        const int64_t c1 = std::min<int64_t>(pixelTrunc(x + size), int64_t(canvas.width) - 1);
        const int64_t r0 = std::max<int64_t>(pixelTrunc(y - size), 0);
        const int64_t r1 = std::min<int64_t>(pixelTrunc(y + size), int64_t(canvas.height) - 1);
        for (int64_t r = r0; r <= r1; ++r)
            for (int64_t c = c0; c <= c1; ++c) {
                const double ex = c + 0.5 - l.centreX, ey = r + 0.5 - l.centreY;
                if (ex * ex + ey * ey > l.rimRadius * l.rimRadius)
                    canvas.coverage[size_t(r) * size_t(canvas.width) + size_t(c)] = 0.0f;
            }
    }
    blendCoverage(canvas, color, int32_t(std::floor(l.centreX - l.rimRadius)) - 2,
                  int32_t(std::floor(l.centreY - l.rimRadius)) - 2, int32_t(std::floor(l.centreX + l.rimRadius)) + 2,
                  int32_t(std::floor(l.centreY + l.rimRadius)) + 2, alpha);
}

// Markers painted straight from their coverage give the plain path's
// canvas bit for bit (pixels, ink box, tile marks, coverage left at 0):
// random markers over a small layout whose disc reaches past the canvas
// edges, blended in turn over each other and over painted pixels, with
// sizes below a pixel up to larger than the disc, centres on pixel edges,
// translucent and opaque; and with coverage of an earlier shape pending,
// which the marker blends along.
TEST(PolarFigure, MarkersPaintedStraightMatchTheCoverageBlend) {
    PolarLayout l;
    l.canvasWidth = 160;
    l.canvasHeight = 120;
    l.centreX = 70.3;
    l.centreY = 58.5;
    l.rimRadius = 62.25;
    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<double> position(-20.0, 180.0), unit(0.0, 1.0);
    const double sizes[] = {0.4, 1.0, 3.0, 10.416666666666668, 21.5, 130.0};
    const float alphas[] = {0.75f, 1.0f, 0.3f, 0.0f};
    for (int round = 0; round < 24; ++round) {
        Canvas fast, plain;
        resizeCanvas(fast, l.canvasWidth, l.canvasHeight);
        // A painted background, so that every blend depends on what lies under it.
        for (int32_t y = 10; y < 100; ++y)
            for (int32_t x = 5; x < 150; x += 2) setPixel(fast, x, y, ColorRgb{0.2f, float(unit(random)), 0.9f});
        plain = fast;
        for (int k = 0; k < 60; ++k) {
            double x = position(random), y = position(random) * 0.75;
            if (k % 5 == 0) x = std::floor(x) + 0.5;  // centres on pixel edges and centres
            if (k % 7 == 0) y = std::floor(y);
            const double size = sizes[size_t(k + round) % std::size(sizes)];
            const ColorRgb color{float(unit(random)), float(unit(random)), float(unit(random))};
            const float alpha = alphas[size_t(k) % std::size(alphas)];
            if (round % 4 == 3 && k % 9 == 0) {
                // Coverage of a line not yet blended: the marker takes it along.
                drawThickLine(fast, x - 30.0, y, x + 30.0, y + 5.0, 2.5);
                drawThickLine(plain, x - 30.0, y, x + 30.0, y + 5.0, 2.5);
            }
            blendPolarMarker(fast, l, x, y, size, color, alpha);
            plainMarker(plain, l, x, y, size, color, alpha);
        }
        ASSERT_EQ(std::memcmp(fast.rgb.data(), plain.rgb.data(), plain.rgb.size() * sizeof(float)), 0) << round;
        ASSERT_EQ(std::memcmp(fast.coverage.data(), plain.coverage.data(), plain.coverage.size() * sizeof(float)), 0)
            << round;
        EXPECT_EQ(fast.inkMinX, plain.inkMinX) << round;
        EXPECT_EQ(fast.inkMinY, plain.inkMinY) << round;
        EXPECT_EQ(fast.inkMaxX, plain.inkMaxX) << round;
        EXPECT_EQ(fast.inkMaxY, plain.inkMaxY) << round;
        EXPECT_TRUE(fast.inkTiles == plain.inkTiles) << round;
        EXPECT_EQ(fast.covMaxX, plain.covMaxX) << round;
    }
}

// Rings and the rim blended over the rows' columns near the circle give the
// canvas of the segments' coverage blended in one go, bit for bit: radii
// from 0 to beyond the canvas, centres on and off the canvas, thin, wide and
// odd line widths, over painted pixels, and with coverage of another shape
// pending (blended along, as before).
TEST(PolarFigure, CirclesBlendedNearTheirRingMatchTheWholeBlend) {
    std::mt19937_64 random(1812);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double radii[] = {0.0, 0.7, 2.5, 17.3, 40.0, 61.25, 95.5, 250.0};
    const double widths[] = {3.3333333333333335, 1.0, 0.2, 7.9, 30.0};
    for (int round = 0; round < 80; ++round) {
        PolarLayout l;
        l.canvasWidth = 150;
        l.canvasHeight = 110;
        l.centreX = round % 4 == 0 ? 75.0 : -30.0 + 210.0 * unit(random);
        l.centreY = round % 4 == 0 ? 55.5 : -30.0 + 170.0 * unit(random);
        Canvas fast, plain;
        resizeCanvas(fast, l.canvasWidth, l.canvasHeight);
        for (int32_t y = 0; y < 110; y += 3)
            for (int32_t x = 0; x < 150; ++x) setPixel(fast, x, y, ColorRgb{0.5f, float(unit(random)), 0.1f});
        plain = fast;
        const double d = radii[size_t(round) % std::size(radii)] + (round % 3) * unit(random);
        const double width = widths[size_t(round / 8) % std::size(widths)];
        const ColorRgb color{float(unit(random)), 0.25f, float(unit(random))};
        if (round % 5 == 4) {
            drawDisc(fast, 20.0, 30.0, 6.0);
            drawDisc(plain, 20.0, 30.0, 6.0);
        }
        blendPolarCircle(fast, l, d, width, color);
        double x0 = l.centreX + d, y0 = l.centreY;
        for (int32_t k = 1; k <= 720; ++k) {
            const double t = k * kPi / 360.0;
            const double x1 = l.centreX + std::cos(t) * d, y1 = l.centreY - std::sin(t) * d;
            drawThickLine(plain, x0, y0, x1, y1, width);
            x0 = x1;
            y0 = y1;
        }
        blendCoverage(plain, color);
        ASSERT_EQ(std::memcmp(fast.rgb.data(), plain.rgb.data(), plain.rgb.size() * sizeof(float)), 0) << round;
        ASSERT_EQ(std::memcmp(fast.coverage.data(), plain.coverage.data(), plain.coverage.size() * sizeof(float)), 0)
            << round;
        EXPECT_EQ(fast.inkMinX, plain.inkMinX) << round;
        EXPECT_EQ(fast.inkMinY, plain.inkMinY) << round;
        EXPECT_EQ(fast.inkMaxX, plain.inkMaxX) << round;
        EXPECT_EQ(fast.inkMaxY, plain.inkMaxY) << round;
        EXPECT_TRUE(fast.inkTiles == plain.inkTiles) << round;
        EXPECT_EQ(fast.covMaxX, plain.covMaxX) << round;
    }
}

}  // namespace
}  // namespace qv
