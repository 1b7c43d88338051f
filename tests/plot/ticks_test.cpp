// Tick positions, label formats and label texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plot/ticks.h"

namespace qv {
namespace {

// NaN is unequal even to itself, so the comparison loops need isnan rather than == wherever this
// value is expected.
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// The UTF-8 bytes of the minus sign U+2212, not the ASCII hyphen. The format table further down
// writes the same character directly in its strings.
const char* const kMinus = "\xE2\x88\x92";

// Ticks reach outward to whole steps: -0.45 .. 9.45 with step 2 starts at -2 and ends at 10. When
// no step can be formed, the result is the single tick a, even if a is NaN or infinite.
TEST(PlotTicks, NiceTicksTable) {
    struct Case {
        double a, b;
        DoubleArray expected;
    };
    // The span of -1e308 .. 1e308 is 2e308, which is above the largest double and so becomes
    // infinite although both ends are finite. 4.9e-324 is the smallest positive double, so
    // dividing it into steps gives 0.
    const Case cases[] = {
        {0, 10, {0, 2, 4, 6, 8, 10}},
        {0, 1, {0, 0.2, 0.4, 0.6, 0.8, 1.0}},
        {0.3, 1.2, {0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2}},
        {-1.05, 1.05, {-1.25, -1.0, -0.75, -0.5, -0.25, 0.0, 0.25, 0.5, 0.75, 1.0, 1.25}},  // one step beyond
        {-0.45, 9.45, {-2, 0, 2, 4, 6, 8, 10}},
        {1000.1, 1000.5, {1000.1, 1000.15, 1000.2, 1000.25, 1000.3, 1000.35, 1000.4, 1000.45, 1000.5}},
        {3, 3, {3}},     // a < b does not hold
        {5, 2, {5}},
        {kNan, 1, {kNan}},
        // Guards: non-finite span, span that underflows to a zero raw step.
        {0, kInf, {0}},
        {-kInf, 0, {-kInf}},
        {-1e308, 1e308, {-1e308}},
        {0, 4.9e-324, {0}},
    };
    for (const Case& k : cases) {
        const DoubleArray t = niceTicks(k.a, k.b);
        // Stops the test on a size mismatch, because the loop indexes both lists by the same i.
        ASSERT_EQ(t.size(), k.expected.size()) << k.a << " .. " << k.b;
        for (size_t i = 0; i < t.size(); ++i) {
            // EXPECT_NEAR cannot check these: infinity minus infinity is NaN, which is within no
            // tolerance.
            if (!std::isfinite(k.expected[i]))
                EXPECT_TRUE(t[i] == k.expected[i] || (std::isnan(t[i]) && std::isnan(k.expected[i])));
            else
                EXPECT_NEAR(t[i], k.expected[i], 1e-9 * std::fmax(1.0, std::fabs(k.expected[i])))
                    << k.a << " .. " << k.b << " tick " << i;
        }
    }
}

// The cap sits at exactly kMaxTickCount ticks; an end within 1e-10 of a step
// counts as on it, which can decide whether the cap is passed.
TEST(PlotTicks, TickMultiplesStopAboveTheCap) {
    struct Case {
        double a, b, step;
        bool fits;
        double first, last;  // when it fits
    };
    // The count includes both ends: 0.5 .. 998.5 widens to 0 .. 999 and fits with 1000 ticks,
    // while 0.5 .. 999.5 widens to 0 .. 1000 and has 1001.
    const Case cases[] = {
        {0, 999, 1, true, 0, 999},          // exactly 1000
        {0, 1000, 1, false, 0, 0},          // 1001
        {0.5, 998.5, 1, true, 0, 999},      // the ends reach out to the steps round them
        {0.5, 999.5, 1, false, 0, 0},
        {-1e-11, 999, 1, true, 0, 999},     // -1e-11 counts as on 0
        {-1e-9, 999, 1, false, 0, 0},       // -1e-9 does not: -1 is the first
        {0, 99.9, 0.1, true, 0, 99.9},
        {0, 100, 0.1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " .. " << c.b << " by " << c.step);
        // The array starts filled so that leftovers show: 42 has to be gone after a refusal and
        // must not be counted among the ticks after a success.
        DoubleArray ticks{42};
        EXPECT_EQ(tickMultiples(c.a, c.b, c.step, ticks), c.fits);
        if (!c.fits) {
            EXPECT_TRUE(ticks.empty());
            continue;
        }
        // Every fitting case is chosen to land exactly on the cap, so one count serves them all.
        ASSERT_EQ(ticks.size(), size_t(kMaxTickCount));
        EXPECT_NEAR(ticks.front(), c.first, 1e-9);
        EXPECT_NEAR(ticks.back(), c.last, 1e-9);
    }
}

// Only the size is checked here, not the positions. Near 1e16 neighbouring doubles lie 2 apart, so
// a small step may leave a value unchanged, and 1e-320 and 5e-310 are subnormal with reduced
// precision.
TEST(PlotTicks, NiceTicksStayBoundedOnExtremeRanges) {
    // Ranges at the ends of the double scale give a short list, never a huge one.
    const double ranges[][2] = {{0, 1e-320}, {1e16, 1e16 + 4}, {1e300, 1.5e300}, {-5e-310, 5e-310}};
    for (const auto& r : ranges) {
        const DoubleArray t = niceTicks(r[0], r[1]);
        EXPECT_GE(t.size(), 1u);
        EXPECT_LE(t.size(), 1000u);
    }
}

// A label shows (tick - offset) / 10^power with the given decimals: 1.0002e10 less 1e10 is 2e6,
// and divided by 1e6 it reads 2. labels runs parallel to ticks, and corner holds the text that
// gives the removed power and offset back to the reader.
struct FormatCase {
    const char* what;
    DoubleArray ticks;
    double a, b;
    double offset;
    int power, decimals;
    std::vector<const char*> labels;
    const char* corner;
};

TEST(PlotTicks, FormatsAndLabelsTable) {
    // With a non-finite tick or range end, offset, power and decimals all stay 0, so 1e7 prints in
    // full as 10000000 instead of using a power.
    const FormatCase cases[] = {
        {"tenths", {0, 0.2, 0.4, 0.6, 0.8, 1.0}, -0.05, 1.05, 0, 0, 1,
         {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}, ""},
        {"whole numbers", {0, 2, 4, 6, 8, 10}, -0.5, 10.5, 0, 0, 0, {"0", "2", "4", "6", "8", "10"}, ""},
        {"millions", {0, 1e6, 2e6, 3e6, 4e6, 5e6}, 0, 5e6, 0, 6, 0, {"0", "1", "2", "3", "4", "5"}, "1e6"},
        {"offset 1000", {1000.1, 1000.2, 1000.3, 1000.4, 1000.5}, 1000.1, 1000.5, 1000, 0, 1,
         {"0.1", "0.2", "0.3", "0.4", "0.5"}, "+1e3"},
        {"negative offset", {-2500.4, -2500.2}, -2500.5, -2500.1, -2500, 0, 1, {"−0.4", "−0.2"}, "−2.5e3"},
        {"power and offset", {1.0002e10, 1.0004e10}, 1.0001e10, 1.0005e10, 1e10, 6, 0, {"2", "4"}, "1e6+1e10"},
        {"small values", {-2e-5, 0, 2e-5}, -3e-5, 3e-5, 0, -5, 0, {"−2", "0", "2"}, "1e−5"},
        {"quarters", {0, 0.25, 0.5}, 0, 0.5, 0, 0, 2, {"0.00", "0.25", "0.50"}, ""},
        {"one tick: no decimals", {7.5}, 7.4, 7.6, 0, 0, 0, {"8"}, ""},
        {"no ticks", {}, 1000.1, 1000.5, 0, 0, 0, {}, ""},
        {"non-finite end", {1, 2}, 0, kInf, 0, 0, 0, {"1", "2"}, ""},
        {"non-finite tick", {1e7, kNan}, 0, 2e7, 0, 0, 0, {"10000000", "nan"}, ""},
    };
    for (const FormatCase& k : cases) {
        const TickFormat f = tickOffsetAndPower(k.ticks, k.a, k.b);
        EXPECT_DOUBLE_EQ(f.offset, k.offset) << k.what;
        EXPECT_EQ(f.power, k.power) << k.what;
        EXPECT_EQ(f.decimals, k.decimals) << k.what;
        // Guards the table itself: a row with too few labels would be read past its end below.
        ASSERT_EQ(k.labels.size(), k.ticks.size()) << k.what;
        for (size_t i = 0; i < k.ticks.size(); ++i)
            EXPECT_EQ(formatTickLabel(k.ticks[i], f), k.labels[i]) << k.what << " tick " << i;
        EXPECT_EQ(formatTickOffsetLabel(f), k.corner) << k.what;
    }
}

TEST(PlotTicks, NegativeZeroAndMinusSign) {
    TickFormat one;
    one.decimals = 1;
    EXPECT_EQ(formatTickLabel(-0.0, one), "0.0");
    // The sign depends on the rounded text: -0.04 rounds to zero at one decimal and loses its
    // minus, while -0.5 keeps it.
    EXPECT_EQ(formatTickLabel(-0.04, one), "0.0");
    EXPECT_EQ(formatTickLabel(-0.5, one), String(kMinus) + "0.5");
    EXPECT_EQ(formatTickLabel(-1e-13, one), "0.0");  // tiny values print as zero
    TickFormat none;
    EXPECT_EQ(formatTickLabel(-0.3, none), "0");
    EXPECT_EQ(formatTickLabel(-1.0, none), String(kMinus) + "1");
    EXPECT_EQ(formatTickLabel(-10.0, none), String(kMinus) + "10");
    // The power comes first, then the offset with its own sign: a plus is written before 2e9, but
    // -0.125 brings its minus and becomes −1.25e−1. Exponents use the long minus too.
    TickFormat both;
    both.power = 6;
    both.offset = 2e9;
    EXPECT_EQ(formatTickOffsetLabel(both), "1e6+2e9");
    both.power = -5;
    both.offset = -0.125;
    EXPECT_EQ(formatTickOffsetLabel(both), String("1e") + kMinus + "5" + kMinus + "1.25e" + kMinus + "1");
    EXPECT_EQ(useMinusSign("a-b--"), String("a") + kMinus + "b" + kMinus + kMinus);
    EXPECT_EQ(useMinusSign(""), "");
}

}  // namespace
}  // namespace qv
