/*
 * Checks the conversions between numbers and text in both directions, mostly through tables of
 * exact results. Float formatting is checked twice: by a hand-written table, and against
 * slowFloatRepr, a plain reference built on snprintf and strtod, over about 48,000 generated
 * values. The reference shares no code with the function under test, so a change to the layout
 * rule has to be made in both places and in the table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "runtime/text.h"

using namespace qv;

TEST(FormatFloatRepr, HandTable) {
    struct Case {
        double x;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {-2.5, "-2.5"},
        {123456789.0, "123456789.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e+16"},
        {1e15, "1000000000000000.0"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {-999.0, "-999.0"},
        {1.0, "1.0"},
        {100.0, "100.0"},
        {1420.405, "1420.405"},
        {0.0001, "0.0001"},
        {0.00012, "0.00012"},
        {0.00001, "1e-05"},
        {1.5e-7, "1.5e-07"},
        {1e100, "1e+100"},
        {NAN, "nan"},
        {-NAN, "nan"},
        {INFINITY, "inf"},
        {-INFINITY, "-inf"},
        // The shortest-precision loop gives one digit more than the shortest
        // round-trip text at some exact powers of two.
        {std::ldexp(1.0, -24), "5.9604644775390625e-08"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatFloatRepr(c.x), c.text) << c.text;
}

namespace {

// The rule formatFloatRepr follows, written the slow way: the first "%.*e"
// precision whose text reads back, trailing zeros dropped, then the suite's
// plain or exponent layout.
String slowFloatRepr(double x) {
    // NaN has to leave first: it never equals itself, so the read-back test below could not
    // succeed.
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    if (x == 0.0) return std::signbit(x) ? "-0.0" : "0.0";
    char buf[64];
    // Precision 16 means 17 significant digits, which is enough for any double to read back, so
    // the loop always ends on a matching text. For 0.1 it stops at once with "1e-01".
    for (int p = 0; p <= 16; ++p) {
        snprintf(buf, sizeof buf, "%.*e", p, x);
        if (strtod(buf, nullptr) == x) break;
    }
    const char* s = buf;
    String out = *s == '-' ? "-" : "";
    if (*s == '-') ++s;
    String digits;
    for (; *s && *s != 'e'; ++s)
        if (*s != '.') digits.push_back(*s);
    // The scan stopped at the 'e', so the signed exponent follows it: "1.5e-07" gives -7.
    const int e = atoi(s + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int n = int(digits.size());
    // Exponents from -4 to 15 are written plainly: 1e15 becomes "1000000000000000.0", while 1e16
    // becomes "1e+16".
    if (e < -4 || e > 15) {
        out += digits.substr(0, 1);
        if (n >= 2) out += "." + digits.substr(1);
        // The exponent has at least two digits: -7 gives "e-07" and 100 gives "e+100".
        out += formatString("e%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
    } else if (e >= 0) {
        // Zeros fill the places up to the decimal point once the digits run out. 100.0 has the
        // single digit 1 and e = 2, so it becomes "100" and then ".0"; 1420.405 has e = 3 and
        // splits into "1420" and ".405".
        for (int i = 0; i <= e; ++i) out.push_back(i < n ? digits[size_t(i)] : '0');
        out += n > e + 1 ? "." + digits.substr(size_t(e + 1)) : ".0";
    } else {
        // For 0.00012 the digits are "12" and e is -4, so three zeros go between the point and the
        // digits.
        out += "0." + String(size_t(-e - 1), '0') + digits;
    }
    return out;
}

}  // namespace

// Random bit patterns, every power of two and its neighbours (where the
// shortest text and the correctly rounded one part), and short decimals.
TEST(FormatFloatRepr, SameTextAsTheShortestPrecisionRule) {
    // A fixed seed repeats the same values on every run. It must not be zero, because the shifts
    // and xors below would then yield zero forever.
    uint64_t state = 0x9E3779B97F4A7C15u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::vector<double> values;
    for (int i = 0; i < 20000; ++i) {
        double x = 0.0;
        const uint64_t bits = next();
        std::memcpy(&x, &bits, sizeof x);
        values.push_back(x);
    }
    for (int k = -1074; k <= 1023; ++k) {
        const double p = std::ldexp(1.0, k);
        // Doubles below a power of two generally lie half as far away as those above it, so both
        // neighbours are needed to test the uneven rounding interval.
        values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY), -p});
    }
    for (int i = 0; i < 20000; ++i) values.push_back(double(int64_t(next() % 2000001) - 1000000) / 1000.0);
    // Comparing texts lets NaN inputs pass, and the hexfloat output names the exact double that
    // failed.
    for (double x : values) ASSERT_EQ(formatFloatRepr(x), slowFloatRepr(x)) << std::hexfloat << x;
}

TEST(FormatThousands, Table) {
    struct Case {
        int64_t v;
        const char* text;
    } cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {-1000, "-1,000"}, {1234567, "1,234,567"},
        {-999999, "-999,999"}, {INT64_MAX, "9,223,372,036,854,775,807"},
        {INT64_MIN, "-9,223,372,036,854,775,808"},  // INT64_MIN prints whole
    };
    for (const Case& c : cases) EXPECT_EQ(formatThousands(c.v), c.text);
}

TEST(FormatLists, Brackets) {
    EXPECT_EQ(formatIntList({1, 2, 3}), "[1, 2, 3]");
    EXPECT_EQ(formatIntList({}), "[]");
    EXPECT_EQ(formatDoubleList({0.5, 2.0}), "[0.5, 2.0]");
    EXPECT_EQ(formatDoubleList({}), "[]");
    EXPECT_EQ(formatDoubleList({NAN, -INFINITY}), "[nan, -inf]");
}

TEST(FormatString, BothPassesGiveTheWholeText) {
    for (size_t length : {0u, 1u, 511u, 512u, 5000u}) {
        // The size reveals a cut or padded text, and the "|7" at the end shows that the argument
        // after the long one was still formatted.
        String s = formatString("%s|%d", String(length, 'x').c_str(), 7);
        EXPECT_EQ(s.size(), length + 2);
        EXPECT_EQ(s.substr(s.size() - 2), "|7");
    }
}

// INT64_MIN marks whatever cannot be converted. 2^63 is the first double too large, and
// 9223372036854774784, the double just below it, must still convert exactly.
TEST(TruncToInt64, GuardsNonConvertibleValues) {
    struct Case {
        double x;
        int64_t v;
    } cases[] = {
        {2.9, 2}, {-2.9, -2}, {-0.0, 0}, {NAN, INT64_MIN}, {INFINITY, INT64_MIN},
        {-INFINITY, INT64_MIN}, {9223372036854775808.0, INT64_MIN}, {-9223372036854775808.0, INT64_MIN},
        {9223372036854774784.0, 9223372036854774784LL},
    };
    for (const Case& c : cases) EXPECT_EQ(truncToInt64(c.x), c.v) << c.x;
}

TEST(CleanNan, PrintsNanWithoutSign) {
    // The zero flag does not apply to NaN, so the second field is padded to five characters with
    // spaces.
    EXPECT_EQ(formatString("%f %05.1f", cleanNan(-NAN), cleanNan(-NAN)), "nan   nan");
    EXPECT_EQ(cleanNan(-1.5), -1.5);
}

TEST(ParseNumber, AcceptsDecimalOnly) {
    struct Case {
        const char* text;
        size_t used;
        double value;  // NaN: expect NaN
    } cases[] = {
        {"1.5", 3, 1.5},
        {"  -2e3 rest", 6, -2000.0},
        {"+.5", 3, 0.5},
        {"5.", 2, 5.0},
        {"1e", 1, 1.0},
        {"1e+", 1, 1.0},
        {"0x10", 1, 0.0},  // hex reads as 0 followed by other text
        {"-0X1p3", 2, -0.0},
        {"inf", 3, INFINITY},
        {"-Infinity", 9, -INFINITY},
        {"NaN", 3, NAN},
        {"nan(123)x", 8, NAN},
        {"1e400", 5, INFINITY},
        {"1e-400", 6, 0.0},
        {"", 0, 0.0},
        {"-", 0, 0.0},
        {".", 0, 0.0},
        {"abc", 0, 0.0},
        {"1420.40575177", 13, 1420.40575177},
    };
    for (const Case& c : cases) {
        // A starting value that no case expects, so a parse that reports success without storing a
        // result fails.
        double v = 12345.0;
        size_t used = parseNumber(c.text, &v);
        EXPECT_EQ(used, c.used) << c.text;
        // When nothing was read, only the count is checked, not the value.
        if (used == 0) continue;
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(v)) << c.text;
        else
            EXPECT_EQ(v, c.value) << c.text;
        // Apart from NaN, the result must also agree with strtod. Hex texts are exempt, since
        // strtod reads "0x10" as 16 where this parser stops after the 0.
        EXPECT_EQ(v == strtod(c.text, nullptr) || std::isnan(v) || strstr(c.text, "0x") || strstr(c.text, "0X"),
                  true)
            << c.text;
    }
    double v;
    // Leading blanks are accepted, but any text left over after the number, or no number at all,
    // is refused.
    EXPECT_TRUE(parseWholeNumber(" 12.5", &v));
    EXPECT_FALSE(parseWholeNumber("12.5x", &v));
    EXPECT_FALSE(parseWholeNumber("0x10", &v));
    EXPECT_FALSE(parseWholeNumber("", &v));
}
