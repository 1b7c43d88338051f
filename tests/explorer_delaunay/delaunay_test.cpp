// Delaunay triangulation: the small cases with known answers, degenerate
// input, and the structural invariants on random sets and integer grids.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "delaunay_check.h"
#include "explorer_common/delaunay.h"

using namespace qv;
using namespace qv::testing_delaunay;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

DoubleArray randomPoints(int64_t n, uint64_t seed, double scale = 1.0) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0.0, scale);
    DoubleArray c(size_t(2 * n));
    for (double& v : c) v = u(rng);
    return c;
}

DoubleArray integerGrid(int64_t columns, int64_t rows, double step = 1.0) {
    DoubleArray c;
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t k = 0; k < columns; ++k) {
            c.push_back(double(k) * step);
            c.push_back(double(r) * step);
        }
    return c;
}

// Indices of the points that appear in some triangle.
std::vector<bool> usedPoints(const DelaunayTriangulation& tri) {
    std::vector<bool> used(size_t(tri.pointCount), false);
    for (int64_t p : tri.triangles) used[size_t(p)] = true;
    return used;
}

}  // namespace

TEST(Delaunay, OneTriangleIsClockwiseWithYUpAndHasNoNeighbours) {
    const DoubleArray c = {0, 0, 1, 0, 0, 1};
    DelaunayTriangulation tri;
    ASSERT_TRUE(delaunayTriangulate(tri, c));
    ASSERT_EQ(tri.triangles.size(), 3u);
    EXPECT_GT(delaunayOrient(c, tri.triangles[0], tri.triangles[1], tri.triangles[2]), 0.0);
    EXPECT_EQ(tri.halfedges, Int64Array({-1, -1, -1}));
    expectValidTriangulation(tri, true);
}

TEST(Delaunay, UnitSquareMakesTwoTrianglesSharingOneEdge) {
    const DoubleArray c = {0, 0, 1, 0, 1, 1, 0, 1};
    DelaunayTriangulation tri;
    ASSERT_TRUE(delaunayTriangulate(tri, c));
    ASSERT_EQ(tri.triangles.size(), 6u);
    int64_t paired = 0;
    for (int64_t h : tri.halfedges) paired += h != -1;
    EXPECT_EQ(paired, 2);
    expectValidTriangulation(tri, true);
}

TEST(Delaunay, DegenerateSetsGiveFalseAndEmptyLists) {
    const struct {
        const char* name;
        DoubleArray coords;
    } cases[] = {
        {"no point", {}},
        {"two points", {0, 0, 1, 1}},
        {"five on one line", {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}},
        {"five on a vertical line", {3, 0, 3, 1, 3, 2, 3, 3, 3, 4}},
        {"three identical", {2, 5, 2, 5, 2, 5}},
        {"all NaN", {kNaN, 0, 1, kNaN, kNaN, kNaN}},
        {"two finite, one infinite", {0, 0, 1, 0, kInf, 1}},
        {"collinear with NaN points", {0, 0, kNaN, 5, 1, 1, 2, 2, 7, kNaN}},
        {"coordinates beyond squaring", {1e300, 0, -1e300, 0, 0, 1e300}},
        {"odd trailing value only", {0, 0, 1, 0, 0}},
    };
    for (const auto& k : cases) {
        DelaunayTriangulation tri;
        tri.triangles = {1, 2, 3};  // a previous build's result is replaced
        tri.halfedges = {-1, -1, -1};
        EXPECT_FALSE(delaunayTriangulate(tri, k.coords)) << k.name;
        EXPECT_TRUE(tri.triangles.empty()) << k.name;
        EXPECT_TRUE(tri.halfedges.empty()) << k.name;
    }
}

TEST(Delaunay, PointsLeftOutLeaveTheOthersTriangulatedAsWithoutThem) {
    // A base set, then the same set with extra points that must take part in
    // no triangle: an exact copy, copies within 2^-52, and non-finite points.
    const double eps = std::ldexp(1.0, -52);
    const DoubleArray base = randomPoints(40, 5);
    const struct {
        const char* name;
        DoubleArray extra;
        int64_t twin;  // the point the extra one may stand in for
    } cases[] = {
        {"exact copy", {base[10], base[11]}, 5},
        {"within 2^-52 of a point", {base[20] + eps, base[21] - eps}, 10},
        {"NaN x", {kNaN, 0.5}, -1},
        {"infinite y", {0.5, -kInf}, -1},
        {"both NaN", {kNaN, kNaN}, -1},
    };
    DelaunayTriangulation plain;
    ASSERT_TRUE(delaunayTriangulate(plain, base));
    for (const auto& k : cases) {
        DoubleArray c = base;
        c.insert(c.end(), k.extra.begin(), k.extra.end());
        DelaunayTriangulation tri;
        ASSERT_TRUE(delaunayTriangulate(tri, c)) << k.name;
        expectValidTriangulation(tri, true, 1e-12);
        // Which copy of a duplicate survives depends on the sweep order; map
        // the extra point onto its twin before comparing.
        Int64Array mapped = tri.triangles;
        for (int64_t& p : mapped)
            if (p == 40) p = k.twin;
        EXPECT_EQ(triangleSet(mapped), triangleSet(plain.triangles)) << k.name;
        EXPECT_EQ(tri.triangles.size(), plain.triangles.size()) << k.name;
    }
}

TEST(Delaunay, NearPointsAreDroppedOnlyWithin2ToMinus52) {
    // A square with three seed points near its centre (points 4, 5, 6) and
    // two more points 7 and 8. Point 8 lies 2^-52 or closer in both
    // coordinates to its partner, an ordinary point (7) or the third seed
    // (6, with 7 an exact copy of it): one of the two is left out. A larger
    // gap in either coordinate keeps both.
    const double eps = std::ldexp(1.0, -52);
    const struct {
        double x, y, dx, dy;
        int64_t partner;
        bool kept;
    } cases[] = {
        {1.8, 0.2, eps, eps, 7, false},      {1.8, 0.2, eps, 0.0, 7, false},
        {1.8, 0.2, 0.0, -eps, 7, false},     {1.8, 0.2, 2 * eps, 0.0, 7, true},
        {1.8, 0.2, 0.0, 2 * eps, 7, true},   {1.06, 0.9, eps, -eps, 6, false},
        {1.06, 0.9, -2 * eps, 0.0, 6, true},
    };
    for (const auto& k : cases) {
        const DoubleArray c = {0, 0, 2, 0, 2, 2, 0, 2, 1, 1, 0.9, 1.05, 1.06, 0.9,
                               k.x, k.y, k.x + k.dx, k.y + k.dy};
        DelaunayTriangulation tri;
        ASSERT_TRUE(delaunayTriangulate(tri, c));
        const std::vector<bool> used = usedPoints(tri);
        SCOPED_TRACE(::testing::Message() << k.x << " + " << k.dx << ", " << k.y << " + " << k.dy);
        EXPECT_EQ(used[size_t(k.partner)] && used[8], k.kept);
        EXPECT_TRUE(used[size_t(k.partner)] || used[8]);
    }
}

TEST(Delaunay, RandomSetsKeepEveryInvariant) {
    for (int64_t n : {3, 4, 5, 10, 100, 1000}) {
        for (uint64_t seed = 1; seed <= 3; ++seed) {
            const DoubleArray c = randomPoints(n, seed * 977 + uint64_t(n));
            DelaunayTriangulation tri;
            ASSERT_TRUE(delaunayTriangulate(tri, c));
            SCOPED_TRACE(::testing::Message() << "n " << n << " seed " << seed);
            expectValidTriangulation(tri, true, 1e-12);
            // General position: every point is used, 2n - h - 2 triangles.
            int64_t hull = 0;
            for (int64_t e : tri.halfedges) hull += e == -1;
            EXPECT_EQ(int64_t(tri.triangles.size() / 3), 2 * n - hull - 2);
        }
    }
}

TEST(Delaunay, IntegerGridsAreExactlyDelaunayWithEveryPointUsed) {
    // Cocircular points everywhere; the predicates are exact on small integers.
    const struct {
        int64_t columns, rows;
        double step;
    } cases[] = {{2, 2, 1}, {3, 3, 1}, {10, 7, 1}, {25, 25, 1}, {40, 3, 1},
                 {12, 12, std::ldexp(1.0, 200)}, {12, 12, std::ldexp(1.0, -20)}};
    for (const auto& k : cases) {
        const DoubleArray c = integerGrid(k.columns, k.rows, k.step);
        DelaunayTriangulation tri;
        ASSERT_TRUE(delaunayTriangulate(tri, c));
        SCOPED_TRACE(::testing::Message() << k.columns << " x " << k.rows << " step " << k.step);
        expectValidTriangulation(tri, true, 0.0);
        // Every grid point is in a triangle; the triangles tile the rectangle.
        const std::vector<bool> used = usedPoints(tri);
        EXPECT_EQ(std::count(used.begin(), used.end(), true), k.columns * k.rows);
        EXPECT_EQ(int64_t(tri.triangles.size() / 3), 2 * (k.columns - 1) * (k.rows - 1));
    }
}

TEST(Delaunay, PowerOfTwoScalingGivesTheSameTriangles) {
    // Scaling by 2^k is exact, so large and small coordinates triangulate
    // alike (as long as points stay more than 2^-52 apart).
    const DoubleArray base = randomPoints(300, 42);
    DelaunayTriangulation plain;
    ASSERT_TRUE(delaunayTriangulate(plain, base));
    for (int exponent : {-20, 100, 200}) {
        DoubleArray c = base;
        for (double& v : c) v = std::ldexp(v, exponent);
        DelaunayTriangulation tri;
        ASSERT_TRUE(delaunayTriangulate(tri, c)) << exponent;
        EXPECT_EQ(tri.triangles, plain.triangles) << exponent;
        EXPECT_EQ(tri.halfedges, plain.halfedges) << exponent;
    }
}

TEST(Delaunay, CoordinatesNearTheDoubleLimitEndWithoutHarm) {
    // Squares and in-circle values overflow here; the build must end, and
    // whatever it returns must still be a consistent half-edge structure.
    for (double scale : {1e150, 1e155, 1e200, 1e305}) {
        DoubleArray c = randomPoints(200, 9, scale);
        c.push_back(-scale);
        c.push_back(scale);
        DelaunayTriangulation tri;
        const bool built = delaunayTriangulate(tri, c);
        EXPECT_EQ(built, !tri.triangles.empty());
        EXPECT_EQ(tri.triangles.size(), tri.halfedges.size());
        for (size_t e = 0; e < tri.halfedges.size(); ++e) {
            if (tri.halfedges[e] == -1) continue;
            EXPECT_EQ(tri.halfedges[size_t(tri.halfedges[e])], int64_t(e));
        }
    }
}

TEST(Delaunay, SeedTiesGoToTheLowestIndex) {
    // Symmetric about the box centre: the four nearest points tie, the first
    // in input order is the first seed and so the hull walk's first start.
    const DoubleArray c = {-2, -2, 2, -2, 2, 2, -2, 2, 1, 0, 0, 1, -1, 0, 0, -1};
    DelaunayTriangulation tri;
    ASSERT_TRUE(delaunayTriangulate(tri, c));
    EXPECT_EQ(tri.triangles[0], 4);
    expectValidTriangulation(tri, true);
}

TEST(Delaunay, RebuildingARecordReplacesTheOldResult) {
    DelaunayTriangulation tri;
    const DoubleArray big = randomPoints(500, 3);
    ASSERT_TRUE(delaunayTriangulate(tri, big));
    const DoubleArray small = {0, 0, 1, 0, 0, 1, 1, 1};
    ASSERT_TRUE(delaunayTriangulate(tri, small));
    EXPECT_EQ(tri.pointCount, 4);
    EXPECT_EQ(tri.triangles.size(), 6u);
    expectValidTriangulation(tri, true);
}
