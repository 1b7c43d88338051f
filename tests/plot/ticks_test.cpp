// Tick positions, label formats and label texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>

#include "plot/ticks.h"

namespace qv {
namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const char* const kMinus = "\xE2\x88\x92";

TEST(PlotTicks, NiceTicksTable) {
    struct Case {
        double a, b;
        DoubleArray expected;
    };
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
        ASSERT_EQ(t.size(), k.expected.size()) << k.a << " .. " << k.b;
        for (size_t i = 0; i < t.size(); ++i) {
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
        DoubleArray ticks{42};
        EXPECT_EQ(tickMultiples(c.a, c.b, c.step, ticks), c.fits);
        if (!c.fits) {
            EXPECT_TRUE(ticks.empty());
            continue;
        }
        ASSERT_EQ(ticks.size(), size_t(kMaxTickCount));
        EXPECT_NEAR(ticks.front(), c.first, 1e-9);
        EXPECT_NEAR(ticks.back(), c.last, 1e-9);
    }
}

TEST(PlotTicks, NiceTicksStayBoundedOnExtremeRanges) {
    // Ranges at the ends of the double scale give a short list, never a huge one.
    const double ranges[][2] = {{0, 1e-320}, {1e16, 1e16 + 4}, {1e300, 1.5e300}, {-5e-310, 5e-310}};
    for (const auto& r : ranges) {
        const DoubleArray t = niceTicks(r[0], r[1]);
        EXPECT_GE(t.size(), 1u);
        EXPECT_LE(t.size(), 1000u);
    }
}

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
    EXPECT_EQ(formatTickLabel(-0.04, one), "0.0");
    EXPECT_EQ(formatTickLabel(-0.5, one), String(kMinus) + "0.5");
    EXPECT_EQ(formatTickLabel(-1e-13, one), "0.0");  // tiny values print as zero
    TickFormat none;
    EXPECT_EQ(formatTickLabel(-0.3, none), "0");
    EXPECT_EQ(formatTickLabel(-1.0, none), String(kMinus) + "1");
    EXPECT_EQ(formatTickLabel(-10.0, none), String(kMinus) + "10");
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

namespace qv {
namespace {

// Values of maxNTicks compared with a relative tolerance.
void expectValues(const DoubleArray& got, const DoubleArray& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9 * std::max(1.0, std::fabs(want[i]))) << "value " << i;
}

TEST(PlotMaxNTicks, StepChoiceOffsetAndOrder) {
    const double levelSteps[] = {1, 1.5, 2, 2.5, 3, 4, 5, 6, 8, 10};
    struct Case {
        double a, b;
        int32_t n;
        bool barSteps;
        int32_t minIn;
        DoubleArray want;
    };
    const Case cases[] = {
        {0, 1, 5, true, 2, {0, 0.2, 0.4, 0.6, 0.8, 1.0}},
        {1, 0, 5, true, 2, {0, 0.2, 0.4, 0.6, 0.8, 1.0}},  // ends reversed
        // Far from zero: worked relative to the offset 100.
        {100, 101, 4, true, 2, {100, 100.25, 100.5, 100.75, 101}},
        // Ends between multiples: one step beyond on each side.
        {0.05, 0.95, 4, true, 2, {0, 0.25, 0.5, 0.75, 1.0}},
        {-3.3, 7.1, 9, true, 2, {-4, -2, 0, 2, 4, 6, 8}},
        // The level steps of a gridded map, about as many levels as asked.
        {0, 12, 7, false, 1, {0, 2, 4, 6, 8, 10, 12}},
        {-1.0, 2.0, 11, false, 1, {-1.2, -0.9, -0.6, -0.3, 0, 0.3, 0.6, 0.9, 1.2, 1.5, 1.8, 2.1}},  // multiples of 0.3
        // Too few values inside: the next smaller step is taken.
        {0.1, 0.35, 1, true, 2, {0.1, 0.2, 0.3, 0.4}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.a << " .. " << k.b << " N " << k.n);
        const DoubleArray got = k.barSteps ? maxNTicks(k.a, k.b, k.n, kBarTickSteps, k.minIn)
                                           : maxNTicks(k.a, k.b, k.n, levelSteps, k.minIn);
        expectValues(got, k.want);
    }
}

TEST(PlotMaxNTicks, DegenerateAndBadRanges) {
    // Both ends zero: worked on -1e-13..1e-13, the values cover it.
    const DoubleArray zero = maxNTicks(0, 0, 5, kBarTickSteps, 2);
    ASSERT_GE(zero.size(), 2u);
    EXPECT_LE(zero.front(), -1e-13);
    EXPECT_GE(zero.back(), 1e-13);
    EXPECT_LE(zero.back() - zero.front(), 1e-12);
    // Both ends 5: worked on 5 - 5e-13 .. 5 + 5e-13.
    const DoubleArray five = maxNTicks(5, 5, 5, kBarTickSteps, 2);
    ASSERT_GE(five.size(), 2u);
    EXPECT_LE(five.front(), 5.0 - 4e-13);
    EXPECT_GE(five.back(), 5.0 + 4e-13);
    EXPECT_LT(five.back() - five.front(), 1e-11);
    for (size_t i = 1; i < five.size(); ++i) EXPECT_GT(five[i], five[i - 1]);
    // Not finite: no values at all.
    EXPECT_TRUE(maxNTicks(kNan, 1, 5, kBarTickSteps, 2).empty());
    EXPECT_TRUE(maxNTicks(0, kInf, 5, kBarTickSteps, 2).empty());
    EXPECT_TRUE(maxNTicks(-1e308, 1e308, 5, kBarTickSteps, 2).empty());
    // Fewer than two steps, or a count of intervals nobody could draw.
    EXPECT_TRUE(maxNTicks(0, 1, 5, std::span<const double>(kBarTickSteps, 1), 2).empty());
    EXPECT_TRUE(maxNTicks(0, 1, 2000000000, kBarTickSteps, 2).empty());
    // A zero or negative interval count counts as one.
    expectValues(maxNTicks(0, 10, 0, kBarTickSteps, 1), {0, 10});
}

}  // namespace
}  // namespace qv
