// Aligned number rows of random values against an independent array printer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "explorer_common/array_text.h"

namespace {

// The bits are copied rather than the value converted, so the other side gets the exact double,
// with the sign of a zero kept. Sixteen digits and the ending zero fill text: 1.0 gives
// 3ff0000000000000.
std::string hexBits(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
}

TEST(ArrayTextOracle, RandomRowsMatchAnIndependentArrayPrinter) {
    uint64_t seed = 2026;
    // The fixed seed gives the same rows on every run. Multiplication wraps at 64 bits, and the
    // shift leaves 53 bits, which a double holds exactly.
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return seed >> 11;
    };
    std::ofstream cases("array_text_cases.txt");
    for (int row = 0; row < 3000; ++row) {
        const int count = 1 + int(next() % 6);
        // Magnitudes from tiny to huge, short and long decimal texts, some
        // zeros, negative zeros and NaN.
        const int spread = int(next() % 4);
        std::vector<double> values;
        for (int k = 0; k < count; ++k) {
            const uint64_t kind = next() % 20;
            double v = 0.0;
            if (kind == 0) {
                v = std::numeric_limits<double>::quiet_NaN();
            } else if (kind == 1) {
                v = (next() % 2) ? 0.0 : -0.0;
            } else {
                const double unit = double(next()) * 0x1p-53;
                // Spread 0 gives exponents -1 to 1, spread 1 gives -6 to 5 and spread 3 gives -18
                // to 17, so rows differ in how far their magnitudes lie apart.
                const int exponent = int(next() % (spread == 0 ? 3 : spread * 12)) - (spread == 0 ? 1 : spread * 6);
                v = (kind % 2 ? -1 : 1) * unit * std::pow(10.0, exponent);
                if (kind < 10) v = std::round(v * 1000.0) / 1000.0;  // short decimal texts
            }
            values.push_back(v);
        }
        // A line holds the blank-separated bit patterns, then "|" and the text under test.
        for (size_t k = 0; k < values.size(); ++k) cases << (k ? " " : "") << hexBits(values[k]);
        cases << "|" << qv::formatArrayValues(values.data(), int32_t(values.size())) << "\n";
    }
    // Closing flushes the buffered rows, which the script must find complete.
    cases.close();
    const std::string command = std::string(std::getenv("QV_PYTHON")) + " " + std::getenv("QV_SOURCE_DIR") +
                                "/tests/explorer_settings/array_text_oracle.py array_text_cases.txt";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
