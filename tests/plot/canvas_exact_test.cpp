// The coverage primitives against plain per-pixel reference routines: every
// coverage value and the coverage box must agree bit for bit, on random
// segments, discs and overlaps, since pictures are compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "plot/canvas.h"

namespace qv {
namespace {

// The reference rule: every pixel of the bounding box, coverage
// (reach - distance) taken as the larger with what the pixel holds.
void referenceAdd(Canvas& c, int x, int y, double cov) {
    if (!(cov > 0.0)) return;
    float& cell = c.coverage[size_t(y) * size_t(c.width) + size_t(x)];
    const float v = float(std::min(cov, 1.0));
    if (v > cell) cell = v;
    c.covMinX = std::min(c.covMinX, x);
    c.covMinY = std::min(c.covMinY, y);
    c.covMaxX = std::max(c.covMaxX, x);
    c.covMaxY = std::max(c.covMaxY, y);
}

void referenceLine(Canvas& c, double x0, double y0, double x1, double y1, double width) {
    const double half = width / 2.0;
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int r = 0; r < c.height; ++r)
        for (int col = 0; col < c.width; ++col) {
            const double px = col + 0.5, py = r + 0.5;
            double t = 0.0;
            if (len2 > 0.0) t = std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0, 1.0);
            const double ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
            referenceAdd(c, col, r, half + 0.5 - std::sqrt(ex * ex + ey * ey));
        }
}

void referenceDisc(Canvas& c, double cx, double cy, double radius) {
    for (int r = 0; r < c.height; ++r)
        for (int col = 0; col < c.width; ++col) {
            const double ex = col + 0.5 - cx, ey = r + 0.5 - cy;
            referenceAdd(c, col, r, radius + 0.5 - std::sqrt(ex * ex + ey * ey));
        }
}

void expectSameCoverage(const Canvas& fast, const Canvas& slow, int round) {
    ASSERT_EQ(std::memcmp(fast.coverage.data(), slow.coverage.data(), fast.coverage.size() * sizeof(float)), 0)
        << "round " << round;
    EXPECT_EQ(fast.covMinX, slow.covMinX) << "round " << round;
    EXPECT_EQ(fast.covMinY, slow.covMinY) << "round " << round;
    EXPECT_EQ(fast.covMaxX, slow.covMaxX) << "round " << round;
    EXPECT_EQ(fast.covMaxY, slow.covMaxY) << "round " << round;
}

TEST(PlotCanvasExact, RandomLinesAndDiscsMatchTheReferenceBitForBit) {
    std::mt19937_64 random(20261217);
    std::uniform_real_distribution<double> place(-10.0, 90.0), width(0.0, 16.0), tiny(0.0, 1.2);
    std::uniform_int_distribution<int> pieces(1, 12), kind(0, 5);
    for (int round = 0; round < 400; ++round) {
        Canvas fast, slow;
        resizeCanvas(fast, 80, 64);
        resizeCanvas(slow, 80, 64);
        const int n = pieces(random);
        // A shape of several pieces, as a line series or scatter builds one:
        // later pieces land on pixels earlier ones fully covered.
        double lastX = place(random), lastY = place(random);
        for (int k = 0; k < n; ++k) {
            const int what = kind(random);
            const double x = place(random), y = place(random);
            const double w = what == 4 ? tiny(random) : width(random);
            if (what == 5) {
                drawDisc(fast, x, y, w / 2.0);
                referenceDisc(slow, x, y, w / 2.0);
                continue;
            }
            // Long vertical jumps, horizontal runs, single points and slants.
            const double ex = what == 0 ? lastX : x;
            const double ey = what == 1 ? lastY : (what == 2 ? lastY : y);
            const double sx = what == 2 ? ex : lastX;
            drawThickLine(fast, sx, lastY, ex, ey, w);
            referenceLine(slow, sx, lastY, ex, ey, w);
            lastX = ex;
            lastY = ey;
        }
        expectSameCoverage(fast, slow, round);
    }
}

TEST(PlotCanvasExact, PixelCentresOnTheEdgeOfFullAndEmpty) {
    // Radii whose coverage edges fall exactly on pixel centres, where the
    // shortcut thresholds sit closest to the computed value.
    const double radii[] = {0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 0.0, -0.5, 4.0 / 3.0, 3.125};
    for (double radius : radii) {
        Canvas fast, slow;
        resizeCanvas(fast, 24, 24);
        resizeCanvas(slow, 24, 24);
        drawDisc(fast, 12.0, 12.0, radius);
        referenceDisc(slow, 12.0, 12.0, radius);
        drawThickLine(fast, 2.5, 4.5, 20.5, 4.5, 2.0 * radius);
        referenceLine(slow, 2.5, 4.5, 20.5, 4.5, 2.0 * radius);
        expectSameCoverage(fast, slow, int(radius * 1000));
    }
}

}  // namespace
}  // namespace qv
