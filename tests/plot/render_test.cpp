// Rendering of whole figures: geometry and pixels of the drawn picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <tuple>

#include "plot/fonts.h"
#include "plot/png_writers.h"
#include "plot/render.h"

namespace qv {
namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();

// Default box on the 3320 x 2240 canvas.
constexpr double kLeft = 940.0, kRight = 2428.0, kTop = 572.8, kBottom = 1681.6;

bool near(ColorRgb a, ColorRgb b, float tol = 2e-3f) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}
bool isWhite(ColorRgb c) { return c.r == 1.0f && c.g == 1.0f && c.b == 1.0f; }
bool isDark(ColorRgb c) { return c.r < 0.5f && c.g < 0.5f && c.b < 0.5f; }

// Any pixel darker than white in the rectangle (columns x0..x1, rows y0..y1).
bool anyInk(const Canvas& c, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (!isWhite(pixelAt(c, x, y))) return true;
    return false;
}

// A figure with the default size, no title, limits fixed to the given ranges.
Figure fixedFigure(double x0, double x1, double y0, double y1) {
    Figure f;
    f.axes.xLimitsSet = f.axes.yLimitsSet = true;
    f.axes.xMin = x0, f.axes.xMax = x1, f.axes.yMin = y0, f.axes.yMax = y1;
    return f;
}

// Pixel column / row of a data value in the default box.
double colOf(double x, double x0, double x1) { return kLeft + (x - x0) / (x1 - x0) * (kRight - kLeft); }
double rowOf(double y, double y0, double y1) { return kBottom - (y - y0) / (y1 - y0) * (kBottom - kTop); }

TEST(PlotRender, DefaultGeometryFrameAndTrimmedSize) {
    Figure f = fixedFigure(0, 1, 0, 1);
    const AxesBox box = figureAxesBox(f);
    EXPECT_DOUBLE_EQ(box.left, kLeft);
    EXPECT_DOUBLE_EQ(box.right, kRight);
    EXPECT_DOUBLE_EQ(box.top, kTop);
    EXPECT_DOUBLE_EQ(box.bottom, kBottom);
    f.axes.xTicksHidden = f.axes.yTicksHidden = true;
    Canvas c;
    drawFigure(c, f);
    EXPECT_EQ(c.width, 3320);
    EXPECT_EQ(c.height, 2240);
    // The frame: 3.33 px wide black lines centred on the box edges.
    for (int x : {939, 940, 2427, 2428}) EXPECT_TRUE(isDark(pixelAt(c, x, 1100))) << x;
    for (int y : {572, 573, 1681}) EXPECT_TRUE(isDark(pixelAt(c, 1500, y))) << y;
    EXPECT_TRUE(isWhite(pixelAt(c, 943, 1100)));
    EXPECT_TRUE(isWhite(pixelAt(c, 1500, 1100)));
    // Only the frame is drawn: columns 938..2429, rows 571..1683, plus 30 px each side.
    PngJob job;
    trimCanvasToJob(c, job);
    EXPECT_EQ(job.width, 2429 - 938 + 1 + 60);
    EXPECT_EQ(job.height, 1683 - 571 + 1 + 60);

    // Nothing at all drawn: the 71 x 71 white picture.
    f.axes.frame = false;
    drawFigure(c, f);
    EXPECT_EQ(c.inkMaxX, -1);
}

TEST(PlotRender, LineSeriesColourBreaksAndClipping) {
    Figure f = fixedFigure(0, 10, 0, 12);
    f.axes.frame = false;
    f.axes.xTicksHidden = f.axes.yTicksHidden = true;
    // y = x up to 12 in red; a NaN breaks it between x = 3 and 5.
    DoubleArray x, y;
    for (int i = 0; i <= 12; ++i) {
        x.push_back(i);
        y.push_back(i == 4 ? kNan : i);
    }
    addLineSeries(f.axes, newLineSeriesXY(x, y, "r", 1.5));
    Canvas c;
    drawFigure(c, f);
    auto at = [&](double dx, double dy) {
        return pixelAt(c, int(colOf(dx, 0, 10)), int(rowOf(dy, 0, 12)));
    };
    EXPECT_TRUE(near(at(1.5, 1.5), colorByName("r")));
    EXPECT_TRUE(near(at(9.9, 9.9), colorByName("r")));
    EXPECT_TRUE(isWhite(at(4.0, 4.0)));   // the NaN gap: no segment from 3 to 5
    EXPECT_TRUE(isWhite(at(10.5, 10.5)));  // clipped at the right side of the box
    EXPECT_TRUE(isWhite(at(5.0, 8.0)));
    EXPECT_LE(c.inkMaxX, int(std::ceil(kRight)));
}

TEST(PlotRender, MarkersNearTheBoxAreDrawnAndCut) {
    Figure f = fixedFigure(0, 10, 0, 10);
    f.axes.frame = false;
    f.axes.xTicksHidden = f.axes.yTicksHidden = true;
    const double unit = (kRight - kLeft) / 10.0;  // px per x unit
    // Discs of radius 50 px: 25 px left of the box (drawn, cut at the box),
    // 40 px left (beyond the 30 px margin: not drawn at all).
    LineSeries near25 = newLineSeriesXY(DoubleArray{-25.0 / unit}, DoubleArray{2}, "b", 1.5);
    LineSeries far40 = newLineSeriesXY(DoubleArray{-40.0 / unit}, DoubleArray{7}, "b", 1.5);
    for (LineSeries* s : {&near25, &far40}) {
        s->markerKind = 1;
        s->markerSize = 100.0;
    }
    addLineSeries(f.axes, std::move(near25));
    addLineSeries(f.axes, std::move(far40));
    Canvas c;
    drawFigure(c, f);
    const int row2 = int(rowOf(2, 0, 10)), row7 = int(rowOf(7, 0, 10));
    EXPECT_TRUE(near(pixelAt(c, 945, row2), colorByName("b")));
    EXPECT_TRUE(isWhite(pixelAt(c, 930, row2)));  // outside the clip
    EXPECT_TRUE(isWhite(pixelAt(c, 945, row7)));
}

TEST(PlotRender, HeatImageCellsNaNAndLevels) {
    Figure f;
    f.axes.frame = false;
    f.axes.xTicksHidden = f.axes.yTicksHidden = true;
    // 2 x 2 cells over 0..2 x 0..2: row 0 (bottom) holds 0 and NaN, row 1 holds 2 and 3.
    addHeatImage(f.axes, newHeatImage(2, 2, DoubleArray{0, kNan, 2, 3}, 0, 2, 0, 2, 0, 3));
    Canvas c;
    drawFigure(c, f);
    EXPECT_EQ(f.axes.xMin, 0.0);  // images: no margin
    EXPECT_EQ(f.axes.yMax, 2.0);
    auto cell = [&](double dx, double dy) { return pixelAt(c, int(colOf(dx, 0, 2)), int(rowOf(dy, 0, 2))); };
    EXPECT_TRUE(near(cell(0.5, 0.5), colorMap(0.0)));
    EXPECT_TRUE(isWhite(cell(1.5, 0.5)));
    EXPECT_TRUE(near(cell(0.5, 1.5), colorMap(2.0 / 3.0)));
    EXPECT_TRUE(near(cell(1.5, 1.5), colorMap(1.0)));
    // The image fills the box exactly: first and last columns and rows.
    EXPECT_TRUE(near(pixelAt(c, 940, 1681), colorMap(0.0)));
    EXPECT_TRUE(near(pixelAt(c, 2427, 573), colorMap(1.0)));
    EXPECT_TRUE(isWhite(pixelAt(c, 939, 1000)));
    EXPECT_TRUE(isWhite(pixelAt(c, 1000, 1682)));

    // Four levels over a smooth ramp: exactly four colours across the box.
    Figure g;
    g.axes.frame = false;
    g.axes.xTicksHidden = g.axes.yTicksHidden = true;
    DoubleArray ramp;
    for (int i = 0; i < 100; ++i) ramp.push_back(i / 99.0);
    HeatImage image = newHeatImage(100, 1, ramp, 0, 1, 0, 1, 0, 1);
    image.levels = 4;
    addHeatImage(g.axes, image);
    drawFigure(c, g);
    std::set<std::tuple<float, float, float>> seen;
    for (int x = 941; x < 2427; ++x) {
        const ColorRgb p = pixelAt(c, x, 1100);
        seen.insert({p.r, p.g, p.b});
    }
    std::set<std::tuple<float, float, float>> expected;
    for (double t : {0.125, 0.375, 0.625, 0.875}) {
        const ColorRgb m = colorMap(t);
        expected.insert({m.r, m.g, m.b});
    }
    EXPECT_EQ(seen, expected);

    // A grid that does not match its size is not drawn (and reads nothing).
    Figure bad;
    bad.axes.frame = false;
    bad.axes.xTicksHidden = bad.axes.yTicksHidden = true;
    addHeatImage(bad.axes, newHeatImage(3, 3, DoubleArray(8, 0.5), 0, 1, 0, 1, 0, 1));
    addHeatImage(bad.axes, newHeatImage(0, 3, DoubleArray{}, 0, 1, 0, 1, 0, 1));
    drawFigure(c, bad);
    EXPECT_EQ(c.inkMaxX, -1);
}

TEST(PlotRender, InterpolatedImageBlendsBetweenCellCentres) {
    Figure f;
    f.axes.frame = false;
    f.axes.xTicksHidden = f.axes.yTicksHidden = true;
    HeatImage image = newHeatImage(2, 2, DoubleArray{0, 1, 0, 1}, 0, 1, 0, 1, 0, 1);
    image.interpolate = true;
    addHeatImage(f.axes, image);
    Canvas c;
    drawFigure(c, f);
    EXPECT_TRUE(near(pixelAt(c, int(colOf(0.5, 0, 1)), 1100), colorMap(0.5)));
    EXPECT_TRUE(near(pixelAt(c, int(colOf(0.25, 0, 1)), 1100), colorMap(0.25), 5e-3f));
}

TEST(PlotRender, ColourBarNarrowsTheBoxAndHasTicks) {
    Figure f = fixedFigure(0, 1, 0, 1);
    f.axes.xTicksHidden = f.axes.yTicksHidden = true;
    f.axes.colorBar = true;
    f.axes.colorBarMin = 0;
    f.axes.colorBarMax = 10;
    Canvas c;
    drawFigure(c, f);
    // Box right edge at 940 + 0.8 x 1488 = 2130.4; bar 2204.8 .. 2260.24.
    EXPECT_TRUE(isDark(pixelAt(c, 2130, 1100)));
    EXPECT_TRUE(isWhite(pixelAt(c, 2428, 700)));
    EXPECT_TRUE(isWhite(pixelAt(c, 2203, 1000)));
    EXPECT_TRUE(isWhite(pixelAt(c, 2260, 1000)));
    const int n = int(kBottom - kTop);  // 1108 rows, top row = vMax
    EXPECT_TRUE(near(pixelAt(c, 2204, 572), colorMap(1.0 - 0.5 / n)));
    EXPECT_TRUE(near(pixelAt(c, 2259, 572 + n - 1), colorMap(0.5 / n)));
    EXPECT_TRUE(near(pixelAt(c, 2230, 572 + n / 2), colorMap(1.0 - (n / 2 + 0.5) / n)));
    // Tick marks at 0, 2, ..., 10 right of the bar, with labels beyond them.
    EXPECT_TRUE(isDark(pixelAt(c, 2267, int(kBottom - 0.4 * (kBottom - kTop)))));
    EXPECT_TRUE(isWhite(pixelAt(c, 2267, int(kBottom - 0.5 * (kBottom - kTop)))));
    EXPECT_TRUE(anyInk(c, 2290, 1220, 2340, 1260));

    // Without a finite range the gradient stands alone, without ticks.
    f.axes.colorBarMin = kNan;
    drawFigure(c, f);
    EXPECT_TRUE(near(pixelAt(c, 2204, 572), colorMap(1.0 - 0.5 / n)));
    EXPECT_FALSE(anyInk(c, 2261, int(kTop) - 60, 2400, int(kBottom) + 30));

    // The bar is box height / 20 wide, a division, not a product: on a 402 x 1245
    // figure its right edge is 1062.9999999999998 (times 0.05 would give 1063),
    // so its last column is 1061.
    Figure g = fixedFigure(0, 1, 0, 1);
    g.width = 402;
    g.height = 1245;
    g.axes.colorBar = true;
    drawFigure(c, g);
    EXPECT_FALSE(isWhite(pixelAt(c, 1061, 1028)));
    EXPECT_TRUE(isWhite(pixelAt(c, 1062, 1028)));
}

TEST(PlotRender, TicksGridReferenceLinesAndLabels) {
    Figure f = fixedFigure(0, 10, 0, 10);
    Axes& a = f.axes;
    a.grid = true;
    a.xTicksSet = true;
    a.xTicks = {2, 5, 8, 11};  // 11 lies outside the limits: dropped
    a.xTickLabels = {"two"};   // the others get empty labels: marks without text
    addAxisLine(a, true, 3.0, colorByName("g"), 2.0833333333333335);
    addAxisLine(a, false, 20.0, colorByName("g"), 2.0833333333333335);  // outside: skipped
    a.xLabel = "x label";
    a.yLabel = "y label";
    Canvas c;
    drawFigure(c, f);
    const int x2 = int(colOf(2, 0, 10)), x5 = int(colOf(5, 0, 10));
    // Tick marks below the box for both kept ticks; text only under "two".
    EXPECT_TRUE(isDark(pixelAt(c, x2, int(kBottom + 8))));
    EXPECT_TRUE(isDark(pixelAt(c, x5, int(kBottom + 8))));
    EXPECT_TRUE(anyInk(c, x2 - 40, int(kBottom + 35), x2 + 40, int(kBottom + 70)));
    EXPECT_FALSE(anyInk(c, x5 - 40, int(kBottom + 35), x5 + 40, int(kBottom + 70)));
    EXPECT_FALSE(anyInk(c, int(colOf(11, 0, 10)) - 5, int(kBottom + 5), int(colOf(11, 0, 10)) + 5, int(kBottom + 12)));
    // Grid in grey at x = 5 inside the box; automatic y ticks at 0, 2, ..., 10.
    const float grey = float(176.0 / 255.0);
    EXPECT_TRUE(near(pixelAt(c, x5, 1000), ColorRgb{grey, grey, grey}));
    EXPECT_TRUE(isDark(pixelAt(c, int(kLeft - 8), int(rowOf(4, 0, 10)))));
    // Reference line at y = 3 across the box.
    EXPECT_TRUE(near(pixelAt(c, 1200, int(rowOf(3, 0, 10))), colorByName("g")));
    EXPECT_TRUE(near(pixelAt(c, 2400, int(rowOf(3, 0, 10))), colorByName("g")));
    EXPECT_TRUE(isWhite(pixelAt(c, 2440, int(rowOf(3, 0, 10)))));
    // Axis labels: below the tick labels and left of the y tick labels.
    EXPECT_TRUE(anyInk(c, 1600, int(kBottom + 29.2 + 49 + 16), 1770, int(kBottom + 29.2 + 49 + 60)));
    EXPECT_TRUE(anyInk(c, 700, 1080, int(kLeft - 29.2 - 40), 1160));
}

TEST(PlotRender, TitleAndTextLabelPlacement) {
    Figure f = fixedFigure(0, 1, 0, 1);
    f.axes.xTicksHidden = f.axes.yTicksHidden = true;
    f.axes.frame = false;
    f.axes.title = "Title\nsecond line";
    addTextLabel(f.axes, 0.5, 0.5, "note");
    Canvas c;
    drawFigure(c, f);
    // Title: two lines of font 1, bottom 25 px above the box, centred.
    const TextSize t = measureText(f.axes.title, 1);
    EXPECT_TRUE(anyInk(c, 1600, int(kTop - 25 - t.height), 1770, int(kTop - 25)));
    EXPECT_FALSE(anyInk(c, 0, int(kTop - 24), 3319, int(kTop) + 10));
    EXPECT_GE(c.inkMinY, int(kTop - 25 - t.height) - 2);
    // The free text starts at its anchor and sits on its baseline.
    const int ax = int(colOf(0.5, 0, 1)), ay = int(rowOf(0.5, 0, 1));
    EXPECT_TRUE(anyInk(c, ax, ay - 40, ax + 80, ay));
    EXPECT_FALSE(anyInk(c, ax - 40, ay - 60, ax - 3, ay + 30));
}

// An image cut down to the columns heatImageColumnsDrawn names draws the
// same pixels as the whole image: nearest and interpolated, reversed limits,
// a single row, images much wider and narrower than the box.
TEST(PlotRender, HeatImageOfTheColumnsDrawnDrawsTheSamePixels) {
    struct Case {
        int32_t nx, ny;
        uint8_t interpolate;
        bool reversed;
    };
    for (const Case& c : {Case{9000, 6, 0, false}, Case{9000, 6, 1, false}, Case{7001, 5, 0, true},
                          Case{5000, 1, 1, false}, Case{5000, 4, 1, true}, Case{40, 3, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.nx << " x " << c.ny << " interpolate " << int(c.interpolate));
        Figure f = fixedFigure(c.reversed ? double(c.nx) : 0.0, c.reversed ? 0.0 : double(c.nx), 0.0, double(c.ny));
        f.axes.colorBar = true;
        DoubleArray values;
        for (int32_t j = 0; j < c.ny; ++j)
            for (int32_t i = 0; i < c.nx; ++i) values.push_back(std::sin(i * 0.37) * std::cos(j * 1.1) + (i % 97 == 0 ? kNan : 0.0));
        HeatImage whole = newHeatImage(c.nx, c.ny, values, 0.0, double(c.nx), 0.0, double(c.ny), -1.0, 1.0);
        whole.interpolate = c.interpolate;
        HeatImage cut = whole;
        cut.keptColumns = heatImageColumnsDrawn(whole, f.axes, figureDataBox(f), figureCanvasWidth(f));
        ASSERT_FALSE(cut.keptColumns.empty());
        if (c.nx > 1000) {
            EXPECT_LT(cut.keptColumns.size(), size_t(c.nx) / 2);
        }
        cut.values.clear();
        for (int32_t j = 0; j < c.ny; ++j)
            for (int32_t i : cut.keptColumns) cut.values.push_back(values[size_t(j) * size_t(c.nx) + size_t(i)]);
        Figure a = f, b = f;
        addHeatImage(a.axes, whole);
        addHeatImage(b.axes, cut);
        Canvas ca, cb;
        drawFigure(ca, a);
        drawFigure(cb, b);
        EXPECT_TRUE(ca.rgb == cb.rgb);
        // A column missing from the kept ones is left as it is.
        cut.keptColumns.erase(cut.keptColumns.begin() + int64_t(cut.keptColumns.size() / 2));
        cut.values.assign(cut.keptColumns.size() * size_t(c.ny), 0.5);
        Figure d = f;
        addHeatImage(d.axes, cut);
        Canvas cd;
        drawFigure(cd, d);
        EXPECT_FALSE(cd.rgb == ca.rgb);
    }
}

// drawHeatImage as a pixel-by-pixel loop: every pixel of the box maps to the
// image on its own and is set with setPixel. The drawing proper colours each
// image row once and writes whole rows; both must give the same canvas.
void heatImagePixelByPixel(Canvas& canvas, const HeatImage& image, const Axes& axes, const AxesBox& box) {
    const bool compact = !image.keptColumns.empty();
    const int64_t stride = compact ? int64_t(image.keptColumns.size()) : image.nx;
    const int64_t nx = image.nx, ny = image.ny;
    auto slot = [&](int64_t column) -> int64_t {
        if (!compact) return column;
        for (size_t k = 0; k < image.keptColumns.size(); ++k)
            if (image.keptColumns[k] == column) return int64_t(k);
        return -1;
    };
    const double range = image.vMax - image.vMin > 0.0 ? image.vMax - image.vMin : 1.0;
    const int64_t r0 = std::max<int64_t>(pixelTrunc(box.top), 0), r1 = std::min<int64_t>(pixelCeil(box.bottom) - 1, canvas.height - 1);
    const int64_t c0 = std::max<int64_t>(pixelTrunc(box.left), 0), c1 = std::min<int64_t>(pixelCeil(box.right) - 1, canvas.width - 1);
    for (int64_t r = r0; r <= r1; ++r) {
        const double dataY = axes.yMin + (axes.yMax - axes.yMin) * (box.bottom - (r + 0.5)) / (box.bottom - box.top);
        const double fy = (dataY - image.y0) / (image.y1 - image.y0);
        for (int64_t c = c0; c <= c1; ++c) {
            const double dataX = axes.xMin + (axes.xMax - axes.xMin) * (c + 0.5 - box.left) / (box.right - box.left);
            const double fx = (dataX - image.x0) / (image.x1 - image.x0);
            double value;
            if (!image.interpolate) {
                const double gx = fx * double(nx), gy = fy * double(ny);
                if (!(gx >= 0.0 && gx < double(nx)) || !(gy >= 0.0 && gy < double(ny))) continue;
                const int64_t s = slot(int64_t(gx));
                if (s < 0) continue;
                value = image.values[size_t(int64_t(gy) * stride + s)];
            } else {
                const double gx = fx * double(nx - 1), gy = fy * double(ny - 1);
                if (!(gx >= 0.0 && gx <= double(nx - 1)) || !(gy >= 0.0 && gy <= double(ny - 1))) continue;
                if (nx == 1 || ny == 1) {
                    const int64_t s = slot(std::min<int64_t>(int64_t(gx + 0.5), nx - 1));
                    if (s < 0) continue;
                    value = image.values[size_t(std::min<int64_t>(int64_t(gy + 0.5), ny - 1) * stride + s)];
                } else {
                    const int64_t i = std::clamp<int64_t>(int64_t(gx), 0, nx - 2);
                    const int64_t j = std::clamp<int64_t>(int64_t(gy), 0, ny - 2);
                    const int64_t s0 = slot(i), s1 = slot(i + 1);
                    if (s0 < 0 || s1 < 0) continue;
                    const double tx = gx - double(i), ty = gy - double(j);
                    const double* row0 = image.values.data() + j * stride;
                    const double* row1 = row0 + stride;
                    value = (1.0 - tx) * (1.0 - ty) * row0[s0] + tx * (1.0 - ty) * row0[s1] +
                            (1.0 - tx) * ty * row1[s0] + tx * ty * row1[s1];
                }
            }
            if (std::isnan(value)) continue;
            double t = (value - image.vMin) / range;
            if (image.levels > 0 && !std::isnan(t)) {
                const double n = image.levels;
                t = (std::clamp(std::floor(t * n), 0.0, n - 1.0) + 0.5) / n;
            }
            setPixel(canvas, c, r, colorMap(t));
        }
    }
}

// The heat image drawing gives, pixel for pixel, the picture, ink box and ink
// tiles of the pixel-by-pixel loop: nearest and interpolated cells, levels,
// NaN and out-of-range values, reversed axes, images wider or taller than the
// box, kept columns, an image reaching past the limits and a box reaching off
// the canvas.
TEST(PlotRender, HeatImageDrawsAsPixelByPixel) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        int32_t nx, ny;
        bool interpolate;
        int32_t levels;
        double x0, x1, y0, y1;        // image extent
        double xMin, xMax, yMin, yMax;  // axes limits
        AxesBox box;
        double vMin, vMax;
        bool keepColumns;
    };
    const AxesBox inside{40.5, 30.25, 271.7, 181.9};
    const Case cases[] = {
        {"cells", 7, 5, false, 0, 0, 7, 0, 5, 0, 7, 0, 5, inside, -1, 1, false},
        {"levels", 7, 5, false, 4, 0, 7, 0, 5, 0, 7, 0, 5, inside, -1, 1, false},
        {"reversed axes", 9, 4, false, 0, 0, 9, 0, 4, 9, 0, 4, 0, inside, -1, 1, false},
        {"wide, kept columns", 1500, 3, false, 0, 0, 1500, 0, 3, 0, 1500, 0, 3, inside, -1, 1, true},
        {"wide, every column", 1500, 3, false, 0, 0, 1500, 0, 3, 0, 1500, 0, 3, inside, -1, 1, false},
        {"tall", 3, 400, false, 0, 0, 3, 0, 400, 0, 3, 0, 400, inside, -1, 1, false},
        {"past the limits", 6, 6, false, 0, -0.5, 2.0, -1.0, 0.7, 0, 1, 0, 1, inside, -1, 1, false},
        {"zero range", 5, 5, false, 0, 0, 5, 0, 5, 0, 5, 0, 5, inside, 0.3, 0.3, false},
        {"box off the canvas", 8, 8, false, 0, 0, 8, 0, 8, 0, 8, 0, 8, AxesBox{-20.3, -15.5, 150.2, 260.8}, -1, 1, false},
        {"one cell", 1, 1, false, 0, 0, 1, 0, 1, 0, 1, 0, 1, inside, -1, 1, false},
        {"smooth", 6, 4, true, 0, 0, 1, 0, 1, 0, 1, 0, 1, inside, -1, 1, false},
        {"smooth levels", 6, 4, true, 5, 0, 1, 0, 1, 0, 1, 0, 1, inside, -1, 1, false},
        {"smooth one row", 6, 1, true, 0, 0, 1, 0, 1, 0, 1, 0, 1, inside, -1, 1, false},
        {"smooth one column", 1, 6, true, 0, 0, 1, 0, 1, 0, 1, 0, 1, inside, -1, 1, false},
        {"smooth wide, kept columns", 900, 3, true, 0, 0, 1, 0, 1, 1, 0, 0, 1, inside, -1, 1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DoubleArray values;
        for (int32_t j = 0; j < k.ny; ++j)
            for (int32_t i = 0; i < k.nx; ++i) {
                const int32_t n = j * k.nx + i;
                double v = std::sin(n * 0.77) * 1.3;
                if (n % 11 == 3) v = kNan;
                if (n % 13 == 5) v = n % 2 == 0 ? inf : -inf;
                values.push_back(v);
            }
        HeatImage image = newHeatImage(k.nx, k.ny, values, k.x0, k.x1, k.y0, k.y1, k.vMin, k.vMax);
        image.interpolate = k.interpolate;
        image.levels = k.levels;
        Axes axes;
        axes.xMin = k.xMin, axes.xMax = k.xMax, axes.yMin = k.yMin, axes.yMax = k.yMax;
        if (k.keepColumns) {
            image.keptColumns = heatImageColumnsDrawn(image, axes, k.box, 320);
            ASSERT_LT(image.keptColumns.size(), size_t(k.nx));
            image.values.clear();
            for (int32_t j = 0; j < k.ny; ++j)
                for (int32_t i : image.keptColumns) image.values.push_back(values[size_t(j) * size_t(k.nx) + size_t(i)]);
        }
        Canvas drawn, expected;
        resizeCanvas(drawn, 320, 200);
        resizeCanvas(expected, 320, 200);
        drawHeatImage(drawn, image, axes, k.box);
        heatImagePixelByPixel(expected, image, axes, k.box);
        EXPECT_NE(expected.inkMaxX, -1);
        EXPECT_TRUE(drawn.rgb == expected.rgb);
        EXPECT_EQ(drawn.inkTiles, expected.inkTiles);
        EXPECT_EQ(std::tie(drawn.inkMinX, drawn.inkMinY, drawn.inkMaxX, drawn.inkMaxY),
                  std::tie(expected.inkMinX, expected.inkMinY, expected.inkMaxX, expected.inkMaxY));
    }
}

}  // namespace
}  // namespace qv
