// The triangulation and the grid fill checked against scipy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "tests/oracle.h"
#include "explorer_common/delaunay.h"
#include "explorer_common/triangle_fill.h"

using namespace qv;

namespace {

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
