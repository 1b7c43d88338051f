// The polar velocity plots and the longitude spectra: where each spectrum
// value lands in the polar image and on the drawn disc, the panel geometry of
// the spectra grids, the panels themselves, the common y range, the cascade
// curves and the white bands of a cascade on a synthetic canvas, bad data
// drawn without fault, grids and cascades drawn by writer threads as on the
// main thread, and PNG bytes that do not depend on the number of writer
// threads.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <filesystem>

#include "plot/png_writers.h"
#include "plot/polar_figure.h"
#include "plot/render.h"
#include "galaxy/longitude_spectra.h"
#include "galaxy/polar_velocity.h"
#include "galaxy/spectra_grid.h"
#include "galaxy_fixtures.h"

namespace {

using galtest::emptyDataSet;
using galtest::setColumn;

::testing::AssertionResult sameColor(qv::ColorRgb got, qv::ColorRgb want, float tolerance = 1e-5f) {
    if (std::fabs(got.r - want.r) <= tolerance && std::fabs(got.g - want.g) <= tolerance &&
        std::fabs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want (" << want.r
                                         << ", " << want.g << ", " << want.b << ")";
}

// Ten bins; longitude 10 holds the value 10 in bin 2, longitude -80 the value
// 4 in bin 7, longitude 45 a NaN in bin 6; 3 + 5 + 1 spectra. (None lies on
// a spoke, none of the bins on the ring at radius 5.)
qvbrin::GalDataSet polarData() {
    qvbrin::GalDataSet data = emptyDataSet(10, 100.0);
    setColumn(data, 10, 3, {{2, 10.0}});
    setColumn(data, -80, 5, {{7, 4.0}});
    setColumn(data, 45, 1, {{6, NAN}});
    return data;
}

TEST(VelGLonPolar, EachPlotPutsItsValuesInTheExpectedCells) {
    const qvbrin::GalDataSet data = polarData();
    const struct {
        uint32_t number;
        const char* file;
        int hotBin;  // where longitude 0's value 10 lands
    } plots[] = {{520, "qvBrin520velGLonPolarI.png", 2}, {521, "qvBrin521velGLonPolarD.png", 7}};
    for (const auto& p : plots) {
        const qv::PolarFigure f = qvbrin::velGLonPolarFigure(data, "T", p.number);
        EXPECT_EQ(f.fileName, p.file);
        ASSERT_EQ(f.angleCount, 361);
        ASSERT_EQ(f.radialCount, 10);
        EXPECT_EQ(f.values[size_t(190 * 10 + p.hotBin)], 10.0);
        EXPECT_EQ(f.values[size_t(100 * 10 + (9 - p.hotBin))], 4.0);  // bin 7 of -80, mirrored as bin 2 is
        EXPECT_TRUE(std::isnan(f.values[size_t(225 * 10 + (p.number == 521 ? 3 : 6))]));
        EXPECT_EQ(f.values[size_t(0 * 10 + 0)], 1.0);  // longitude -180 without spectra: the floor value
        // The range skips the NaN cell.
        EXPECT_EQ(f.vMin, 1.0);
        EXPECT_EQ(f.vMax, 10.0);
        EXPECT_EQ(f.colourBarMin, 1.0);
        EXPECT_EQ(f.colourBarMax, 10.0);
        EXPECT_EQ(f.rMin, -0.5);
        EXPECT_EQ(f.rMax, 9.5);
        EXPECT_EQ(f.rings, qv::DoubleArray{5.0});
        EXPECT_EQ(f.texts.size(), 7u);
        EXPECT_EQ(f.texts.back().text, "Sun at\nCenter");
        EXPECT_EQ(f.title, "T");
        EXPECT_EQ(f.angleZeroUp, 0);
    }
    const qv::PolarFigure counts = qvbrin::velGLonPolarFigure(data, "T", 529);
    EXPECT_EQ(counts.fileName, "qvBrin529velGLonPolarCount.png");
    for (int b = 0; b < 10; ++b) {
        EXPECT_EQ(counts.values[size_t(190 * 10 + b)], 3.0);
        EXPECT_EQ(counts.values[size_t(100 * 10 + b)], 5.0);
        EXPECT_EQ(counts.values[size_t(360 * 10 + b)], 0.0);
    }
    EXPECT_EQ(counts.vMin, 0.0);
    EXPECT_EQ(counts.vMax, 5.0);
    EXPECT_EQ(counts.rings, qv::DoubleArray{10.0});
    EXPECT_EQ(counts.texts.size(), 6u);
    EXPECT_EQ(counts.spokes, (qv::DoubleArray{90.0, 180.0, 270.0, 360.0}));
    EXPECT_EQ(counts.spokeLabels, (qv::StringList{"-90", "0", "90", "180 and -180"}));
}

TEST(VelGLonPolar, DrawnDiscShowsLongitudeZeroUpAndMinusNinetyRight) {
    const qvbrin::GalDataSet data = polarData();
    qv::Canvas canvas;
    // The pixel of longitude lon (degrees) in the middle of bin b: longitude 0
    // points up, -90 right, +90 left; bin b lies (b + 0.5) / 10 of the rim out.
    auto probe = [&](double lon, int b) {
        const double d = (b + 0.5) / 10.0 * qv::kPolarRimRadius;
        const double a = (lon + 90.0) * 3.14159265358979323846 / 180.0;
        return qv::pixelAt(canvas, int32_t(std::floor(qv::kPolarCentreX + std::cos(a) * d)),
                           int32_t(std::floor(qv::kPolarCentreY - std::sin(a) * d)));
    };
    for (const uint32_t number : {520u, 521u}) {
        qv::drawPolarFigure(canvas, qvbrin::velGLonPolarFigure(data, "T", number));
        const int hot = number == 520 ? 2 : 7;
        EXPECT_TRUE(sameColor(probe(10.0, hot), qv::colorMap(1.0))) << number;
        EXPECT_TRUE(sameColor(probe(10.0, 9 - hot), qv::colorMap(0.0))) << number;
        EXPECT_TRUE(sameColor(probe(-80.0, 9 - hot), qv::colorMap(3.0 / 9.0))) << number;
        EXPECT_TRUE(sameColor(probe(80.0, hot), qv::colorMap(0.0))) << number;  // floor value only
        // The NaN cell of longitude 45 stays white.
        EXPECT_TRUE(sameColor(probe(45.0, number == 520 ? 6 : 3), qv::ColorRgb{1.0f, 1.0f, 1.0f})) << number;
    }
}

TEST(VelGLonPolar, CountLabelAndFlatOrNanDataDrawWithoutFault) {
    qvbrin::GalDataSet data = emptyDataSet(256, 100.0);
    for (int k = 0; k < 200; ++k) setColumn(data, k - 100, k < 199 ? 61 : 12345 - 199 * 61, {});
    const qv::PolarFigure counts = qvbrin::velGLonPolarFigure(data, "T", 529);
    EXPECT_EQ(counts.sideLabel, "Velocity Data Counts by Galactic Longitude\n\nVelocity Count Sum = 12,345\n\n"
                                "Velocity Count Nonzero = 200 of 361\n\n");
    qv::Canvas canvas;
    qv::drawPolarFigure(canvas, counts);
    // Flat: every cell 1.0, one value range of zero width.
    const qvbrin::GalDataSet flat = emptyDataSet(16, 50.0);
    qv::drawPolarFigure(canvas, qvbrin::velGLonPolarFigure(flat, "T", 520));
    // All NaN: the range keeps its starting values; every cell stays white.
    qvbrin::GalDataSet nan = emptyDataSet(16, 50.0);
    nan.velGLonP180.assign(nan.velGLonP180.size(), NAN);
    const qv::PolarFigure f = qvbrin::velGLonPolarFigure(nan, "T", 521);
    EXPECT_EQ(f.vMin, 1e300);
    EXPECT_EQ(f.vMax, -1e300);
    qv::drawPolarFigure(canvas, f);
    EXPECT_TRUE(sameColor(qv::pixelAt(canvas, int32_t(qv::kPolarCentreX) + 100, int32_t(qv::kPolarCentreY) + 7),
                          qv::ColorRgb{1.0f, 1.0f, 1.0f}));
}

TEST(SpectraGrid, PanelGeometry) {
    const double w = 197.03389830508473;
    const struct {
        int64_t index;
        int32_t rows;
        double left, top, height;
    } cases[] = {
        {0, 9, 1075.0, 616.0, 130.75471698113208},
        {9, 9, 1075.0 + 9 * w * 1.2, 616.0, 130.75471698113208},
        {10, 9, 1075.0, 616.0 + 130.75471698113208 * 1.2, 130.75471698113208},  // a new row
        {89, 9, 1075.0 + 9 * w * 1.2, 616.0 + 8 * 130.75471698113208 * 1.2, 130.75471698113208},
        {0, 6, 1075.0, 616.0, 198.0},
        {59, 6, 1075.0 + 9 * w * 1.2, 616.0 + 5 * 198.0 * 1.2, 198.0},
    };
    for (const auto& c : cases) {
        const qvbrin::PanelBox box = qvbrin::spectraPanelBox(c.index, c.rows);
        EXPECT_NEAR(box.left, c.left, 1e-9) << c.index << " " << c.rows;
        EXPECT_NEAR(box.top, c.top, 1e-9) << c.index << " " << c.rows;
        EXPECT_NEAR(box.right - box.left, w, 1e-9);
        EXPECT_NEAR(box.bottom - box.top, c.height, 1e-9);
    }
    // The last row of either grid ends at 616 + 1386.
    EXPECT_NEAR(qvbrin::spectraPanelBox(80, 9).bottom, 2002.0, 1e-9);
    EXPECT_NEAR(qvbrin::spectraPanelBox(50, 6).bottom, 2002.0, 1e-9);
}

TEST(SpectraGrid, PanelsColumnsAndLongitudeTexts) {
    qvbrin::GalDataSet data = emptyDataSet(8, 120.0);
    setColumn(data, 0, 2, {{3, 5.0}});
    const qv::Axes full = qvbrin::newGLonSpectrumPanel(data, 180, 0.5, 7.0);
    ASSERT_EQ(full.lines.size(), 1u);
    EXPECT_EQ(full.lines[0].y[3], 5.0);
    EXPECT_EQ(full.lines[0].x, data.velocityAxis);
    EXPECT_NEAR(full.lines[0].lineWidth, 2.0833333333333335, 1e-12);
    EXPECT_EQ(full.xMin, -120.0);
    EXPECT_EQ(full.xMax, 120.0);
    EXPECT_EQ(full.yMin, 0.5);
    EXPECT_EQ(full.yMax, 7.0);
    const qv::Axes empty = qvbrin::newGLonSpectrumPanel(data, 0, 0.5, 7.0);
    EXPECT_TRUE(empty.lines.empty());
    EXPECT_EQ(empty.xMin, -0.055);
    EXPECT_EQ(empty.xMax, 0.055);
    EXPECT_EQ(empty.yMin, 0.0);
    EXPECT_EQ(empty.yMax, 1.0);
    for (const qv::Axes* a : {&full, &empty}) {
        EXPECT_TRUE(a->xLimitsSet && a->yLimitsSet && a->xTicksSet && a->yTicksSet);
        EXPECT_TRUE(a->xTicks.empty() && a->yTicks.empty());
        ASSERT_EQ(a->refLines.size(), 1u);
        EXPECT_EQ(a->refLines[0].horizontal, 0);
        EXPECT_EQ(a->refLines[0].value, 0.0);
        ASSERT_EQ(a->texts.size(), 2u);
        EXPECT_EQ(a->texts[0].text, "gLon");
        EXPECT_EQ(a->texts[0].font, 3);
        EXPECT_EQ(a->texts[1].hAlign, qv::TextAlignH::Right);
    }
    EXPECT_EQ(full.texts[1].text, "+000");
    EXPECT_EQ(empty.texts[1].text, "-180");
    EXPECT_EQ(qvbrin::spectrumLongitudeText(360), "+180");
    EXPECT_EQ(qvbrin::spectrumLongitudeText(179), "-001");
    // Quadrant and every-fourth columns.
    EXPECT_EQ(qvbrin::quadrantFirstColumn(1), 180);
    EXPECT_EQ(qvbrin::quadrantFirstColumn(2), 270);
    EXPECT_EQ(qvbrin::quadrantFirstColumn(3), 0);
    EXPECT_EQ(qvbrin::quadrantFirstColumn(4), 90);
    EXPECT_EQ(qvbrin::every4Column(0), 184);   // longitude 4
    EXPECT_EQ(qvbrin::every4Column(44), 360);  // longitude 180
    EXPECT_EQ(qvbrin::every4Column(45), 4);    // 184 degrees is -176
    EXPECT_EQ(qvbrin::every4Column(59), 60);   // 240 degrees is -120
    // A whole grid, an empty panel among full ones, draws without fault.
    std::vector<qv::Axes> panels = {full, empty, full};
    qv::Canvas canvas;
    qvbrin::drawSpectraGrid(canvas, panels, 9, "Title\nline two");
    EXPECT_EQ(canvas.width, qvbrin::kSpectraGridWidth);
    EXPECT_EQ(canvas.height, qvbrin::kSpectraGridHeight);
}

TEST(SpectraGrid, YLimitsTakeTheLowestLongitudeOfATieAndSkipNan) {
    qvbrin::GalDataSet data = emptyDataSet(4, 10.0);
    setColumn(data, 20, 1, {{1, 9.0}});
    setColumn(data, -30, 1, {{3, 9.0}, {0, NAN}});
    setColumn(data, 180, 1, {{2, 2.0}});
    qvbrin::SpectraLimits limits = qvbrin::spectraLimits(data);
    EXPECT_EQ(limits.maxLongitude, -30);
    EXPECT_DOUBLE_EQ(limits.yMax, 9.0 * 1.01);
    EXPECT_DOUBLE_EQ(limits.yMin, 0.99);
    // Column 360 is searched too.
    setColumn(data, 180, 1, {{2, 12.0}});
    EXPECT_EQ(qvbrin::spectraLimits(data).maxLongitude, 180);
    // No values: the starting values.
    data.velGLonP180.clear();
    limits = qvbrin::spectraLimits(data);
    EXPECT_EQ(limits.maxLongitude, -180);
    EXPECT_EQ(limits.yMin, 1e300 * 0.99);
    EXPECT_EQ(limits.yMax, -1e300 * 1.01);
}

TEST(Cascade, CurvesSitOnTheirLongitudesAndGainZeroFlattensThem) {
    qvbrin::GalDataSet data = emptyDataSet(5, 10.0);
    setColumn(data, 89, 1, {{2, 4.0}});
    setColumn(data, 0, 1, {{0, 3.0}});
    const double scale = qvbrin::cascadeScale(data, 120.0);
    EXPECT_DOUBLE_EQ(scale, 30.0);
    const qvbrin::CascadeTable& q1 = qvbrin::kCascadeTables[1];
    ASSERT_EQ(q1.plotNumber, 611);
    const qvbrin::CascadeCurves c = qvbrin::cascadeCurves(data, q1, scale);
    ASSERT_EQ(c.curves.size(), 90u);
    EXPECT_DOUBLE_EQ(c.curves[0][2], 4.0 * 30.0 - 30.0 + 89.0);  // longitude 89 first
    EXPECT_DOUBLE_EQ(c.curves[0][0], 89.0);                       // the floor value on the baseline
    EXPECT_DOUBLE_EQ(c.curves[89][0], 3.0 * 30.0 - 30.0 + 0.0);   // longitude 0 last
    EXPECT_DOUBLE_EQ(c.yTop, 89.0 + 90.0);
    const qvbrin::CascadeCurves flat = qvbrin::cascadeCurves(data, q1, qvbrin::cascadeScale(data, 0.0));
    for (size_t k = 0; k < flat.curves.size(); ++k)
        for (double v : flat.curves[k]) EXPECT_EQ(v, double(89 - int(k)));
    EXPECT_EQ(flat.yTop, 89.0);
    // The all-longitude cascade runs from 179 down to -180.
    const qvbrin::CascadeCurves all = qvbrin::cascadeCurves(data, qvbrin::kCascadeTables[0], 0.0);
    ASSERT_EQ(all.curves.size(), 360u);
    EXPECT_EQ(all.curves.back()[0], -180.0);
}

// A grey box 400 x 200 px for x -20..20 and y 0..10; the spectra span the
// velocities -10..10 only.
struct CascadeCanvas {
    qv::Canvas canvas;
    qv::Axes axes;
    static constexpr double left = 100, top = 100, right = 500, bottom = 300;
    CascadeCanvas() {
        qv::resizeCanvas(canvas, 600, 400);
        for (float& v : canvas.rgb) v = 0.5f;
        axes.xMin = -20.0;
        axes.xMax = 20.0;
        axes.yMin = 0.0;
        axes.yMax = 10.0;
    }
    void draw(qvbrin::CascadeSpectra& c) { qvbrin::drawPanelSpectra(canvas, axes, left, top, right, bottom, &c); }
    // Pixel of the velocity (column centre) and the data value (row just inside).
    int32_t column(double v) const { return int32_t(std::floor(left + (v + 20.0) / 40.0 * 400.0)); }
    int32_t row(double y) const { return int32_t(std::floor(bottom - y / 10.0 * 200.0)); }
    float red(double v, double y) const { return qv::pixelAt(canvas, column(v), row(y)).r; }
};

TEST(SpectraGrid, FlatAndNanMapsDrawWithoutFault) {
    // Flat: every value 1.0, so the panels run from 0.99 to 1.01.
    qvbrin::GalDataSet flat = emptyDataSet(16, 50.0);
    for (int lon = -180; lon <= 180; lon += 10) setColumn(flat, lon, 1, {});
    // NaN: the limits keep their starting values, reversed and huge.
    qvbrin::GalDataSet nan = flat;
    nan.velGLonP180.assign(nan.velGLonP180.size(), NAN);
    qv::Canvas canvas;
    for (const qvbrin::GalDataSet* data : {&flat, &nan}) {
        const qvbrin::SpectraLimits limits = qvbrin::spectraLimits(*data);
        std::vector<qv::Axes> panels;
        for (int64_t column = 0; column < 90; ++column)
            panels.push_back(qvbrin::newGLonSpectrumPanel(*data, column, limits.yMin, limits.yMax));
        qvbrin::drawSpectraGrid(canvas, panels, 9, "T");
        qvbrin::CascadeCurves curves =
            qvbrin::cascadeCurves(*data, qvbrin::kCascadeTables[0], qvbrin::cascadeScale(*data, 120.0));
        CascadeCanvas c;
        c.axes.yMin = -186.0;
        c.axes.yMax = curves.yTop + 6.0;
        qvbrin::CascadeSpectra spectra;
        spectra.spectra = std::move(curves.curves);
        spectra.velocities = data->velocityAxis;
        spectra.bandScale = qvbrin::cascadeScale(*data, 120.0);
        c.draw(spectra);
    }
    EXPECT_EQ(qvbrin::spectraLimits(flat).yMin, 0.99);
    EXPECT_EQ(qvbrin::spectraLimits(flat).yMax, 1.01);
}

TEST(Cascade, BandsLieUnderEachCurveAndOnlyOverTheVelocityRange) {
    CascadeCanvas c;
    qvbrin::CascadeSpectra spectra;
    spectra.velocities = galtest::emptyDataSet(21, 10.0).velocityAxis;
    spectra.bandScale = 1.0;  // bands 3 units deep
    spectra.spectra = {qv::DoubleArray(21, 5.0), qv::DoubleArray(21, 7.5)};
    c.draw(spectra);
    for (const double v : {-9.5, 0.2, 9.5}) {
        // Under the later curve (7.5 .. 4.5): white, its own line's lower half
        // and the earlier curve at 5 hidden.
        for (const double y : {7.2, 6.0, 5.0, 4.7}) EXPECT_EQ(c.red(v, y), 1.0f) << v << " " << y;
        // Under the earlier curve, below the later band: still white down to 2.
        EXPECT_EQ(c.red(v, 3.0), 1.0f) << v;
        EXPECT_EQ(c.red(v, 2.2), 1.0f) << v;
        // Below every band and above the top curve: untouched grey.
        EXPECT_EQ(c.red(v, 1.0), 0.5f) << v;
        EXPECT_EQ(c.red(v, 9.0), 0.5f) << v;
        // The top curve's upper half stays black.
        EXPECT_LT(qv::pixelAt(c.canvas, c.column(v), c.row(7.5) - 1).r, 0.1f) << v;
    }
    // Beyond the velocity range: no line, no band.
    for (const double v : {-15.0, 15.0})
        for (const double y : {7.5, 6.0, 3.0}) EXPECT_EQ(c.red(v, y), 0.5f) << v << " " << y;
}

// A cascade gives the pixels, ink box and tile marks of the plain drawing:
// each curve's segments drawn one by one and blended, then its band faded
// pixel by pixel, column by column. NaN breaks a curve and its band, values
// far off the canvas run past its edges, a short spectrum draws its curve
// but no band, a curve of one value or all NaN draws nothing; band scales of
// 0 (no band), positive (under the curve) and negative (above it).
TEST(Cascade, CurvesAndBandsGiveThePixelsOfThePlainDrawing) {
    const qv::DoubleArray axis = galtest::emptyDataSet(41, 10.0).velocityAxis;
    auto wave = [&](double base, double height) {
        qv::DoubleArray s(axis.size());
        for (size_t k = 0; k < s.size(); ++k) s[k] = base + height * std::sin(double(k) * 0.7);
        return s;
    };
    qv::DoubleArray broken = wave(4.0, 2.0);
    broken[7] = NAN;
    broken[8] = INFINITY;
    qv::DoubleArray farOff = wave(5.0, 1.0);
    farOff[20] = 1e300;
    farOff[21] = -1e300;
    qv::DoubleArray shortOne = wave(7.0, 3.0);
    shortOne.resize(9);
    const std::vector<qv::DoubleArray> spectra = {wave(2.0, 1.5), broken, farOff, shortOne, qv::DoubleArray{6.0},
                                                  qv::DoubleArray(axis.size(), NAN), wave(1.0, 0.2)};
    for (const double bandScale : {0.0, 0.7, -0.4}) {
        CascadeCanvas drawn;
        qvbrin::CascadeSpectra cascade;
        cascade.velocities = axis;
        cascade.spectra = spectra;
        cascade.bandScale = bandScale;
        drawn.draw(cascade);

        CascadeCanvas plain;
        const auto& b = plain;
        const double xSpan = b.axes.xMax - b.axes.xMin, ySpan = b.axes.yMax - b.axes.yMin;
        auto px = [&](double t) { return (t - b.axes.xMin) / xSpan * (b.right - b.left) + b.left; };
        auto py = [&](double t) { return b.bottom - (t - b.axes.yMin) / ySpan * (b.bottom - b.top); };
        const size_t n = axis.size();
        for (const qv::DoubleArray& s : spectra) {
            const size_t count = std::min(n, s.size());
            if (count < 2) continue;
            for (size_t j = 0; j + 1 < count; ++j) {
                const double x0 = px(axis[j]), y0 = py(s[j]), x1 = px(axis[j + 1]), y1 = py(s[j + 1]);
                if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) continue;
                qv::drawThickLine(plain.canvas, qv::clampPixel(x0), qv::clampPixel(y0), qv::clampPixel(x1),
                                  qv::clampPixel(y1), 2.0833333333333335);
            }
            qv::blendCoverage(plain.canvas, qv::ColorRgb{0.0f, 0.0f, 0.0f}, 100, 100, 500, 300);
            if (s.size() < n) continue;
            // The band over the velocity range only.
            const double xa = px(axis[0]), xb = px(axis[n - 1]);
            const int64_t firstColumn = qv::pixelFloor(std::min(xa, xb));
            const int64_t endColumn = qv::pixelCeil(std::max(xa, xb));
            for (int64_t column = firstColumn; column < endColumn; ++column) {
                const double g = (xSpan * ((double(column) + 0.5 - b.left) / (b.right - b.left)) + b.axes.xMin -
                                  axis[0]) / (axis[n - 1] - axis[0]) * double(n - 1);
                if (!(g >= 0.0 && g <= double(n - 1))) continue;
                const size_t k = std::min(size_t(g), n - 2);
                const double f = g - double(k);
                const double value = s[k] * (1.0 - f) + s[k + 1] * f;
                const double yA = py(value), yB = py(value - 3.0 * bandScale);
                if (!std::isfinite(yA) || !std::isfinite(yB)) continue;
                const double lo = std::min(yA, yB), hi = std::max(yA, yB);
                for (int64_t row = std::max<int64_t>(100, qv::pixelFloor(lo));
                     row < std::min<int64_t>(300, qv::pixelCeil(hi)); ++row) {
                    const double fraction = std::min(double(row + 1), hi) - std::max(double(row), lo);
                    if (fraction > 0.0)
                        qv::fadePixelToWhite(plain.canvas, int32_t(column), int32_t(row),
                                             float(std::min(fraction, 1.0)));
                }
            }
        }
        EXPECT_TRUE(drawn.canvas.rgb == plain.canvas.rgb) << bandScale;
        EXPECT_TRUE(drawn.canvas.coverage == plain.canvas.coverage) << bandScale;
        EXPECT_TRUE(drawn.canvas.inkTiles == plain.canvas.inkTiles) << bandScale;
        EXPECT_EQ(drawn.canvas.inkMinX, plain.canvas.inkMinX) << bandScale;
        EXPECT_EQ(drawn.canvas.inkMinY, plain.canvas.inkMinY) << bandScale;
        EXPECT_EQ(drawn.canvas.inkMaxX, plain.canvas.inkMaxX) << bandScale;
        EXPECT_EQ(drawn.canvas.inkMaxY, plain.canvas.inkMaxY) << bandScale;
        EXPECT_NE(plain.canvas.inkMaxX, -1);  // something was drawn
    }
}

TEST(Cascade, BadDataDrawsWithoutFault) {
    qv::DoubleArray axis = galtest::emptyDataSet(21, 10.0).velocityAxis;
    // A NaN in the middle: no band where the interpolation meets it; the rest
    // keeps its band.
    {
        CascadeCanvas c;
        qvbrin::CascadeSpectra spectra;
        spectra.velocities = axis;
        spectra.bandScale = 1.0;
        qv::DoubleArray s(21, 5.0);
        s[10] = NAN;
        spectra.spectra = {s};
        c.draw(spectra);
        EXPECT_EQ(c.red(0.2, 4.0), 0.5f);
        EXPECT_EQ(c.red(-8.0, 4.0), 1.0f);
    }
    // Nothing at all is drawn for: fewer than two velocities, a zero velocity
    // span, a zero or NaN x span, or an empty list; a negative scale puts the
    // band above the curve.
    const struct {
        qv::DoubleArray velocities;
        double xMax;
        bool draws;
    } cases[] = {{{0.0}, 20.0, false}, {{3.0, 3.0}, 20.0, false}, {axis, -20.0, false}, {axis, NAN, false}};
    for (const auto& k : cases) {
        CascadeCanvas c;
        c.axes.xMax = k.xMax;
        qvbrin::CascadeSpectra spectra;
        spectra.velocities = k.velocities;
        spectra.bandScale = 1.0;
        spectra.spectra = {qv::DoubleArray(k.velocities.size(), 5.0)};
        c.draw(spectra);
        for (float v : c.canvas.rgb) ASSERT_EQ(v, 0.5f);
    }
    CascadeCanvas c;
    qvbrin::CascadeSpectra none;
    none.velocities = axis;
    c.draw(none);
    for (float v : c.canvas.rgb) ASSERT_EQ(v, 0.5f);
    qvbrin::CascadeSpectra up;
    up.velocities = axis;
    up.bandScale = -1.0;
    up.spectra = {qv::DoubleArray(21, 5.0)};
    c.draw(up);
    EXPECT_EQ(c.red(0.2, 7.0), 1.0f);
    EXPECT_EQ(c.red(0.2, 4.0), 0.5f);
}

// A spectra grid and a cascade handed to the writers (their data in the
// figure's own record) give the bytes of the same pictures drawn on the main
// thread the plain way: the grid on a canvas of its own, the cascade as a
// figure whose axes carry the drawing hook. The grid comes first, so the
// cascade may be drawn on the grid's larger canvas.
TEST(Cascade, WritersDrawGridsAndCascadesAsTheMainThreadDoes) {
    qvtest::ScratchDir dir;
    qvbrin::GalDataSet data = emptyDataSet(40, 150.0);
    for (int lon = -90; lon <= 90; lon += 3) setColumn(data, lon, 2, {{5 + (lon + 90) % 30, 9.0}, {20, NAN}});
    const qvbrin::SpectraLimits limits = qvbrin::spectraLimits(data);
    auto gridPanels = [&] {
        std::vector<qv::Axes> panels;
        for (int64_t column = 90; column < 180; ++column)
            panels.push_back(qvbrin::newGLonSpectrumPanel(data, column, limits.yMin, limits.yMax));
        return panels;
    };
    const qvbrin::CascadeTable& table = qvbrin::kCascadeTables[1];
    const double scale = qvbrin::cascadeScale(data, 120.0);
    auto cascade = [&] {
        qvbrin::CascadeCurves curves = qvbrin::cascadeCurves(data, table, scale);
        qvbrin::CascadeSpectra spectra;
        spectra.spectra = std::move(curves.curves);
        spectra.velocities = data.velocityAxis;
        spectra.bandScale = scale;
        return std::make_pair(spectra, curves.yTop);
    };
    auto cascadeFigure = [&](const qv::PlotContext& plots, const std::string& name, double yTop) {
        qv::Figure figure = qv::newFigure(plots, name);
        figure.axes.xLabel = "Velocity (km/s)";
        figure.axes.xMin = -data.velocitySpanMax;
        figure.axes.xMax = data.velocitySpanMax;
        figure.axes.xLimitsSet = true;
        figure.axes.yMin = table.yFrom;
        figure.axes.yMax = yTop + table.topMargin;
        figure.axes.yLimitsSet = true;
        return figure;
    };
    for (int32_t threads : {1, 3}) {
        const std::string tag = std::to_string(threads);
        qv::PlotContext main;
        main.titleText = "title";
        main.titlePlacement = qv::TitlePlacement::ClearOfYOffset;
        std::vector<qv::Axes> panels = gridPanels();
        qvbrin::drawSpectraGrid(main.canvas, panels, 9, "grid title");
        qv::queuePngWrite(main.writers, main.canvas, dir / ("grid_main" + tag + ".png"));
        auto [spectra, yTop] = cascade();
        qv::Figure hooked = cascadeFigure(main, dir / ("cascade_main" + tag + ".png"), yTop);
        hooked.axes.drawHook = qvbrin::drawPanelSpectra;
        hooked.axes.drawHookArg = &spectra;
        qv::drawFigure(main.canvas, hooked, main.titlePlacement);
        qv::queuePngWrite(main.writers, main.canvas, hooked.fileName);
        qv::joinAllPngWriters(main.writers);

        qv::PlotContext writers;
        writers.titleText = "title";
        writers.titlePlacement = qv::TitlePlacement::ClearOfYOffset;
        writers.drawOnWriters = true;
        qv::setPngThreadLimit(writers.writers, threads);
        qvbrin::renderSpectraGrid(writers, dir / ("grid_writer" + tag + ".png"), 9, gridPanels(), "grid title");
        auto [carried, carriedTop] = cascade();
        qvbrin::saveCascadeFigure(writers, cascadeFigure(writers, dir / ("cascade_writer" + tag + ".png"), carriedTop),
                                  std::move(carried));
        qv::joinAllPngWriters(writers.writers);
        for (const char* picture : {"grid", "cascade"}) {
            const std::string a = qvtest::readFile(dir / (picture + std::string("_main") + tag + ".png"));
            const std::string b = qvtest::readFile(dir / (picture + std::string("_writer") + tag + ".png"));
            EXPECT_FALSE(a.empty()) << picture;
            EXPECT_TRUE(a == b) << picture << " with " << threads << " writers";
        }
    }
}

// Every picture of a small run has the same bytes with one writer thread, four
// and the default.
TEST(QvBrinRun, PngBytesDoNotDependOnTheWriterThreads) {
    qvtest::ScratchDir dir;
    const qvtest::RunResult made = qvtest::runProgram(
        QV_GALGEN_PATH, {"-bins", "16", "-lons", "-180", "180", "10", "s"}, dir.path);
    ASSERT_EQ(made.exitCode, 0) << made.out;
    std::vector<std::vector<std::string>> names;
    std::vector<std::vector<std::string>> bytes;
    for (const char* threads : {"1", "4", "0"}) {
        const std::string sub = dir / (std::string("t") + threads);
        std::filesystem::create_directories(sub);
        const qvtest::RunResult run =
            galtest::runBrin({"../sp00.0Gal.npz", "-qvBrinThreads", threads}, sub);
        ASSERT_EQ(run.exitCode, 0) << run.out;
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(sub))
            if (entry.path().extension() == ".png") found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        std::vector<std::string> content;
        for (const std::string& name : found) content.push_back(qvtest::readFile(sub + "/" + name));
        names.push_back(found);
        bytes.push_back(content);
    }
    ASSERT_EQ(names[0].size(), 15u + 10u + 37u);  // plots 510 to 580, 601 to 614, 37 of 710
    for (size_t k = 1; k < names.size(); ++k) {
        EXPECT_EQ(names[k], names[0]);
        for (size_t i = 0; i < names[0].size(); ++i) EXPECT_TRUE(bytes[k][i] == bytes[0][i]) << names[0][i];
    }
}

}  // namespace
