// Condenser-style figures drawn with every explorer field at its default must
// keep exactly the picture they had before the explorers' items joined the
// renderer: each figure's canvas is hashed bit for bit and compared with the
// hash recorded from the renderer as it was then.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plot/render.h"

namespace qv {
namespace {

// FNV-1a over the float bits of the picture.
uint64_t canvasHash(const Canvas& c) {
    uint64_t h = 1469598103934665603ull;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(c.rgb.data());
    const size_t n = c.rgb.size() * sizeof(float);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

DoubleArray wave(int n, double scale, double phase) {
    DoubleArray v;
    for (int i = 0; i < n; ++i) v.push_back(scale * std::sin(0.05 * i + phase) + 0.3 * i);
    return v;
}

// Lines of every marker kind, a NaN break, grid, title of two lines, labels.
Figure linesFigure() {
    Figure f;
    f.axes.title = "Raw spectra\nsecond line";
    f.axes.grid = true;
    f.axes.xLabel = "Frequency (MHz)";
    f.axes.yLabel = "Power\n(counts)";
    DoubleArray y = wave(200, 5, 0);
    y[50] = std::numeric_limits<double>::quiet_NaN();
    f.axes.lines.push_back(newLineSeries(y, "green"));
    for (int32_t kind = 1; kind <= 3; ++kind) {
        LineSeries s = newLineSeriesXY(wave(20, 1, kind), wave(20, 3, kind + 1), "C0", 0.5);
        s.markerKind = kind;
        s.showLine = kind != 2;
        f.axes.lines.push_back(std::move(s));
    }
    addAxisLine(f.axes, true, 10.0, colorByName("red"), 4.0);
    addAxisLine(f.axes, false, 120.0, colorByName("violet"), 2.0);
    addTextLabel(f.axes, 20.0, 40.0, "label one\nlabel two");
    return f;
}

// A heat image with a discrete colour bar, given rotated ticks, y on the right.
Figure heatFigure(uint8_t interpolate) {
    Figure f;
    f.axes.title = "Heat";
    DoubleArray v;
    for (int j = 0; j < 30; ++j)
        for (int i = 0; i < 40; ++i) v.push_back(std::sin(i * 0.2) * std::cos(j * 0.3) * 1e6 + 2e9);
    HeatImage image = newHeatImage(40, 30, v, 1420.0, 1421.0, 0.0, 360.0, 2e9 - 1e6, 2e9 + 1e6);
    image.interpolate = interpolate;
    image.levels = interpolate ? 0 : 12;
    f.axes.images.push_back(std::move(image));
    f.axes.colorBar = true;
    f.axes.colorBarMin = 2e9 - 1e6;
    f.axes.colorBarMax = 2e9 + 1e6;
    f.axes.colorBarLevels = interpolate ? 0 : 12;
    f.axes.xTicksSet = true;
    f.axes.xTicks = {1420.1, 1420.5, 1420.9, 1425.0};
    f.axes.xTickLabels = {"a", "b-c", "1420.9"};
    f.axes.xTickRotation = interpolate ? 90.0 : 30.0;
    f.axes.xTickLabelsRightAligned = interpolate ? 0 : 1;
    f.axes.yTicksRight = true;
    f.axes.yLabelRight = true;
    f.axes.yLabel = "Degrees";
    return f;
}

// Fixed reversed limits, offset and power on the ticks, no frame.
Figure offsetFigure() {
    Figure f;
    f.axes.xLimitsSet = f.axes.yLimitsSet = true;
    f.axes.xMin = 1e6 + 10;
    f.axes.xMax = 1e6;
    f.axes.yMin = -3e-7;
    f.axes.yMax = 5e-7;
    f.axes.frame = false;
    f.axes.tickMarks = false;
    DoubleArray x, y;
    for (int i = 0; i < 50; ++i) {
        x.push_back(1e6 + i * 0.2);
        y.push_back(std::sin(i * 0.3) * 4e-7);
    }
    f.axes.lines.push_back(newLineSeriesXY(x, y, "blue", 1.5));
    return f;
}

TEST(PlotRenderGolden, CondenserFiguresKeepTheirPixels) {
    struct Case {
        const char* name;
        Figure figure;
        uint64_t hash;
    };
    Case cases[] = {
        {"lines", linesFigure(), 0xa12a261b32553f72ull},
        {"heat cells", heatFigure(0), 0xfde0817ee31f41d3ull},
        {"heat smooth", heatFigure(1), 0x0fb1d966c423f13aull},
        {"offset", offsetFigure(), 0x511c577d18282bebull},
    };
    Canvas canvas;
    for (Case& k : cases) {
        drawFigure(canvas, k.figure);
        const uint64_t h = canvasHash(canvas);
        EXPECT_EQ(h, k.hash) << k.name;
    }
}

}  // namespace
}  // namespace qv
