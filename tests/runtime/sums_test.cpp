#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "runtime/sums.h"

using namespace qv;

TEST(PairwiseSum, OrderOfAdditions) {
    EXPECT_EQ(pairwiseSum(nullptr, 0), 0.0);
    double negZero = -0.0;
    EXPECT_FALSE(std::signbit(pairwiseSum(&negZero, 1)));
    // Nine values: the ninth is added after the eight partial sums combine.
    double nine[9] = {1e16, 1, -1e16, 1, 1, 1, 1, 1, 1};
    double r = ((1e16 + 1.0) + (-1e16 + 1.0)) + ((1.0 + 1.0) + (1.0 + 1.0));
    EXPECT_EQ(pairwiseSum(nine, 9), r + 1.0);
    // A stride walks a matrix column.
    double grid[6] = {1, 10, 2, 20, 3, 30};
    EXPECT_EQ(pairwiseSum(grid + 1, 3, 2), 60.0);
}

TEST(PairwiseSum, ColumnsEqualStridedSumsBitForBit) {
    std::mt19937_64 rng(5);
    std::normal_distribution<double> normal(0.0, 1.0);
    for (int64_t rows : {0, 1, 7, 8, 9, 128, 129, 300, 1000, 4099}) {
        const int64_t width = 5;
        std::vector<double> m(size_t(rows * width));
        for (double& v : m) v = normal(rng) * std::ldexp(1.0, int(rng() % 30) - 15);
        if (rows > 3) m[size_t(3 * width + 2)] = NAN;  // NaN flows into its column only
        double out[width];
        pairwiseSumColumns(m.data(), rows, width, out);
        for (int64_t c = 0; c < width; ++c) {
            const double expected = pairwiseSum(m.data() + c, rows, width);
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(out[c])) << rows << " " << c;
            else
                EXPECT_EQ(std::memcmp(&out[c], &expected, sizeof expected), 0) << rows << " " << c;
        }
    }
}

// Large enough that the row halves go to helper threads (more than 2^21
// values), with a row count that is no multiple of 8: every thread count
// gives the bits of the single-thread call.
TEST(PairwiseSum, ColumnsOnSeveralThreadsGiveTheSameBits) {
    std::mt19937_64 rng(11);
    std::normal_distribution<double> normal(0.0, 1.0);
    const int64_t rows = 8643, width = 300;
    std::vector<double> m(size_t(rows * width));
    for (double& v : m) v = normal(rng) * std::ldexp(1.0, int(rng() % 40) - 20);
    m[size_t(5000 * width + 7)] = NAN;
    std::vector<double> one(static_cast<size_t>(width)), shared(static_cast<size_t>(width));
    pairwiseSumColumns(m.data(), rows, width, one.data());
    for (int32_t threads : {1, 2, 3, 8, 16}) {
        pairwiseSumColumns(m.data(), rows, width, shared.data(), threads);
        EXPECT_EQ(std::memcmp(shared.data(), one.data(), one.size() * sizeof(double)), 0) << threads << " threads";
    }
}
