/*
 * Pins the order of strings and doubles that sorted results rest on, including NaN, infinities and
 * signed zeros.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/sorting.h"

using namespace qv;

TEST(Compare, ByteOrderAndTotalDoubleOrder) {
    EXPECT_LT(compareStrings("B.txt", "a.txt"), 0);
    EXPECT_LT(compareStrings("a", "ab"), 0);
    EXPECT_EQ(compareStrings("", ""), 0);
    // Bytes compare as unsigned: 0xC3 is above 'z', though negative as a signed char.
    EXPECT_GT(compareStrings("\xc3", "z"), 0);

    DoubleArray v = {3.0, NAN, -1.0, 0.0, -0.0, INFINITY, -INFINITY};
    sortDoubles(v);
    EXPECT_EQ(v[0], -INFINITY);
    EXPECT_EQ(v[1], -1.0);
    EXPECT_TRUE(std::signbit(v[3]));  // stable: -0.0 stays after 0.0
    EXPECT_EQ(v[5], INFINITY);
    EXPECT_TRUE(std::isnan(v[6]));
    EXPECT_EQ(compareDoubles(NAN, NAN), 0);
}
