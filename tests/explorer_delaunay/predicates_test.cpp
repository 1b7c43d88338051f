// The orientation and in-circle signs: known answers, and random and
// near-degenerate cases checked in rational arithmetic by the oracle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "tests/oracle.h"
#include "explorer_common/predicates.h"

using namespace qv;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(Predicates, KnownSignsIncludingRangesThePlainFormulaCanNotHold) {
    // Orientation: +1 clockwise with y up, -1 counter-clockwise, 0 on a line.
    const struct {
        const char* name;
        double v[6];
        int sign;
    } orients[] = {
        {"clockwise", {0, 0, 0, 1, 1, 0}, 1},
        {"counter-clockwise", {0, 0, 1, 0, 0, 1}, -1},
        {"on a line", {1, 1, 2, 2, 5, 5}, 0},
        {"differences overflow", {-1e308, 0, 1e308, 0, 0, 1e308}, -1},
        {"products underflow", {0, 0, 1e-300, 0, 0, 1e-300}, -1},
        {"one ulp off a line", {2, 2, 3, 3, 4, 0x1.0000000000001p2}, -1},
        {"not finite", {0, 0, 1, kNaN, 0, 1}, 0},
        {"infinite", {0, 0, kInf, 0, 0, 1}, 0},
    };
    for (const auto& k : orients) {
        const double* v = k.v;
        EXPECT_EQ(orientSign(v[0], v[1], v[2], v[3], v[4], v[5]), k.sign) << k.name;
        EXPECT_EQ(orientSignExact(v[0], v[1], v[2], v[3], v[4], v[5]), k.sign) << k.name;
    }
    // In-circle of P against a clockwise (y up) triangle: -1 inside.
    const struct {
        const char* name;
        double v[8];
        int sign;
    } circles[] = {
        {"inside", {0.1, 0.1, 0, 5, 5, 0, 0, -5}, -1},
        {"outside", {9, 9, 0, 5, 5, 0, 0, -5}, 1},
        {"on the circle", {3, 4, 0, 5, 5, 0, 0, -5}, 0},
        {"on the circle, far from the origin", {1e15 + 3, 4, 1e15, 5, 1e15 + 5, 0, 1e15, -5}, 0},
        {"inside, fourth powers overflow", {1e99, 1e99, 0, 5e100, 5e100, 0, 0, -5e100}, -1},
        {"inside, fourth powers underflow", {1e-301, 1e-301, 0, 5e-300, 5e-300, 0, 0, -5e-300}, -1},
        {"not finite", {kNaN, 0, 0, 5, 5, 0, 0, -5}, 0},
    };
    for (const auto& k : circles) {
        const double* v = k.v;
        EXPECT_EQ(inCircleSign(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), k.sign) << k.name;
        EXPECT_EQ(inCircleSignExact(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), k.sign) << k.name;
    }
}

TEST(Predicates, SignsMatchRationalArithmetic) {
    // Each case is written with the adaptive and the unfiltered sign; the
    // oracle computes the sign with fractions and counts how many the plain
    // double formula gets wrong.
    std::string text;
    auto addOrient = [&](const double (&v)[6]) {
        char line[256];
        snprintf(line, sizeof line, "o %a %a %a %a %a %a %d %d\n", v[0], v[1], v[2], v[3], v[4], v[5],
                 orientSign(v[0], v[1], v[2], v[3], v[4], v[5]),
                 orientSignExact(v[0], v[1], v[2], v[3], v[4], v[5]));
        text += line;
    };
    auto addCircle = [&](const double (&v)[8]) {
        char line[320];
        snprintf(line, sizeof line, "i %a %a %a %a %a %a %a %a %d %d\n", v[0], v[1], v[2], v[3], v[4], v[5],
                 v[6], v[7], inCircleSign(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]),
                 inCircleSignExact(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
        text += line;
    };
    std::mt19937_64 rng(2026);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-150, 150);
    // Random points, at one scale and at mixed scales.
    for (int k = 0; k < 400; ++k) {
        const double s = k < 200 ? 1.0 : std::ldexp(1.0, exponent(rng));
        addOrient({u(rng) * s, u(rng) * s, u(rng) * s, u(rng) * s, u(rng) * s, u(rng) * s});
        addCircle({u(rng) * s, u(rng) * s, u(rng) * s, u(rng) * s, u(rng) * s, u(rng) * s, u(rng) * s,
                   u(rng) * s});
    }
    // P on a 16 x 16 grid of ulp steps near (0.5, 0.5), against two points
    // on the diagonal: the plain orientation is wrong for many of them.
    const double ulp = std::ldexp(1.0, -53);
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) addOrient({0.5 + i * ulp, 0.5 + j * ulp, 12.0, 12.0, 24.0, 24.0});
    // Points on a rounded line, and the same one ulp off.
    for (int k = 0; k < 100; ++k) {
        const double a = 0.1 + 0.37 * k, b = a + 1.1, c = b + 2.3;
        addOrient({a, 0.3 * a + 0.7, b, 0.3 * b + 0.7, c, 0.3 * c + 0.7});
        addOrient({a, 0.3 * a + 0.7, b, std::nextafter(0.3 * b + 0.7, 9.0), c, 0.3 * c + 0.7});
    }
    // P on the rounded circle of a rounded triangle, near the origin and at
    // an offset of 10^6, and P moved one ulp out or in.
    for (int k = 0; k < 150; ++k) {
        const double offset = k % 2 == 0 ? 0.0 : 1e6, t = 0.04 * k;
        const double v[8] = {offset + std::cos(t + 3.0), offset + std::sin(t + 3.0), offset + std::cos(t),
                             offset + std::sin(t),       offset + std::cos(t + 1.9), offset + std::sin(t + 1.9),
                             offset + std::cos(t + 4.4), offset + std::sin(t + 4.4)};
        addCircle(v);
        const double w[8] = {std::nextafter(v[0], 9e9), v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
        addCircle(w);
    }
    // Squares of a rounded grid (step 0.1) and exactly cocircular integers.
    for (int i = 0; i < 60; ++i) {
        const double x = 0.1 * i, y = 0.1 * (i % 7), h = 0.1;
        addCircle({x, y, x, y + h, x + h, y + h, x + h, y});
        addCircle({double(i), 0, double(i), 1, double(i) + 1, 1, double(i) + 1, 0});
    }
    FILE* f = fopen("predicate_cases.txt", "w");
    ASSERT_NE(f, nullptr);
    fputs(text.c_str(), f);
    fclose(f);
    FILE* m = fopen("predicate_manifest.txt", "w");
    ASSERT_NE(m, nullptr);
    fputs("signs\tpredicate_cases.txt\t100\n", m);
    fclose(m);
    EXPECT_EQ(qvtest::runPythonOracle("tests/explorer_delaunay/delaunay_oracle.py", {"predicate_manifest.txt"}), 0);
}
