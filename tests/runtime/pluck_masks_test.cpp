// The keep masks of the pluck options, shared by the condenser and the data
// analysis plotter: each kind on a small table, ties, NaN, counts and bounds
// beyond the samples.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/pluck_masks.h"

namespace {

using qv::ByteArray;
using qv::Int64Array;
using Values = std::vector<double>;

TEST(PluckMasks, KeepMasksOfEveryKind) {
    struct Case {
        const char* name;
        ByteArray got, want;
    };
    Values equal(6, 1.0);
    const Values means{4, 9, 1, 7, 3, 8, 2, 6, 5, 0};
    const Case cases[] = {
        // Bounds 0.01 and 0.03: a value equal to a bound goes, a NaN stays.
        {"bounds", qv::boundsMask(Values{0.02, 0.03, 0.01, NAN, 0.025, 0.04}, 0.01, 0.03), {1, 0, 0, 1, 1, 0}},
        {"samples use 2..4", qv::samplesUseMask(Int64Array{2, 4}, 7), {0, 0, 1, 1, 1, 0, 0}},
        {"samples use past the end", qv::samplesUseMask(Int64Array{4, 300}, 6), {0, 0, 0, 0, 1, 1}},
        {"samples use to the largest number", qv::samplesUseMask(Int64Array{-3, INT64_MAX}, 3), {1, 1, 1}},
        {"samples use ending before the first", qv::samplesUseMask(Int64Array{2, -1}, 3), {0, 0, 0}},
        {"two ascending pairs", qv::samplesUseMask(Int64Array{0, 1, 4, 5}, 7), {1, 1, 0, 0, 1, 1, 0}},
        {"pairs out of order keep nothing", qv::samplesUseMask(Int64Array{4, 5, 0, 1}, 7), {0, 0, 0, 0, 0, 0, 0}},
        {"3 lowest and 5 highest", qv::extremesMask(means, 3, 5), {1, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
        {"equal means: earlier low, later high", qv::extremesMask(equal, 1, 2), {0, 1, 1, 1, 0, 0}},
        {"counts beyond the samples, negative counts", qv::extremesMask(Values{1, 2}, -4, 9), {0, 0}},
        {"NaN counts as highest", qv::extremesMask(Values{NAN, 5, 1}, 0, 1), {0, 1, 1}},
        {"sample numbers, outside ones pass", qv::sampleNumbersMask(Int64Array{29, 3, 3, -1, 0}, 5), {0, 1, 1, 0, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(PluckMasks, ValuePluckCountsTiesNaNAndBounds) {
    // 10 values; the 3 lowest and the 5 highest go.
    const Values v{5, 1, 9, 3, 7, 2, 8, 4, 6, 0};
    EXPECT_EQ(qv::valuePluckMask(v, Int64Array{3, 5}, {}), (ByteArray{0, 0, 0, 1, 0, 0, 0, 1, 0, 0}));
    // Ties: earlier samples go first at the low end, later ones at the high end.
    const Values ties{1, 1, 1, 2, 2, 2};
    EXPECT_EQ(qv::valuePluckMask(ties, Int64Array{1, 1}, {}), (ByteArray{0, 1, 1, 1, 1, 0}));
    // NaN counts as the highest value for the counts and is never at a bound.
    const Values withNaN{0.02, NAN, 0.01, 0.03, 0.025};
    EXPECT_EQ(qv::valuePluckMask(withNaN, Int64Array{0, 1}, {}), (ByteArray{1, 0, 1, 1, 1}));
    EXPECT_EQ(qv::valuePluckMask(withNaN, {}, Values{0.01, 0.03}), (ByteArray{1, 1, 0, 0, 1}));
    // Both rules on one mask, from the same values; only the first pair counts.
    EXPECT_EQ(qv::valuePluckMask(withNaN, Int64Array{1, 0, 5, 5}, Values{0.0, 0.025, 9, 9}),
              (ByteArray{1, 1, 0, 0, 0}));
    EXPECT_EQ(qv::valuePluckMask(v, Int64Array{8, 5}, {}), ByteArray(10, 0));
    // A single count or bound: the missing high end plucks nothing.
    EXPECT_EQ(qv::valuePluckMask(v, Int64Array{1}, Values{0.5}), (ByteArray{1, 1, 1, 1, 1, 1, 1, 1, 1, 0}));
}

}  // namespace
