// The triangulation and the grid fill checked against scipy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "delaunay_check.h"
#include "tests/oracle.h"
#include "explorer_common/delaunay.h"
#include "explorer_common/triangle_fill.h"

using namespace qv;

namespace {

constexpr double kHuge = std::numeric_limits<double>::infinity();

template <typename T>
std::string writeBinary(const std::string& name, const std::vector<T>& data) {
    FILE* f = fopen(name.c_str(), "wb");
    if (!f) return "";
    fwrite(data.data(), sizeof(T), data.size(), f);
    fclose(f);
    return name;
}

int runDelaunayOracle(const std::string& manifest) {
    return qvtest::runPythonOracle("tests/explorer_delaunay/delaunay_oracle.py", {manifest});
}

}  // namespace

TEST(DelaunayOracle, MatchesScipyOnRandomSetsAndIntegerGrids) {
    std::string manifest;
    std::mt19937_64 rng(20261217);
    // Random sets: uniform in a square, clustered, and in a thin strip.
    const struct {
        int64_t n;
        double width, height;
        bool clustered;
    } randomCases[] = {{3, 1, 1, false},      {50, 1, 1, false},  {2000, 1, 1, false},
                       {20000, 1, 1, false},  {3000, 1000, 1, false}, {5000, 1, 1, true},
                       {4000, 721, 361, false}};
    int index = 0;
    for (const auto& k : randomCases) {
        DoubleArray c(size_t(2 * k.n));
        std::uniform_real_distribution<double> u(0.0, 1.0);
        std::normal_distribution<double> g(0.0, 0.01);
        for (int64_t i = 0; i < k.n; ++i) {
            const double cx = k.clustered ? double(i % 7) / 7.0 : 0.0;
            c[size_t(2 * i)] = (k.clustered ? cx + g(rng) : u(rng)) * k.width;
            c[size_t(2 * i + 1)] = (k.clustered ? cx + g(rng) : u(rng)) * k.height;
        }
        DelaunayTriangulation tri;
        ASSERT_TRUE(delaunayTriangulate(tri, c));
        const std::string stem = "random" + std::to_string(index++);
        manifest += "random\t" + writeBinary(stem + "_points.bin", c) + "\t" +
                    writeBinary(stem + "_tris.bin", tri.triangles) + "\n";
    }
    // Integer grids, whole and with points missing, and integer point clouds.
    const struct {
        int64_t columns, rows;
        double keep;  // fraction of grid points kept
    } gridCases[] = {{2, 2, 1}, {30, 20, 1}, {50, 50, 1}, {100, 3, 1}, {60, 60, 0.5}, {40, 40, 0.1}};
    for (const auto& k : gridCases) {
        DoubleArray c;
        std::bernoulli_distribution keep(k.keep);
        for (int64_t r = 0; r < k.rows; ++r)
            for (int64_t q = 0; q < k.columns; ++q)
                if (k.keep >= 1 || keep(rng)) {
                    c.push_back(double(q));
                    c.push_back(double(r));
                }
        DelaunayTriangulation tri;
        ASSERT_TRUE(delaunayTriangulate(tri, c));
        const std::string stem = "grid" + std::to_string(index++);
        manifest += "grid\t" + writeBinary(stem + "_points.bin", c) + "\t" +
                    writeBinary(stem + "_tris.bin", tri.triangles) + "\n";
    }
    ASSERT_EQ(writeBinary("delaunay_manifest.txt", std::vector<char>(manifest.begin(), manifest.end())),
              "delaunay_manifest.txt");
    EXPECT_EQ(runDelaunayOracle("delaunay_manifest.txt"), 0);
}

TEST(DelaunayOracle, FillMatchesScipyLinearInterpolation) {
    std::string manifest;
    std::mt19937_64 rng(77);
    // Scattered points on the sky grid (with its row offset), on a square
    // grid with points beyond its edges, and a handful of points.
    const struct {
        int64_t n;
        GridShape shape;
        double x0, x1, y0, y1;
    } cases[] = {{3000, {721, 361, -180.0}, 0, 720, -180, 180},
                 {800, {401, 401, 0.0}, -60, 460, -30, 430},
                 {12, {50, 40, 0.0}, 0.3, 49.7, 0.2, 39.9}};
    int index = 0;
    for (const auto& k : cases) {
        std::uniform_real_distribution<double> ux(k.x0, k.x1), uy(k.y0, k.y1);
        DoubleArray xs, ys, vs, pairs;
        for (int64_t i = 0; i < k.n; ++i) {
            xs.push_back(ux(rng));
            ys.push_back(uy(rng));
            vs.push_back(std::sin(xs.back() * 0.05) * 100.0 + ys.back());
            pairs.push_back(xs.back());
            pairs.push_back(ys.back());
        }
        const DoubleArray grid = interpolateLinearOnGrid(xs, ys, vs, k.shape);
        const std::string stem = "fill" + std::to_string(index++);
        char shape[96];
        snprintf(shape, sizeof shape, "%lld\t%lld\t%.17g", (long long)k.shape.columns,
                 (long long)k.shape.rows, k.shape.rowOffset);
        manifest += "fill\t" + writeBinary(stem + "_points.bin", pairs) + "\t" +
                    writeBinary(stem + "_values.bin", vs) + "\t" + writeBinary(stem + "_grid.bin", grid) +
                    "\t" + shape + "\n";
    }
    // Sky-like input: values on a sample of whole cells of the 721 x 361
    // RaDec grid (declination rows offset by -180), and on a patch of the
    // 401 x 401 arm-map grid.
    const struct {
        GridShape shape;
        int64_t c0, c1, r0, r1;
        double keep;
    } lattices[] = {{{721, 361, -180.0}, 0, 720, -180, 180, 0.02},
                    {{401, 401, 0.0}, 120, 260, 30, 330, 0.3}};
    for (const auto& k : lattices) {
        std::bernoulli_distribution keep(k.keep);
        DoubleArray xs, ys, vs, pairs;
        for (int64_t r = k.r0; r <= k.r1; ++r)
            for (int64_t c = k.c0; c <= k.c1; ++c)
                if (keep(rng)) {
                    xs.push_back(double(c));
                    ys.push_back(double(r));
                    vs.push_back(std::cos(double(c) * 0.03) * 50.0 + std::sin(double(r) * 0.05) * 20.0);
                    pairs.push_back(xs.back());
                    pairs.push_back(ys.back());
                }
        const DoubleArray grid = interpolateLinearOnGrid(xs, ys, vs, k.shape);
        const std::string stem = "lattice" + std::to_string(index++);
        char shape[96];
        snprintf(shape, sizeof shape, "%lld\t%lld\t%.17g", (long long)k.shape.columns,
                 (long long)k.shape.rows, k.shape.rowOffset);
        manifest += "lattice\t" + writeBinary(stem + "_points.bin", pairs) + "\t" +
                    writeBinary(stem + "_values.bin", vs) + "\t" + writeBinary(stem + "_grid.bin", grid) +
                    "\t" + shape + "\n";
    }
    ASSERT_EQ(writeBinary("fill_manifest.txt", std::vector<char>(manifest.begin(), manifest.end())),
              "fill_manifest.txt");
    EXPECT_EQ(runDelaunayOracle("fill_manifest.txt"), 0);
}

namespace {

// Point sets near degeneracy, where rounding decides orientation and
// in-circle tests unless they are exact.
struct NearDegenerateSet {
    const char* name;
    DoubleArray coords;
};

// The point one unit in the last place away from x, up or down.
double ulpStep(double x, int direction) {
    return std::nextafter(x, direction > 0 ? kHuge : -kHuge);
}

std::vector<NearDegenerateSet> nearDegenerateSets() {
    std::vector<NearDegenerateSet> sets;
    // Points on a rounded line y = 0.3 x + 2.7 (coordinates above 2, so one
    // ulp is more than the 2^-52 that makes two points one), every other
    // one moved up or down by one ulp; then the line points themselves with
    // a copy one ulp above each.
    DoubleArray zigzag, doubled;
    for (int k = 0; k < 40; ++k) {
        const double x = 2.0 + k * 0.37, y = 0.3 * x + 2.7;
        zigzag.insert(zigzag.end(), {x, k % 2 == 0 ? y : ulpStep(y, k % 4 == 1 ? 1 : -1)});
        doubled.insert(doubled.end(), {x, y, x, ulpStep(y, 1)});
    }
    sets.push_back({"line, every other point one ulp off", zigzag});
    sets.push_back({"line points and a copy one ulp above each", doubled});
    // An 8 x 8 block of points one ulp apart near (2, 2), with far points on
    // the same diagonal: almost every orientation is within rounding.
    DoubleArray block;
    const double u = std::ldexp(1.0, -51);  // one ulp at 2
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) block.insert(block.end(), {2.0 + i * u, 2.0 + j * u});
    block.insert(block.end(), {12.1, 12.1, 17.7, 17.7, 24.3, 24.3});
    sets.push_back({"block of ulp-spaced points and far points on its diagonal", block});
    // Points on circles, coordinates rounded: near, not exactly, cocircular.
    for (double offset : {10.0, 1e6}) {
        DoubleArray ring;
        for (int k = 0; k < 48; ++k) {
            const double a = 2.0 * M_PI * k / 48.0;
            ring.insert(ring.end(), {offset + 3.0 * std::cos(a), offset + 3.0 * std::sin(a)});
        }
        for (int k = 0; k < 7; ++k) {
            const double a = 2.0 * M_PI * k / 7.0 + 0.1;
            ring.insert(ring.end(), {offset + std::cos(a), offset + std::sin(a)});
        }
        ring.insert(ring.end(), {offset, offset});
        sets.push_back({offset > 100 ? "rounded circles at 1e6" : "rounded circles at 10", ring});
    }
    // Grids whose squares are cocircular quads, with rounded coordinates:
    // step 0.1, rotated by 30 degrees, and offset by 10^6 with a step of
    // about 26 ulps.
    DoubleArray tenths, rotated, offsetGrid;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            tenths.insert(tenths.end(), {i * 0.1, j * 0.1});
            const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
            rotated.insert(rotated.end(), {5.0 + i * c - j * s, 5.0 + i * s + j * c});
            offsetGrid.insert(offsetGrid.end(), {1e6 + i * 3e-9, 1e6 + j * 3e-9});
        }
    sets.push_back({"grid with step 0.1", tenths});
    sets.push_back({"grid rotated by 30 degrees", rotated});
    sets.push_back({"grid of step 3e-9 at 1e6", offsetGrid});
    // Huge coordinates: plain in-circle values overflow to inf or NaN.
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> huge(0.0, 1e100);
    DoubleArray far(400);
    for (double& v : far) v = huge(rng);
    sets.push_back({"random points up to 1e100", far});
    return sets;
}

}  // namespace

TEST(DelaunayOracle, NearDegenerateSetsAreExactlyDelaunay) {
    // Each set: every point in a triangle, every triangle with a positive
    // exact orientation, no edge in more than two triangles, no point inside
    // a circumcircle by the exact test; then the same checked again in
    // rational arithmetic, with the triangles' areas adding up to the hull's.
    std::string manifest;
    int index = 0;
    for (const NearDegenerateSet& set : nearDegenerateSets()) {
        SCOPED_TRACE(set.name);
        DelaunayTriangulation tri;
        ASSERT_TRUE(delaunayTriangulate(tri, set.coords));
        qv::testing_delaunay::expectValidTriangulation(tri, false);
        qv::testing_delaunay::expectExactlyDelaunay(tri);
        std::vector<bool> used(size_t(tri.pointCount), false);
        for (int64_t p : tri.triangles) used[size_t(p)] = true;
        EXPECT_EQ(std::count(used.begin(), used.end(), true), tri.pointCount);
        const std::string stem = "near" + std::to_string(index++);
        manifest += "exact\t" + writeBinary(stem + "_points.bin", set.coords) + "\t" +
                    writeBinary(stem + "_tris.bin", tri.triangles) + "\n";
    }
    ASSERT_EQ(writeBinary("near_manifest.txt", std::vector<char>(manifest.begin(), manifest.end())),
              "near_manifest.txt");
    EXPECT_EQ(runDelaunayOracle("near_manifest.txt"), 0);
}
