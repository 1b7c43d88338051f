// Number texts and sums checked against Python and numpy.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>

#include "runtime/sums.h"
#include "runtime/text.h"
#include "tests/oracle.h"

using namespace qv;

namespace {
// Copying the bytes keeps the exact pattern, so random bits can also come out as subnormals,
// infinities or NaN.
double fromBits(uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}
}  // namespace

// Each line pairs the bits in hex with the text, so the exact double can be rebuilt without
// relying on the text under test.
TEST(Oracle, FormatFloatReprMatchesPythonRepr) {
    std::mt19937_64 rng(20261217);
    FILE* f = fopen("repr_cases.txt", "w");
    ASSERT_NE(f, nullptr);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (int i = 0; i < 120000; ++i) {
        double x;
        switch (i % 4) {
            case 0: x = fromBits(rng()); break;                                  // every magnitude
            case 1: x = std::ldexp(uniform(rng), int(rng() % 200) - 100); break;  // near 1
            // Whole thousandths from -1000.000 to 999.999; a remainder of 1234567 gives 234.567.
            case 2: x = double(int64_t(rng() % 2000000) - 1000000) / 1000.0; break;  // short decimals
            // Exponents run from -1074, the smallest subnormal, to 1023, the largest finite power
            // of two.
            default: x = std::ldexp(1.0, int(rng() % 2098) - 1074); break;      // powers of two
        }
        uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        fprintf(f, "%016llx %s\n", (unsigned long long)bits, formatFloatRepr(x).c_str());
    }
    // Closing flushes the buffered lines, so the script finds a complete file.
    fclose(f);
    EXPECT_EQ(qvtest::runPythonOracle("tests/runtime/repr_oracle.py", {"repr_cases.txt"}), 0);
}

TEST(Oracle, PairwiseSumMatchesNumpyBitForBit) {
    std::mt19937_64 rng(7);
    std::normal_distribution<double> normal(0.0, 1.0);
    const int kLength = 8192;
    std::vector<double> data(kLength);
    // Scales from 2^-20 to 2^19 mix large and small terms, so a different order of additions would
    // show up in the low bits.
    for (double& v : data) v = normal(rng) * std::ldexp(1.0, int(rng() % 40) - 20);
    FILE* f = fopen("pairwise_data.bin", "wb");
    ASSERT_NE(f, nullptr);
    fwrite(data.data(), sizeof(double), data.size(), f);
    fclose(f);
    f = fopen("pairwise_sums.bin", "wb");
    ASSERT_NE(f, nullptr);
    // Sums every prefix, the empty one included: the double at index n of the file is the sum of
    // the first n values.
    for (int n = 0; n <= kLength; ++n) {
        double s = pairwiseSum(data.data(), n);
        fwrite(&s, sizeof s, 1, f);
    }
    fclose(f);
    EXPECT_EQ(qvtest::runPythonOracle("tests/runtime/pairwise_oracle.py", {"pairwise_data.bin", "pairwise_sums.bin"}), 0);
}

TEST(Oracle, FormatThousandsMatchesPythonFormat) {
    std::mt19937_64 rng(11);
    FILE* f = fopen("thousands_cases.txt", "w");
    ASSERT_NE(f, nullptr);
    std::vector<int64_t> values = {0, 1, -1, 999, 1000, -1000, INT64_MAX, INT64_MIN};
    // Shifting by 0 to 63 bits spreads the values over all lengths; a shift of 63 leaves only 0 or
    // -1.
    for (int i = 0; i < 20000; ++i) values.push_back(int64_t(rng()) >> (rng() % 64));
    for (int64_t v : values) fprintf(f, "%lld %s\n", (long long)v, formatThousands(v).c_str());
    fclose(f);
    EXPECT_EQ(qvtest::runPythonOracle("tests/runtime/thousands_oracle.py", {"thousands_cases.txt"}), 0);
}
