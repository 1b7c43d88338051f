// The shared barycentric fill: which grid nodes a triangle covers, the
// first-triangle-wins rule, the row offset and the degenerate inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "delaunay_check.h"
#include "explorer_common/delaunay.h"
#include "explorer_common/triangle_fill.h"

using namespace qv;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

DoubleArray nanGrid(const GridShape& s) { return DoubleArray(size_t(s.columns * s.rows), kNaN); }

}  // namespace

TEST(TriangleFill, OneTriangleFillsExactlyTheNodesInsideOrOnItsEdges) {
    // Corners (0,0), (6,0), (0,4) of a 10 x 8 grid; value = 1 + x + 10 y is
    // linear, so every covered node holds it exactly up to rounding.
    const DoubleArray xs = {0, 6, 0}, ys = {0, 0, 4}, vs = {1, 7, 41};
    const GridShape shape{10, 8, 0.0};
    const DoubleArray grid = interpolateLinearOnGrid(xs, ys, vs, shape);
    ASSERT_EQ(grid.size(), 80u);
    for (int64_t r = 0; r < 8; ++r)
        for (int64_t c = 0; c < 10; ++c) {
            const double v = grid[size_t(r * 10 + c)];
            const bool inside = 4 * c + 6 * r <= 24;  // x/6 + y/4 <= 1
            if (inside) EXPECT_NEAR(v, 1.0 + double(c) + 10.0 * double(r), 1e-12) << r << "," << c;
            else EXPECT_TRUE(std::isnan(v)) << r << "," << c;
        }
}

TEST(TriangleFill, RowOffsetPlacesRowsAndClipsToTheGrid) {
    // Rows sit at y = r - 3. A triangle reaching beyond the grid on every
    // side fills only the nodes inside it; value = y so each row is constant.
    const DoubleArray xs = {-50, 50, 2}, ys = {-40, -40, 60}, vs = {-40, -40, 60};
    const GridShape shape{5, 6, -3.0};
    const DoubleArray grid = interpolateLinearOnGrid(xs, ys, vs, shape);
    for (int64_t r = 0; r < 6; ++r)
        for (int64_t c = 0; c < 5; ++c) EXPECT_NEAR(grid[size_t(r * 5 + c)], double(r) - 3.0, 1e-12);
}

TEST(TriangleFill, FirstListedTriangleWinsOnASharedEdge) {
    // Two triangles share the diagonal from (0,0) to (4,4); the lower one has
    // the value 1 everywhere, the upper one 2 (separate copies of the shared
    // corners carry the two values). Nodes on the diagonal take the value of
    // the triangle listed first.
    const DoubleArray coords = {0, 0, 4, 0, 4, 4, 0, 0, 4, 4, 0, 4};
    const DoubleArray values = {1, 1, 1, 2, 2, 2};
    const GridShape shape{5, 5, 0.0};
    for (bool lowerFirst : {true, false}) {
        DoubleArray grid = nanGrid(shape);
        const Int64Array tris = lowerFirst ? Int64Array{0, 1, 2, 3, 4, 5} : Int64Array{3, 4, 5, 0, 1, 2};
        fillTrianglesOnGrid(grid, shape, coords, values, tris);
        for (int64_t r = 0; r < 5; ++r)
            for (int64_t c = 0; c < 5; ++c) {
                const double expected = c > r ? 1.0 : c < r ? 2.0 : (lowerFirst ? 1.0 : 2.0);
                EXPECT_EQ(grid[size_t(r * 5 + c)], expected) << r << "," << c;
            }
    }
}

TEST(TriangleFill, NodesAlreadyHoldingAValueAreKept) {
    const GridShape shape{3, 3, 0.0};
    DoubleArray grid = nanGrid(shape);
    grid[4] = -7.0;
    const DoubleArray coords = {0, 0, 2, 0, 0, 2};
    fillTrianglesOnGrid(grid, shape, coords, DoubleArray{5, 5, 5}, Int64Array{0, 1, 2});
    EXPECT_EQ(grid[4], -7.0);
    EXPECT_EQ(grid[0], 5.0);
    EXPECT_TRUE(std::isnan(grid[8]));
}

TEST(TriangleFill, DegenerateInputLeavesTheGridAllNaN) {
    const GridShape shape{6, 4, 0.0};
    const struct {
        const char* name;
        DoubleArray xs, ys, vs;
    } cases[] = {
        {"no point", {}, {}, {}},
        {"two points", {0, 5}, {0, 3}, {1, 2}},
        {"collinear", {0, 1, 2, 3}, {0, 1, 2, 3}, {1, 2, 3, 4}},
        {"one place", {1, 1, 1}, {2, 2, 2}, {1, 2, 3}},
        {"values too short", {0, 5, 0}, {0, 0, 3}, {1, 2}},
        {"NaN corner", {0, 5, kNaN}, {0, 0, 3}, {1, 2, 3}},
    };
    for (const auto& k : cases) {
        const DoubleArray grid = interpolateLinearOnGrid(k.xs, k.ys, k.vs, shape);
        ASSERT_EQ(grid.size(), 24u) << k.name;
        for (double v : grid) EXPECT_TRUE(std::isnan(v)) << k.name;
    }
}

TEST(TriangleFill, BadTrianglesAndShortGridsAreSkipped) {
    const GridShape shape{3, 3, 0.0};
    const DoubleArray coords = {0, 0, 2, 0, 0, 2, 2, 2};
    const DoubleArray values = {1, 1, 1, 1};
    // A zero-area triangle, a point index beyond the points, a negative one.
    DoubleArray grid = nanGrid(shape);
    fillTrianglesOnGrid(grid, shape, coords, values, Int64Array{0, 1, 1, 0, 1, 9, -1, 1, 2});
    for (double v : grid) EXPECT_TRUE(std::isnan(v));
    // A grid shorter than the shape says is left alone.
    DoubleArray shortGrid(5, kNaN);
    fillTrianglesOnGrid(shortGrid, shape, coords, values, Int64Array{0, 1, 2});
    for (double v : shortGrid) EXPECT_TRUE(std::isnan(v));
}

TEST(TriangleFill, NearCoincidentAndNearCollinearPointsStaySafe) {
    // Points a few units in the last place apart, and points along rays
    // (collinear up to rounding), as the arm maps make them. Plain rounded
    // predicates fold tiny triangles here; the exact ones must give links
    // that point back, triangles of positive area and a convex hull, and
    // every filled node must stay within the range of the data values.
    for (uint64_t seed = 0; seed < 60; ++seed) {
        std::mt19937_64 rng(seed);
        std::uniform_real_distribution<double> u(0.0, 400.0);
        DoubleArray xs, ys, vs;
        const int kind = int(seed % 3);
        for (int i = 0; i < 300; ++i) {
            double x, y;
            if (kind == 0) {  // rays from one point at five angles
                const double d = double(rng() % 1000) * 0.1, angle = double(rng() % 5) * 0.0174532925;
                x = -d * std::sin(angle) * 10.0 + 200.0;
                y = (d * std::cos(angle) - 7.971022488) * 10.0;
            } else if (kind == 1 && rng() % 2) {  // a cluster a few ulps wide
                x = 200.0 + double(rng() % 4) * std::ldexp(1.0, -44);
                y = 279.71 + double(rng() % 4) * std::ldexp(1.0, -44);
            } else if (kind == 1) {
                x = u(rng);
                y = u(rng);
            } else {  // a line with jitter below rounding
                const double t = u(rng) / 400.0;
                x = 0.1 + t * 300.0;
                y = 210.0 * t + 20.0 + double(rng() % 3) * 1e-14;
            }
            xs.push_back(x);
            ys.push_back(y);
            vs.push_back(double(rng() % 1000));
        }
        DoubleArray pairs;
        for (size_t i = 0; i < xs.size(); ++i) {
            pairs.push_back(xs[i]);
            pairs.push_back(ys[i]);
        }
        DelaunayTriangulation tri;
        delaunayTriangulate(tri, pairs);
        ASSERT_EQ(tri.triangles.size(), tri.halfedges.size());
        for (size_t e = 0; e < tri.halfedges.size(); ++e) {
            const int64_t h = tri.halfedges[e];
            if (h == -1) continue;
            ASSERT_TRUE(h >= 0 && size_t(h) < tri.halfedges.size());
            EXPECT_EQ(tri.halfedges[size_t(h)], int64_t(e));
        }
        for (int64_t p : tri.triangles) ASSERT_TRUE(p >= 0 && p < 300);
        {
            SCOPED_TRACE(::testing::Message() << "seed " << seed);
            qv::testing_delaunay::expectValidTriangulation(tri, false);
        }
        const DoubleArray grid = interpolateLinearOnGrid(xs, ys, vs, GridShape{401, 401, 0.0});
        for (double v : grid) {
            if (std::isnan(v)) continue;
            ASSERT_TRUE(v >= -1e-6 && v <= 999.0 + 1e-6) << "seed " << seed << ": " << v;
        }
    }
}
