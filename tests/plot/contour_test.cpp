// Contour lines by marching squares, filled level bands by triangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "plot/contour.h"

namespace qv {
namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

bool isWhite(ColorRgb c) { return c.r == 1.0f && c.g == 1.0f && c.b == 1.0f; }
bool same(ColorRgb a, ColorRgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// A grid of nx x ny nodes at canvas (l * step, k * step).
struct Grid {
    int32_t nx, ny;
    DoubleArray px, py, z;
};
Grid gridOf(int32_t nx, int32_t ny, double step, const DoubleArray& z) {
    Grid g{nx, ny, {}, {}, z};
    for (int32_t k = 0; k < ny; ++k)
        for (int32_t l = 0; l < nx; ++l) {
            g.px.push_back(l * step);
            g.py.push_back(k * step);
        }
    return g;
}

using Point = std::pair<double, double>;
std::vector<std::pair<Point, Point>> sortedSegments(const std::vector<ContourSegment>& segs) {
    std::vector<std::pair<Point, Point>> out;
    for (const ContourSegment& s : segs) {
        Point a{s.xa, s.ya}, b{s.xb, s.yb};
        if (b < a) std::swap(a, b);
        out.push_back({a, b});
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(PlotContour, EveryOneSegmentCaseJoinsTheTwoCrossedSides) {
    // One cell, corners c0 (0,0), c1 (10,0), c2 (10,10), c3 (0,10); a corner
    // is 1 when its bit is set in the case number, else 0; level 0.5 crosses
    // the middle of every side whose corners differ.
    const Point corner[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int c = 0; c < 16; ++c) {
        if (c == 5 || c == 10) continue;
        SCOPED_TRACE(c);
        DoubleArray zc(4);
        for (int i = 0; i < 4; ++i) zc[i] = (c >> i) & 1;
        // Node order k * nx + l: (0,0) c0, (0,1) c1, (1,0) c3, (1,1) c2.
        const Grid g = gridOf(2, 2, 10.0, {zc[0], zc[1], zc[3], zc[2]});
        std::vector<ContourSegment> segs;
        contourLevelSegments(g.px, g.py, g.z, 2, 2, 0.5, segs);
        std::vector<Point> mids;
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            if (((c >> i) & 1) != ((c >> j) & 1))
                mids.push_back({(corner[i].first + corner[j].first) / 2, (corner[i].second + corner[j].second) / 2});
        }
        if (mids.empty()) {
            EXPECT_TRUE(segs.empty());
            continue;
        }
        ASSERT_EQ(segs.size(), 1u);
        std::sort(mids.begin(), mids.end());
        EXPECT_EQ(sortedSegments(segs), (std::vector<std::pair<Point, Point>>{{mids[0], mids[1]}}));
    }
}

TEST(PlotContour, SaddleCellSplitsByTheMeanOfItsCorners) {
    // Values 0, 1 on the first row and 1, 0 on the second: corners c1 and c3
    // are high, the cell mean is 0.5.
    const Grid g = gridOf(2, 2, 10.0, {0, 1, 1, 0});
    struct Case {
        double level;
        std::vector<std::pair<Point, Point>> want;
    };
    const double f = 10.0 * 0.4;  // where level 0.4 crosses a side, from its low corner
    const Case cases[] = {
        // The mean is not above the level: the high corners are cut off alone.
        {0.5, {{{0, 5}, {5, 10}}, {{5, 0}, {10, 5}}}},
        // The mean is above the level: the low corners c0 and c2 are cut off.
        {0.4, {{{0, f}, {f, 0}}, {{10 - f, 10}, {10, 10 - f}}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.level);
        std::vector<ContourSegment> segs;
        contourLevelSegments(g.px, g.py, g.z, 2, 2, k.level, segs);
        const auto got = sortedSegments(segs);
        ASSERT_EQ(got.size(), k.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first.first, k.want[i].first.first, 1e-12);
            EXPECT_NEAR(got[i].first.second, k.want[i].first.second, 1e-12);
            EXPECT_NEAR(got[i].second.first, k.want[i].second.first, 1e-12);
            EXPECT_NEAR(got[i].second.second, k.want[i].second.second, 1e-12);
        }
    }
}

TEST(PlotContour, NaNCellsAndShortGridsDrawNoLines) {
    // 3 x 2 nodes, two cells; the NaN at node (0, 2) removes only the right cell.
    const Grid g = gridOf(3, 2, 10.0, {0, 0, kNan, 1, 1, 1});
    std::vector<ContourSegment> segs;
    contourLevelSegments(g.px, g.py, g.z, 3, 2, 0.5, segs);
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_LE(std::max(segs[0].xa, segs[0].xb), 10.0);
    segs.clear();
    contourLevelSegments(g.px, g.py, g.z, 3, 3, 0.5, segs);  // arrays shorter than the grid
    contourLevelSegments(g.px, g.py, g.z, 1, 6, 0.5, segs);  // no cell
    EXPECT_TRUE(segs.empty());
}

TEST(PlotContour, BandColorsAndBandIndex) {
    const DoubleArray two = {0, 1};
    const std::vector<ColorRgb> one = contourBandColors(two);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(same(one[0], colorMap(0.5)));
    EXPECT_TRUE(contourBandColors(DoubleArray{3}).empty());
    // Equal levels: span 1, every band in the colour of 0; a NaN level gives white.
    EXPECT_TRUE(same(contourBandColors(DoubleArray{2, 2})[0], colorMap(0.0)));
    EXPECT_TRUE(isWhite(contourBandColors(DoubleArray{0, kNan, 1})[0]));

    const DoubleArray levels = {0, 1, 2, 4, 8};
    const std::pair<double, int32_t> cases[] = {
        {-5, 0}, {0, 0}, {0.99, 0}, {1, 1}, {3.9, 2}, {4, 3}, {7.99, 3}, {8, 3}, {100, 3}, {kInf, 3}, {-kInf, 0},
    };
    for (const auto& [value, band] : cases) EXPECT_EQ(contourBandIndex(levels, value), band) << value;
}

// The pixels a triangle sets on a fresh canvas (one band covering everything).
std::vector<std::pair<int, int>> filled(ContourVertex a, ContourVertex b, ContourVertex c,
                                        const PixelClip& clip = PixelClip()) {
    Canvas canvas;
    resizeCanvas(canvas, 24, 24);
    const DoubleArray levels = {-1e9, 1e9};
    const std::vector<ColorRgb> colors = {ColorRgb{0, 0, 0}};
    fillContourTriangle(canvas, a, b, c, levels, colors, clip);
    std::vector<std::pair<int, int>> px;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            if (!isWhite(pixelAt(canvas, x, y))) px.push_back({x, y});
    if (!px.empty()) {
        EXPECT_LE(canvas.inkMinX, px.front().first);
        EXPECT_LE(canvas.inkMinY, px.front().second);
        EXPECT_GE(canvas.inkMaxY, px.back().second);
    }
    return px;
}

TEST(PlotContour, TrianglesSharingAnEdgeFillItsPixelsOnce) {
    // Each square is split along an edge that runs through pixel centres; the
    // two halves, in either vertex order, cover the square exactly once.
    struct Case {
        const char* what;
        ContourVertex a, b, c, d;  // square corners; halves (a, b, d) and (a, d, c)
    };
    const Case cases[] = {
        {"diagonal through centres", {0.5, 0.5, 0}, {10.5, 0.5, 0}, {0.5, 10.5, 0}, {10.5, 10.5, 0}},
        {"anti-diagonal", {10.5, 0.5, 0}, {0.5, 0.5, 0}, {10.5, 10.5, 0}, {0.5, 10.5, 0}},
        {"integer corners", {0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}},
        {"slanted quad", {1.5, 2.5, 0}, {12.5, 0.5, 0}, {3.5, 14.5, 0}, {15.5, 12.5, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto first = filled(k.a, k.b, k.d);
        auto second = filled(k.a, k.d, k.c);
        auto secondReversed = filled(k.a, k.c, k.d);
        EXPECT_EQ(second, secondReversed);  // orientation does not matter
        std::vector<std::pair<int, int>> both;
        std::set_intersection(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(both));
        EXPECT_TRUE(both.empty()) << both.size() << " pixels filled twice";
        EXPECT_GT(first.size(), 20u);
        EXPECT_GT(second.size(), 20u);
    }
    // The axis-aligned square 0..10 is covered completely: 100 pixels.
    auto a = filled({0, 0, 0}, {10, 0, 0}, {10, 10, 0});
    auto b = filled({0, 0, 0}, {10, 10, 0}, {0, 10, 0});
    EXPECT_EQ(a.size() + b.size(), 100u);
}

TEST(PlotContour, DegenerateAndClippedTriangles) {
    EXPECT_TRUE(filled({0, 0, 0}, {5, 5, 0}, {10, 10, 0}).empty());         // collinear
    EXPECT_TRUE(filled({1, 1, 0}, {1, 1, 0}, {8, 3, 0}).empty());           // two equal corners
    EXPECT_TRUE(filled({kNan, 0, 0}, {10, 0, 0}, {0, 10, 0}).empty());      // NaN corner
    EXPECT_TRUE(filled({-kInf, 0, 0}, {10, 0, 0}, {0, 10, 0}).empty());     // infinite corner
    EXPECT_TRUE(filled({-1e300, 0, 0}, {1e300, 0, 0}, {0, 1e300, 0}).empty());  // area overflows
    // Huge but finite: the clip bounds the work; the clip's last column and row stay empty.
    const PixelClip clip{2, 3, 12, 13};
    const auto px = filled({-1e9, -1e9, 0}, {1e9, -1e9, 0}, {0, 1e9, 0}, clip);
    ASSERT_EQ(px.size(), 100u);
    EXPECT_EQ(px.front(), std::make_pair(2, 3));
    EXPECT_EQ(px.back(), std::make_pair(11, 12));
}

TEST(PlotContour, FilledTrianglesTakeTheBandOfTheInterpolatedValue) {
    Canvas canvas;
    resizeCanvas(canvas, 40, 10);
    const DoubleArray levels = {0, 1, 2, 3};
    const std::vector<ColorRgb> colors = contourBandColors(levels);
    // Value runs from -1 at x = 0 to 5 at x = 30, constant down the columns.
    fillContourTriangle(canvas, {0, 0, -1}, {30, 0, 5}, {0, 30, -1}, levels, colors, {0, 0, 40, 10});
    fillContourTriangle(canvas, {30, 0, 5}, {30, 30, 5}, {0, 30, -1}, levels, colors, {0, 0, 40, 10});
    for (int x = 0; x < 30; ++x) {
        const double v = -1.0 + (x + 0.5) / 30.0 * 6.0;
        const int band = v < 1 ? 0 : (v < 2 ? 1 : 2);  // below the first level: first band; above: last
        EXPECT_TRUE(same(pixelAt(canvas, x, 5), colors[size_t(band)])) << x;
    }
    EXPECT_TRUE(isWhite(pixelAt(canvas, 30, 5)));
}

// The filled triangle pixel by pixel, as plainly as it can be said: every
// pixel of the clipped bounding box tested against the three edges, the value
// interpolated and its band looked up among all levels. The fast paths of
// fillContourTriangle (one run a row, bands bounded by the corners, one band
// for a whole triangle) must give exactly these pixels, colours and ink.
void referenceTriangle(Canvas& canvas, ContourVertex a, ContourVertex b, ContourVertex c, const DoubleArray& levels,
                       const std::vector<ColorRgb>& colors, const PixelClip& clip) {
    auto edge = [](const ContourVertex& u, const ContourVertex& v, double x, double y) {
        return (y - u.y) * (v.x - u.x) - (x - u.x) * (v.y - u.y);
    };
    auto owns = [](const ContourVertex& u, const ContourVertex& v) {
        return v.y - u.y < 0.0 || (v.y - u.y == 0.0 && v.x - u.x > 0.0);
    };
    double area = (c.y - a.y) * (b.x - a.x) - (c.x - a.x) * (b.y - a.y);
    if (!std::isfinite(area) || area == 0.0) return;
    if (area < 0.0) {
        std::swap(b, c);
        area = -area;
    }
    const int64_t r0 = std::max<int64_t>({pixelFloor(std::min({a.y, b.y, c.y})), clip.minY, 0});
    const int64_t r1 = std::min<int64_t>({pixelCeil(std::max({a.y, b.y, c.y})), clip.maxY, canvas.height});
    const int64_t c0 = std::max<int64_t>({pixelFloor(std::min({a.x, b.x, c.x})), clip.minX, 0});
    const int64_t c1 = std::min<int64_t>({pixelCeil(std::max({a.x, b.x, c.x})), clip.maxX, canvas.width});
    int64_t minX = c1, minY = r1, maxX = -1, maxY = -1;
    for (int64_t row = r0; row < r1; ++row)
        for (int64_t col = c0; col < c1; ++col) {
            const double x = col + 0.5, y = row + 0.5;
            const double eAB = edge(a, b, x, y), eBC = edge(b, c, x, y), eCA = edge(c, a, x, y);
            if (!(eAB >= 0.0 && eBC >= 0.0 && eCA >= 0.0)) continue;
            if ((eAB == 0.0 && !owns(a, b)) || (eBC == 0.0 && !owns(b, c)) || (eCA == 0.0 && !owns(c, a))) continue;
            const double value = (eBC * a.z + eCA * b.z + eAB * c.z) / area;
            if (std::isnan(value)) continue;
            const ColorRgb color = colors[size_t(contourBandIndex(levels, value))];
            float* p = canvas.rgb.data() + (size_t(row) * size_t(canvas.width) + size_t(col)) * 3;
            p[0] = color.r;
            p[1] = color.g;
            p[2] = color.b;
            minX = std::min(minX, col);
            minY = std::min(minY, row);
            maxX = std::max(maxX, col);
            maxY = std::max(maxY, row);
        }
    // The tiles of the box of the pixels set are marked.
    if (maxX >= 0) markInkBox(canvas, int32_t(minX), int32_t(minY), int32_t(maxX), int32_t(maxY));
}

::testing::AssertionResult sameCanvas(const Canvas& got, const Canvas& want) {
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            if (!same(pixelAt(got, x, y), pixelAt(want, x, y)))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
    if (got.inkMinX != want.inkMinX || got.inkMinY != want.inkMinY || got.inkMaxX != want.inkMaxX ||
        got.inkMaxY != want.inkMaxY)
        return ::testing::AssertionFailure() << "ink box differs";
    if (got.inkTiles != want.inkTiles) return ::testing::AssertionFailure() << "ink tiles differ";
    return ::testing::AssertionSuccess();
}

TEST(PlotContour, FilledTrianglesMatchThePixelByPixelFill) {
    const double below1 = std::nextafter(1.0, 0.0), above1 = std::nextafter(1.0, 2.0);
    struct Case {
        const char* what;
        ContourVertex a, b, c;
    };
    const Case triangles[] = {
        {"one band", {3.2, 4.1, 0.2}, {40.7, 9.3, 0.4}, {12.5, 37.9, 0.3}},
        {"corners on levels", {3.2, 4.1, 1.0}, {40.7, 9.3, 1.0}, {12.5, 37.9, 2.0}},
        {"corners a rounding below and above a level", {0.3, 0.6, below1}, {50.2, 3.3, below1}, {20.1, 60.4, above1}},
        {"corners a rounding below a level", {0.3, 0.6, below1}, {50.2, 3.3, below1}, {20.1, 60.4, below1}},
        {"many bands", {1.0, 1.0, -3.0}, {60.0, 5.0, 9.0}, {30.0, 60.0, 1.5}},
        {"sliver", {0.0, 0.0, 0.5}, {63.0, 0.7, 0.5}, {31.0, 0.36, 0.5}},
        {"flat sliver on pixel centres", {0.5, 10.5, 0.5}, {60.5, 10.5, 0.6}, {30.5, 11.5, 0.7}},
        {"edges through pixel centres", {0.5, 0.5, 0.1}, {30.5, 30.5, 0.2}, {0.5, 30.5, 0.3}},
        {"same triangle, other order", {0.5, 0.5, 0.1}, {0.5, 30.5, 0.3}, {30.5, 30.5, 0.2}},
        {"an infinite corner value", {2.0, 2.0, kInf}, {40.0, 5.0, 0.5}, {10.0, 40.0, 0.5}},
        {"huge corner values", {2.0, 2.0, 1e200}, {40.0, 5.0, 1e200}, {10.0, 40.0, 1e200}},
        {"huge sides and values", {-1e80, -1e80, -1e150}, {1e80, -1e80, 0.3}, {0.0, 1e80, -1e150}},
        {"beyond the canvas", {-30.0, -20.0, 0.5}, {90.0, 10.0, 0.5}, {20.0, 95.0, 0.6}},
        {"one pixel", {5.2, 5.2, 0.5}, {5.9, 5.3, 0.5}, {5.4, 5.8, 0.5}},
    };
    struct Levels {
        const char* what;
        DoubleArray levels;
    };
    const Levels levelSets[] = {
        {"ascending", {0, 1, 2, 3}},
        {"two", {0, 1}},
        {"repeated level", {0, 1, 1, 2}},
        {"dense round 1", {0, below1, 1, above1, 2}},
        {"out of order", {2, 0, 1, 3}},
        {"with NaN", {0, kNan, 2}},
        {"infinite ends", {-kInf, 0.45, 1, kInf}},
    };
    const PixelClip clips[] = {PixelClip(), PixelClip{4, 3, 50, 41}};
    for (const Levels& set : levelSets) {
        const std::vector<ColorRgb> colors = contourBandColors(set.levels);
        for (const Case& k : triangles) {
            for (const PixelClip& clip : clips) {
                SCOPED_TRACE(std::string(set.what) + ", " + k.what + (clip.minX > 0 ? ", clipped" : ""));
                Canvas got, want;
                resizeCanvas(got, 64, 64);
                resizeCanvas(want, 64, 64);
                fillContourTriangle(got, k.a, k.b, k.c, set.levels, colors, clip);
                referenceTriangle(want, k.a, k.b, k.c, set.levels, colors, clip);
                EXPECT_TRUE(sameCanvas(got, want));
            }
        }
    }
}

TEST(PlotContour, FilledSetMatchesItsTrianglesFilledOneByOne) {
    // A 7 x 6 grid with uneven node positions, a NaN node and a value per
    // node spread over the levels: drawContours (which looks up each node's
    // band once) against every triangle filled by the plain rule.
    const AxesMapping map{0, 0, 60, 50, 0, 6, 0, 5};
    const PixelClip clip = pixelClipOf(map);
    ContourSet set;
    set.nx = 7;
    set.ny = 6;
    for (int k = 0; k < 6; ++k)
        for (int l = 0; l < 7; ++l) {
            set.x.push_back(l + 0.13 * std::sin(k * 3.0 + l));
            set.y.push_back(k + 0.11 * std::cos(k + l * 2.0));
            set.z.push_back(k == 0 ? 1.0 : std::sin(0.9 * k * l) * 2.0 + 1.0);
        }
    set.z[17] = kNan;
    for (const DoubleArray& levels : {DoubleArray{-1, 0, 1, 2, 3}, DoubleArray{1, 1.5, 2}, DoubleArray{3, 1, 2}}) {
        set.levels = levels;
        Canvas got, want;
        resizeCanvas(got, 64, 64);
        resizeCanvas(want, 64, 64);
        drawContours(got, set, map, clip);
        const std::vector<ColorRgb> colors = contourBandColors(levels);
        auto node = [&](int k, int l) {
            const size_t i = size_t(k * 7 + l);
            return ContourVertex{map.px(set.x[i]), map.py(set.y[i]), set.z[i]};
        };
        for (int k = 1; k < 6; ++k)
            for (int l = 0; l + 1 < 7; ++l) {
                const ContourVertex a = node(k - 1, l), b = node(k - 1, l + 1), c = node(k, l), d = node(k, l + 1);
                const bool va = !std::isnan(a.z), vb = !std::isnan(b.z), vc = !std::isnan(c.z), vd = !std::isnan(d.z);
                if (va && vb && vc && vd) {
                    referenceTriangle(want, a, b, d, levels, colors, clip);
                    referenceTriangle(want, a, d, c, levels, colors, clip);
                } else if (int(va) + int(vb) + int(vc) + int(vd) == 3) {
                    if (!va) referenceTriangle(want, b, c, d, levels, colors, clip);
                    if (!vb) referenceTriangle(want, a, c, d, levels, colors, clip);
                    if (!vc) referenceTriangle(want, a, b, d, levels, colors, clip);
                    if (!vd) referenceTriangle(want, a, b, c, levels, colors, clip);
                }
            }
        EXPECT_TRUE(sameCanvas(got, want)) << levels.size() << " levels";
    }
}

TEST(PlotContour, FilledSetCellsAndMissingNodes) {
    // A 3 x 3 grid over data 0..2 mapped onto canvas 0..20 (y up).
    const AxesMapping map{0, 0, 20, 20, 0, 2, 0, 2};
    const PixelClip clip = pixelClipOf(map);
    ContourSet set;
    set.nx = set.ny = 3;
    for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) {
            set.x.push_back(l);
            set.y.push_back(k);
            set.z.push_back(0.5);
        }
    set.levels = {0, 1};
    auto count = [&](const ContourSet& s) {
        Canvas canvas;
        resizeCanvas(canvas, 30, 30);
        drawContours(canvas, s, map, clip);
        int n = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                if (!isWhite(pixelAt(canvas, x, y))) {
                    ++n;
                    EXPECT_TRUE(same(pixelAt(canvas, x, y), colorMap(0.5)));
                    EXPECT_LT(x, 20);
                    EXPECT_LT(y, 20);
                }
        return n;
    };
    EXPECT_EQ(count(set), 400);
    ContourSet oneMissing = set;
    oneMissing.z[0] = kNan;  // the lower-left cell keeps one triangle of its three other nodes
    const int withOne = count(oneMissing);
    EXPECT_GT(withOne, 400 - 100);
    EXPECT_LT(withOne, 400);
    ContourSet twoMissing = set;
    twoMissing.z[0] = kNan;
    twoMissing.x[1] = kNan;  // two bad nodes of the lower-left cell: it draws nothing
    EXPECT_LE(count(twoMissing), 300);
    ContourSet oneLevel = set;
    oneLevel.levels = {0.5};
    EXPECT_EQ(count(oneLevel), 0);
    ContourSet shortArrays = set;
    shortArrays.z.pop_back();
    EXPECT_EQ(count(shortArrays), 0);
    ContourSet lines = set;
    lines.asLines = true;
    lines.lineWidth = 2;
    lines.levels.clear();
    EXPECT_EQ(count(lines), 0);
}

TEST(PlotContour, LineSetIsBlendedOnceWithinTheClip) {
    // Two levels whose lines overlap (a steep step) would darken each other if
    // blended one by one; the set is blended once, so every pixel is at most
    // the set's colour at full coverage (never beyond a single blend).
    const AxesMapping map{0, 0, 20, 20, 0, 2, 0, 2};
    ContourSet set;
    set.nx = set.ny = 3;
    for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) {
            set.x.push_back(l);
            set.y.push_back(k);
            set.z.push_back(l == 0 ? 0.0 : 1.0);
        }
    set.levels = {0.5, 0.50001};
    set.asLines = true;
    set.lineWidth = 3;
    set.color = {0.5f, 0.5f, 0.5f};
    Canvas canvas;
    resizeCanvas(canvas, 30, 30);
    drawContours(canvas, set, map, {0, 0, 12, 25});
    int inked = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const ColorRgb c = pixelAt(canvas, x, y);
            if (isWhite(c)) continue;
            ++inked;
            EXPECT_GE(c.r, 0.5f - 1e-6f);  // one blend towards grey at most
            EXPECT_LE(x, 12);
        }
    EXPECT_GT(inked, 40);  // a vertical line at x = 5 over rows 0..20
}

}  // namespace
}  // namespace qv
