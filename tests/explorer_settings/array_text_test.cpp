// Aligned number texts: the galaxy explorer's bracketed rows and the sky
// mapper's blank-separated ball lines come from one layout routine.
#include "explorer_common/array_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(ArrayText, BracketedRowsShareDecimalsWidthAndForm) {
    struct Case {
        std::vector<double> values;
        std::string text;
    };
    for (const Case& c : {
             Case{{}, "[]"},
             Case{{1.5, 2.25, 100.0}, "[  1.5 ,  2.25,100.  ]"},
             Case{{-1.25, 3.0}, "[-1.25, 3.  ]"},
             Case{{5.0, 5000.0}, "[   5.,5000.]"},
             Case{{5.0, 50000.0}, "[5e+00,5e+04]"},
             Case{{0.00001, 1.0}, "[1e-05,1e+00]"},
             Case{{0.000015, 2.0}, "[1.5e-05,2.0e+00]"},
             Case{{123456789.0, 1.0}, "[1.23456789e+08,1.00000000e+00]"},
             Case{{1e-100, 1.0}, "[1e-100,1e+000]"},
             Case{{0.0, -0.0}, "[ 0.,-0.]"},
             Case{{0.30000000000000004, 1.0}, "[0.3,1. ]"},
             Case{{kNaN, 2.5}, "[nan,2.5]"},
             Case{{kNaN, 100.0}, "[ nan,100.]"},
             Case{{-kNaN}, "[nan]"},
             // Infinities choose the exponent form and end where a NaN ends
             // (without decimals the numbers are one place narrower).
             Case{{kInf, 2.0}, "[   inf,2e+00]"},
             Case{{-kInf, 25.0, -kNaN}, "[   -inf,2.5e+01,    nan]"},
         }) {
        EXPECT_EQ(qv::formatArrayValues(c.values.data(), int32_t(c.values.size())), c.text);
    }
}

TEST(ArrayText, LongArraysAreSummarisedByTheirEnds) {
    std::vector<double> values;
    for (int k = 0; k < 1000; ++k) values.push_back(k);
    const std::string all = qv::arrayText(values);
    EXPECT_EQ(all, qv::formatArrayValues(values.data(), 1000));
    EXPECT_EQ(all.find("..."), std::string::npos);
    values.push_back(1000);
    EXPECT_EQ(qv::arrayText(values), "[   0.,   1.,   2.,..., 998., 999.,1000.]");
}

TEST(ArrayText, BallLinesJoinTheSameFieldsByBlanks) {
    struct Case {
        double values[4];
        std::string line;
    };
    for (const Case& c : {
             Case{{0.5, -0.8660254, 1.2, 5}, " 0.5       -0.8660254  1.2        5.       "},
             Case{{0, 0, -1, 3.25}, " 0.    0.   -1.    3.25"},
             Case{{-0.5, 0.25, 0.125, kNaN}, "-0.5    0.25   0.125    nan"},
             Case{{1e-17, 2.5, -8.1, 5}, " 1.0e-17  2.5e+00 -8.1e+00  5.0e+00"},
             Case{{1e9, -2e10, 3e9, 4e9}, " 1e+09 -2e+10  3e+09  4e+09"},
             Case{{kNaN, kNaN, kNaN, kNaN}, "nan nan nan nan"},
             Case{{-kInf, kInf, 1, kNaN}, "  -inf    inf 1e+00    nan"},
         }) {
        EXPECT_EQ(qv::alignedNumberRow(c.values, 4, " "), c.line);
    }
}

// A value's text by rounds of printf and strtod: the fewest decimals (0 to 7)
// whose text reads back as the value, else 8; the fixed form drops trailing
// zeros and always shows the point.
std::string printfShortest(bool scientific, double v) {
    char text[400];
    for (int p = 0; p <= 8; ++p) {
        std::snprintf(text, sizeof text, scientific ? "%.*e" : "%.*f", p, v);
        if (p == 8 || std::strtod(text, nullptr) == v) break;
    }
    std::string s = text;
    if (scientific) return s;
    if (s.find('.') == std::string::npos) return s + ".";
    while (s.back() == '0') s.pop_back();
    return s;
}

TEST(ArrayText, ShortestTextsAreThoseOfPrintfRounds) {
    uint64_t seed = 2027;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return seed >> 11;
    };
    // Any bit pattern, powers of two (whose neighbours are unevenly far),
    // short decimals, exact halves, and neighbours of powers of ten.
    auto value = [&next](int kind) {
        uint64_t bits = next() << 11 | next() % 2048;
        double v = 0.0;
        std::memcpy(&v, &bits, sizeof v);
        switch (kind) {
            case 1: v = std::ldexp(1.0, int(next() % 2098) - 1074); break;
            case 2: v = double(int64_t(next() % 2000001) - 1000000) / std::pow(10.0, int(next() % 12)); break;
            case 3: v = std::ldexp(double(2 * (next() % 1000) + 1), -int(next() % 30)); break;
            case 4: v = std::nextafter(std::pow(10.0, int(next() % 200) - 100), next() % 2 ? 1e300 : 0.0); break;
            default: break;
        }
        return std::isfinite(v) ? v : 1.5;
    };
    for (int k = 0; k < 40000; ++k) {
        const double v = value(k % 5);
        const double m = std::fabs(v);
        // A lone value takes the fixed form between 1e-4 and 1e8; beside
        // 1e-30 every value takes the exponent form with its own decimals.
        if (m >= 1e-4 && m < 1e8) {
            const std::string lone = qv::alignedNumberTexts(&v, 1)[0];
            ASSERT_EQ(lone, printfShortest(false, v)) << k;
        }
        const double pair[2] = {v, 1e-30};
        std::string first = qv::alignedNumberTexts(pair, 2)[0];
        first.erase(0, first.find_first_not_of(' '));
        ASSERT_EQ(first, printfShortest(true, v)) << k;
    }
}

}  // namespace
