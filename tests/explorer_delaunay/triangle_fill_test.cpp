// The shared barycentric fill: which grid nodes a triangle covers, the
// first-triangle-wins rule, the row offset and the degenerate inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
