// Canvas primitives and colours.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

#include "plot/canvas.h"

namespace qv {
namespace {

float coverageAt(const Canvas& c, int x, int y) { return c.coverage[size_t(y) * size_t(c.width) + size_t(x)]; }

bool allCoverageZero(const Canvas& c) {
    for (float v : c.coverage)
        if (v != 0.0f) return false;
    return true;
}

TEST(PlotCanvas, ResizeMakesWhiteCanvasAndResetsBoxes) {
    Canvas c;
    EXPECT_EQ(c.inkMaxX, -1);
    resizeCanvas(c, 7, 5);
    ASSERT_EQ(c.rgb.size(), 7u * 5u * 3u);
    ASSERT_EQ(c.coverage.size(), 35u);
    for (float v : c.rgb) EXPECT_EQ(v, 1.0f);
    EXPECT_TRUE(allCoverageZero(c));
    EXPECT_EQ(c.covMinX, 7);
    EXPECT_EQ(c.covMinY, 5);
    EXPECT_EQ(c.covMaxX, -1);
    EXPECT_EQ(c.inkMinX, 7);
    EXPECT_EQ(c.inkMinY, 5);
    EXPECT_EQ(c.inkMaxX, -1);
    EXPECT_EQ(c.inkMaxY, -1);
}

TEST(PlotCanvas, ResizeToSameSizeWhitensOnlyThePaintedBox) {
    Canvas c;
    resizeCanvas(c, 20, 10);
    drawDisc(c, 1.0, 1.0, 1.0);
    blendCoverage(c, colorByName("k"));
    EXPECT_EQ(c.inkMinX, 0);
    EXPECT_EQ(c.inkMinY, 0);
    EXPECT_LT(pixelAt(c, 0, 0).r, 1.0f);
    // A value outside the ink box is not the resize's business: it stays.
    c.rgb[(size_t(9) * 20 + 19) * 3] = 0.25f;
    resizeCanvas(c, 20, 10);
    EXPECT_EQ(pixelAt(c, 0, 0).r, 1.0f);
    EXPECT_EQ(pixelAt(c, 1, 1).g, 1.0f);
    EXPECT_EQ(pixelAt(c, 19, 9).r, 0.25f);
    // Another size refills everything.
    resizeCanvas(c, 21, 10);
    for (float v : c.rgb) EXPECT_EQ(v, 1.0f);
}

// Resident bytes of this process now, from /proc/self/statm; -1 when unknown.
int64_t residentBytesNow() {
    long size = 0, resident = -1;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = -1;
        std::fclose(f);
    }
    return resident < 0 ? -1 : int64_t(resident) * 4096;
}

// A figure's canvas is mostly margin that only texts sticking out of the
// figure reach: its layers take memory only where they are drawn on, while
// every pixel still reads as white and every coverage as 0.
TEST(PlotCanvas, LayersTakeMemoryOnlyWhereDrawn) {
    const int64_t before = residentBytesNow();
    if (before < 0) GTEST_SKIP() << "no /proc/self/statm";
    Canvas c;
    resizeCanvas(c, 3320, 2240);  // a 1920 x 1440 figure with its margins: 119 MB of layers
    for (int32_t y : {0, 1119, 2239})
        for (int32_t x : {0, 1659, 3319}) {
            const ColorRgb p = pixelAt(c, x, y);
            EXPECT_EQ(p.r + p.g + p.b, 3.0f);
            EXPECT_EQ(coverageAt(c, x, y), 0.0f);
        }
    const int64_t marks = int64_t(c.inkTiles.size() + c.touchedTiles.size());
    EXPECT_EQ(canvasHeldBytes(c), marks);
    drawDisc(c, 1000.0, 1000.0, 100.0);
    blendCoverage(c, colorByName("k"));
    EXPECT_LT(residentBytesNow() - before, int64_t(16) << 20);
    EXPECT_EQ(pixelAt(c, 1000, 1000).r, 0.0f);
    // The estimate of what the canvas holds: the pages of both layers under
    // the disc's 7 x 7 tiles (224 rows of one or two rgb pages and one
    // coverage page), far below the layers' size.
    const int64_t disc = canvasHeldBytes(c) - marks;
    EXPECT_GE(disc, 224 * 2 * 4096);
    EXPECT_LE(disc, 224 * 3 * 4096);
    // Reused at the same size: the painted box is white again, the rest
    // untouched; the pages written stay with the canvas and stay counted.
    resizeCanvas(c, 3320, 2240);
    EXPECT_EQ(pixelAt(c, 1000, 1000).r, 1.0f);
    EXPECT_LT(residentBytesNow() - before, int64_t(16) << 20);
    EXPECT_EQ(canvasHeldBytes(c) - marks, disc);
    // Painted all over: the whole layers.
    markInkBox(c, 0, 0, 3319, 2239);
    EXPECT_EQ(canvasHeldBytes(c), int64_t(c.rgb.mappedBytes + c.coverage.mappedBytes) + marks);
}

// The layers behave as float arrays: fresh values of any kind, deep copies,
// moves that leave the source empty, equality by value.
// Whitening leaves every value white (NaN, -0 and values above 1 too) and
// writes no block of 16 that is white already: here such blocks lie on a
// page that can not be written.
TEST(PlotCanvas, WhiteningWritesOnlyBlocksThatAreNotWhite) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t count = 2 * page / sizeof(float);
    void* mapped = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    float* values = static_cast<float*>(mapped);
    std::fill(values, values + count, 1.0f);
    const float odd[] = {0.0f, -0.0f, 0.5f, 1.5f, std::numeric_limits<float>::quiet_NaN(), 0.99999994f};
    const size_t half = count / 2;  // the second page is made read-only below
    ASSERT_EQ(mprotect(static_cast<char*>(mapped) + page, page, PROT_READ), 0);
    // From the page's start the last block before the read-only page ends on
    // it; from 3 floats in, blocks cross it, so nothing is planted near it.
    for (size_t start : {size_t(0), size_t(3)}) {
        for (size_t k = 0; k < std::size(odd); ++k) values[start + (k * 37) % (half - 32)] = odd[k];
        if (start == 0) values[half - 1] = 0.25f;
        whitenFloats(values + start, count - start);
        for (size_t k = 0; k < count; ++k) ASSERT_EQ(values[k], 1.0f) << "from " << start << ", value " << k;
    }
    munmap(mapped, 2 * page);
}

TEST(PlotCanvas, LayersCopyMoveAndCompareAsArrays) {
    for (float value : {1.0f, 0.0f, -0.0f, 0.5f})
        for (size_t n : {size_t(1), size_t(1000), size_t(3) << 20}) {
            CanvasLayer a;
            a.assign(n, value);
            ASSERT_EQ(a.size(), n);
            for (size_t i : {size_t(0), n / 2, n - 1}) {
                EXPECT_EQ(a[i], value) << n;
                EXPECT_EQ(std::signbit(a[i]), std::signbit(value)) << n;
            }
            CanvasLayer b = a;
            EXPECT_TRUE(b == a);
            b[n - 1] = 0.25f;
            EXPECT_EQ(a[n - 1], value) << "a copy owns its values";
            EXPECT_FALSE(b == a);
            CanvasLayer c = std::move(b);
            EXPECT_TRUE(b.empty());
            EXPECT_EQ(c[n - 1], 0.25f);
            c = a;
            EXPECT_TRUE(c == a);
        }
    CanvasLayer empty, other;
    other.assign(3, 1.0f);
    EXPECT_TRUE(empty == CanvasLayer());
    EXPECT_FALSE(empty == other);
    other.clear();
    EXPECT_TRUE(other.empty());
}

TEST(PlotCanvas, ZeroLengthSegmentIsRoundDot) {
    Canvas c;
    resizeCanvas(c, 20, 20);
    drawThickLine(c, 10.5, 10.5, 10.5, 10.5, 6.0);
    // coverage = 3.5 - distance of the pixel centre, capped at 1.
    EXPECT_FLOAT_EQ(coverageAt(c, 10, 10), 1.0f);
    EXPECT_FLOAT_EQ(coverageAt(c, 12, 10), 1.0f);  // distance 2
    EXPECT_FLOAT_EQ(coverageAt(c, 13, 10), 0.5f);  // distance 3
    EXPECT_FLOAT_EQ(coverageAt(c, 14, 10), 0.0f);  // distance 4
    EXPECT_NEAR(coverageAt(c, 12, 12), 3.5 - std::sqrt(8.0), 1e-6);
    EXPECT_EQ(c.covMinX, 7);
    EXPECT_EQ(c.covMaxX, 13);
    EXPECT_EQ(c.covMinY, 7);
    EXPECT_EQ(c.covMaxY, 13);
}

TEST(PlotCanvas, ThickLineProfileAcrossAHorizontalSegment) {
    Canvas c;
    resizeCanvas(c, 30, 20);
    drawThickLine(c, 5.0, 10.0, 25.0, 10.0, 2.0);  // centre line between rows 9 and 10
    EXPECT_FLOAT_EQ(coverageAt(c, 15, 9), 1.0f);   // distance 0.5 -> 1.0
    EXPECT_FLOAT_EQ(coverageAt(c, 15, 10), 1.0f);
    EXPECT_FLOAT_EQ(coverageAt(c, 15, 8), 0.0f);   // distance 1.5 -> 0
    EXPECT_FLOAT_EQ(coverageAt(c, 5, 9), 1.0f);    // round cap: pixel centre 0.5 from the end
    EXPECT_FLOAT_EQ(coverageAt(c, 3, 9), 0.0f);    // distance sqrt(1.5^2+0.5^2) > 1.5
}

TEST(PlotCanvas, SlantedSegmentsMatchTheDistanceRuleEverywhere) {
    // Each pixel: clamp(width / 2 + 0.5 - distance to the segment, 0, 1),
    // checked over the whole canvas so no pixel of a slanted line is missed.
    const double segs[][5] = {{3.2, 4.1, 57.9, 36.3, 6.25},  {50.5, 2.0, 8.25, 38.75, 3.3},
                              {-20, 10, 80, 11.5, 2.0833},    {30.3, -5, 30.9, 45, 1.0},
                              {10, 30, 50, 29.999, 14.58},    {20, 20, 21, 40, 0.4}};
    for (const auto& s : segs) {
        Canvas c;
        resizeCanvas(c, 60, 40);
        drawThickLine(c, s[0], s[1], s[2], s[3], s[4]);
        const double dx = s[2] - s[0], dy = s[3] - s[1], len2 = dx * dx + dy * dy;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                const double t = std::clamp(((px - s[0]) * dx + (py - s[1]) * dy) / len2, 0.0, 1.0);
                const double d = std::hypot(px - (s[0] + t * dx), py - (s[1] + t * dy));
                const double expect = std::clamp(s[4] / 2 + 0.5 - d, 0.0, 1.0);
                ASSERT_NEAR(coverageAt(c, x, y), expect, 1e-6) << x << "," << y << " of segment " << s[0];
            }
    }
}

TEST(PlotCanvas, OverlappingPiecesTakeTheLargerCoverageNotTheSum) {
    Canvas c;
    resizeCanvas(c, 11, 11);
    // Two thin crossing segments each give 0.6 at the crossing pixel.
    drawThickLine(c, 0.5, 5.5, 10.5, 5.5, 0.2);
    drawThickLine(c, 5.5, 0.5, 5.5, 10.5, 0.2);
    EXPECT_FLOAT_EQ(coverageAt(c, 5, 5), 0.6f);
    blendCoverage(c, colorByName("k"));
    EXPECT_NEAR(pixelAt(c, 5, 5).r, 0.4f, 1e-6);
    EXPECT_NEAR(pixelAt(c, 2, 5).r, 0.4f, 1e-6);
    EXPECT_TRUE(allCoverageZero(c));
    EXPECT_EQ(c.covMaxX, -1);
    EXPECT_EQ(c.covMinX, 11);
}

TEST(PlotCanvas, BlendClipsAndClearsCoverageOutsideTheClip) {
    Canvas c;
    resizeCanvas(c, 20, 10);
    drawThickLine(c, 0.0, 5.0, 20.0, 5.0, 4.0);
    blendCoverage(c, colorByName("r"), 5, 0, 9, 9);
    EXPECT_EQ(pixelAt(c, 4, 5).g, 1.0f);
    EXPECT_EQ(pixelAt(c, 5, 5).g, 0.0f);
    EXPECT_EQ(pixelAt(c, 9, 5).g, 0.0f);  // bounds inclusive
    EXPECT_EQ(pixelAt(c, 10, 5).g, 1.0f);
    EXPECT_EQ(c.inkMinX, 5);
    EXPECT_EQ(c.inkMaxX, 9);
    EXPECT_TRUE(allCoverageZero(c));
    // The next shape starts clean: blending again paints nothing.
    blendCoverage(c, colorByName("b"));
    EXPECT_EQ(pixelAt(c, 4, 5).b, 1.0f);
    EXPECT_EQ(pixelAt(c, 4, 5).r, 1.0f);
}

TEST(PlotCanvas, BlendAlphaScalesCoverage) {
    Canvas c;
    resizeCanvas(c, 5, 5);
    drawDisc(c, 2.5, 2.5, 1.0);
    blendCoverage(c, colorByName("k"), kNoClipMin, kNoClipMin, kNoClipMax, kNoClipMax, 0.5f);
    EXPECT_FLOAT_EQ(pixelAt(c, 2, 2).r, 0.5f);
}

// The blend, row span by row span, against the rule written pixel by pixel:
// each pixel of the coverage box with coverage above 0 is cleared, and within
// the clip box moved toward the colour by min(coverage, 1) * alpha, growing
// the ink box and marking its tile. Random pictures, sparse coverage (some of
// it above 1), clip boxes inside, across and outside the coverage box.
TEST(PlotCanvas, BlendMatchesThePixelByPixelRule) {
    std::mt19937_64 random(31);
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * double(random() >> 11) * 0x1p-53; };
    const float alphas[] = {1.0f, 0.5f, 0.37f};
    for (int round = 0; round < 40; ++round) {
        const int32_t w = 20 + int32_t(random() % 140), h = 10 + int32_t(random() % 90);
        Canvas blended;
        resizeCanvas(blended, w, h);
        for (float& v : blended.rgb) v = float(uniform(0.0, 1.0));
        const double density = uniform(0.01, 0.6);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                if (uniform(0.0, 1.0) > density) continue;
                const double u = uniform(0.0, 1.0);
                blended.coverage[size_t(y) * size_t(w) + size_t(x)] = u < 0.3 ? 1.0f : float(u < 0.9 ? u : 1.0 + u);
            }
        blended.covMinX = int32_t(random() % 8) - 3;
        blended.covMinY = int32_t(random() % 8) - 3;
        blended.covMaxX = w - 6 + int32_t(random() % 10);
        blended.covMaxY = h - 6 + int32_t(random() % 10);
        const bool clipped = round % 4 != 0;
        const int32_t clipMinX = clipped ? int32_t(random() % uint64_t(w + 10)) - 5 : kNoClipMin;
        const int32_t clipMinY = clipped ? int32_t(random() % uint64_t(h + 10)) - 5 : kNoClipMin;
        const int32_t clipMaxX = clipped ? clipMinX + int32_t(random() % uint64_t(w)) : kNoClipMax;
        const int32_t clipMaxY = clipped ? clipMinY + int32_t(random() % uint64_t(h)) : kNoClipMax;
        const float alpha = alphas[round % 3];
        const ColorRgb color{float(uniform(0.0, 1.0)), float(uniform(0.0, 1.0)), float(uniform(0.0, 1.0))};

        Canvas expected = blended;
        for (int32_t r = std::max(expected.covMinY, 0); r <= std::min(expected.covMaxY, h - 1); ++r)
            for (int32_t c = std::max(expected.covMinX, 0); c <= std::min(expected.covMaxX, w - 1); ++c) {
                float& a = expected.coverage[size_t(r) * size_t(w) + size_t(c)];
                if (!(a > 0.0f)) continue;
                if (r >= clipMinY && r <= clipMaxY && c >= clipMinX && c <= clipMaxX) {
                    const float k = std::min(a, 1.0f) * alpha;
                    float* p = expected.rgb.data() + (size_t(r) * size_t(w) + size_t(c)) * 3;
                    p[0] = p[0] + k * (color.r - p[0]);
                    p[1] = p[1] + k * (color.g - p[1]);
                    p[2] = p[2] + k * (color.b - p[2]);
                    growInk(expected, c, r);
                }
                a = 0.0f;
            }
        blendCoverage(blended, color, clipMinX, clipMinY, clipMaxX, clipMaxY, alpha);
        ASSERT_EQ(std::memcmp(blended.rgb.data(), expected.rgb.data(), expected.rgb.size() * sizeof(float)), 0)
            << "round " << round;
        ASSERT_EQ(std::memcmp(blended.coverage.data(), expected.coverage.data(),
                              expected.coverage.size() * sizeof(float)),
                  0)
            << "round " << round;
        EXPECT_TRUE(blended.inkTiles == expected.inkTiles) << "round " << round;
        EXPECT_EQ(blended.inkMinX, expected.inkMinX) << "round " << round;
        EXPECT_EQ(blended.inkMinY, expected.inkMinY) << "round " << round;
        EXPECT_EQ(blended.inkMaxX, expected.inkMaxX) << "round " << round;
        EXPECT_EQ(blended.inkMaxY, expected.inkMaxY) << "round " << round;
        EXPECT_EQ(blended.covMaxX, -1);
    }
}

TEST(PlotCanvas, PrimitivesAtAndBeyondTheEdgesStayOnTheCanvas) {
    Canvas c;
    resizeCanvas(c, 10, 8);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    drawDisc(c, 0.0, 0.0, 3.0);             // corner: three quarters off the canvas
    drawDisc(c, 10.0, 8.0, 3.0);            // opposite corner
    drawThickLine(c, -50, 4, 60, 4, 2.0);   // crosses the whole canvas
    drawThickLine(c, -1e300, 1, 1e300, 1, 1.0);  // clamped coordinates
    drawThickLine(c, 100, 100, 200, 200, 5.0);   // wholly off: nothing
    drawThickLine(c, nan, 1, 5, 1, 1.0);    // non-finite: skipped
    drawThickLine(c, 0, 1, inf, 1, 1.0);
    drawDisc(c, 5, 5, nan);
    EXPECT_EQ(c.covMinX, 0);
    EXPECT_EQ(c.covMinY, 0);
    EXPECT_EQ(c.covMaxX, 9);
    EXPECT_EQ(c.covMaxY, 7);
    EXPECT_FLOAT_EQ(coverageAt(c, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(coverageAt(c, 9, 7), 1.0f);
    EXPECT_FLOAT_EQ(coverageAt(c, 0, 3), 1.0f);
    EXPECT_NEAR(coverageAt(c, 5, 0), 0.5f, 1e-4);  // the clamped long line at y = 1
    blendCoverage(c, colorByName("k"));
    EXPECT_EQ(c.inkMinX, 0);
    EXPECT_EQ(c.inkMaxX, 9);
    EXPECT_EQ(c.inkMaxY, 7);
    // A disc wholly off the canvas and a line on a zero-size canvas do nothing.
    drawDisc(c, -100, -100, 3);
    EXPECT_EQ(c.covMaxX, -1);
    Canvas empty;
    drawThickLine(empty, 0, 0, 5, 5, 3);
    drawDisc(empty, 0, 0, 3);
    blendCoverage(empty, colorByName("k"));
    EXPECT_EQ(empty.covMaxX, -1);
}

TEST(PlotCanvas, SegmentsBeyondThePixelLimitKeepTheirDirection) {
    // Ends far beyond +-2^30 px are cut to that square along the segment
    // On the canvas the segment lies where its true line lies.
    struct Case {
        const char* what;
        double x0, y0, x1, y1;
        int col, row;  // a pixel whose centre lies on the true line
    };
    const Case cases[] = {
        {"slope 1/3 to a far end", 10.5, 10.5, 10.5 + 3e12, 10.5 + 1e12, 40, 20},
        {"far start, slope -2", 30.5 - 1e15, 20.5 + 2e15, 30.5, 20.5, 25, 30},
        {"both ends far, horizontal", -1e300, 20.5, 1e300, 20.5, 45, 20},
        {"both ends far, slope 1/2", 20.5 - 2e11, 20.5 - 1e11, 20.5 + 2e11, 20.5 + 1e11, 40, 30},
    };
    for (const Case& k : cases) {
        Canvas c;
        resizeCanvas(c, 60, 40);
        drawThickLine(c, k.x0, k.y0, k.x1, k.y1, 2.0);
        EXPECT_FLOAT_EQ(coverageAt(c, k.col, k.row), 1.0f) << k.what;
        EXPECT_FLOAT_EQ(coverageAt(c, k.col, k.row - 4), 0.0f) << k.what;
        EXPECT_FLOAT_EQ(coverageAt(c, k.col, k.row + 4), 0.0f) << k.what;
    }
    // A segment passing far beyond a corner of the square touches nothing
    // (clamping each end alone would draw it as a diagonal across the canvas).
    Canvas c;
    resizeCanvas(c, 60, 40);
    drawThickLine(c, -1e10, 1.1e9, 1e10, -1e10, 3.0);
    EXPECT_EQ(c.covMaxX, -1);
}

TEST(PlotCanvas, SetPixelOutsideIsIgnored) {
    Canvas c;
    resizeCanvas(c, 4, 4);
    setPixel(c, -1, 0, colorByName("k"));
    setPixel(c, 4, 0, colorByName("k"));
    setPixel(c, 0, 4, colorByName("k"));
    EXPECT_EQ(c.inkMaxX, -1);
    setPixel(c, 3, 2, colorByName("r"));
    EXPECT_EQ(pixelAt(c, 3, 2).g, 0.0f);
    EXPECT_EQ(c.inkMinX, 3);
    EXPECT_EQ(c.inkMaxY, 2);
}

TEST(PlotCanvas, ColorNames) {
    struct Case {
        const char* name;
        double r, g, b;
    };
    const Case cases[] = {
        {"g", 0, 0.5, 0},
        {"green", 0, 128 / 255.0, 0},
        {"b", 0, 0, 1},
        {"blue", 0, 0, 1},
        {"r", 1, 0, 0},
        {"red", 1, 0, 0},
        {"y", 0.75, 0.75, 0},
        {"yellow", 1, 1, 0},
        {"violet", 238 / 255.0, 130 / 255.0, 238 / 255.0},
        {"orange", 1, 165 / 255.0, 0},
        {"grey", 128 / 255.0, 128 / 255.0, 128 / 255.0},
        {"gray", 128 / 255.0, 128 / 255.0, 128 / 255.0},
        {"brown", 165 / 255.0, 42 / 255.0, 42 / 255.0},
        {"k", 0, 0, 0},
        {"black", 0, 0, 0},
        {"white", 1, 1, 1},
        {"w", 1, 1, 1},  // the one-letter name of white
        {"C0", 31 / 255.0, 119 / 255.0, 180 / 255.0},
        {"Blue", 0, 0, 0},  // case-sensitive
        {"", 0, 0, 0},
        {"purple", 0, 0, 0},
    };
    for (const Case& k : cases) {
        const ColorRgb c = colorByName(k.name);
        EXPECT_EQ(c.r, float(k.r)) << k.name;
        EXPECT_EQ(c.g, float(k.g)) << k.name;
        EXPECT_EQ(c.b, float(k.b)) << k.name;
    }
    const ColorRgb none = colorByName(static_cast<const char*>(nullptr));
    EXPECT_EQ(none.r + none.g + none.b, 0.0f);
    EXPECT_NE(colorByName("g").g, colorByName("green").g);
}

TEST(PlotCanvas, ColorMap) {
    const ColorRgb white = colorMap(std::nan(""));
    EXPECT_EQ(white.r, 1.0f);
    EXPECT_EQ(white.g, 1.0f);
    EXPECT_EQ(white.b, 1.0f);
    const ColorRgb lo = colorMap(-3.0), zero = colorMap(0.0);
    EXPECT_EQ(lo.r, zero.r);
    EXPECT_EQ(lo.b, zero.b);
    EXPECT_EQ(zero.r + zero.g + zero.b, 0.0f);
    const ColorRgb q = colorMap(0.25);
    EXPECT_NEAR(q.r, 0.50098, 1e-5);
    EXPECT_NEAR(q.g, 0.01581, 1e-5);
    EXPECT_NEAR(q.b, 0.99998, 1e-5);
    const ColorRgb h = colorMap(0.5);
    EXPECT_NEAR(h.r, 0.70849, 1e-5);
    EXPECT_NEAR(h.g, 0.12648, 1e-5);
    EXPECT_EQ(h.b, 0.0f);
    const ColorRgb one = colorMap(7.0);
    EXPECT_EQ(one.r, 1.0f);
    EXPECT_EQ(one.g, 1.0f);
    EXPECT_EQ(one.b, 0.0f);
    // 256 steps: values inside one step give one colour.
    EXPECT_EQ(colorMap(0.5).r, colorMap(0.5 + 0.0015).r);
}

// The colour map is the step floor(clamped v * 255 + 0.5) of the 256
// precomputed colours, bit for bit: on every step, on each side of every
// step's rounding edge, at the ends, beyond them and for infinities.
TEST(PlotCanvas, ColorMapPicksTheRoundedStep) {
    auto expected = [](double v) {
        v = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
        const double q = std::floor(v * 255.0 + 0.5) / 255.0;
        return ColorRgb{float(std::sqrt(q)), float(q * q * q), float(std::max(0.0, std::sin(2.0 * 3.141592653589793 * q)))};
    };
    DoubleArray values = {0.0, -0.0, 1.0, -1e-300, 1e-300, -7.5, 7.5, 1.0 + 1e-16, std::nextafter(1.0, 2.0),
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                          std::numeric_limits<double>::denorm_min()};
    for (int k = 0; k <= 256; ++k) {
        const double step = k / 255.0, edge = (k + 0.5) / 255.0;
        for (double v : {step, edge, std::nextafter(edge, 0.0), std::nextafter(edge, 2.0), std::nextafter(step, 0.0),
                         std::nextafter(step, 2.0)})
            values.push_back(v);
    }
    for (int k = 0; k < 100000; ++k) values.push_back(-0.1 + 1.2 * k / 99999.0);
    for (double v : values) {
        const ColorRgb got = colorMap(v), want = expected(v);
        ASSERT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b) << v;
    }
}

}  // namespace
}  // namespace qv
