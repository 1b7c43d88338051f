/*
 * Builds each mask at full length with one starting value and then flips single entries, so sample
 * positions never shift. The count and bounds masks are both taken from the full value list and
 * then combined, so values outside the bounds still use up the counts. The two sample masks work
 * from sample numbers alone and come out empty for a negative sample count.
 */
#include "runtime/pluck_masks.h"

#include <algorithm>
#include <cmath>

#include "runtime/sorting.h"

namespace qv {

ByteArray boundsMask(std::span<const double> values, double low, double high) {
    ByteArray keep(values.size(), 1);
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] <= low || values[i] >= high) keep[i] = 0;
    return keep;
}

ByteArray extremesMask(std::span<const double> values, int64_t low, int64_t high) {
    const int64_t n = int64_t(values.size());
    ByteArray keep(size_t(n), 1);
    const Int64Array order = argsortValues(values.data(), n);
    // The two ends may overlap: with 3 values, low 2 and high 2, the middle one is cleared twice
    // and none is kept.
    const int64_t q0 = std::min(low, n), q1 = std::min(high, n);
    for (int64_t i = 0; i < q0; ++i) keep[size_t(order[size_t(i)])] = 0;
    for (int64_t i = 0; i < q1; ++i) keep[size_t(order[size_t(n - 1 - i)])] = 0;
    return keep;
}

ByteArray valuePluckMask(std::span<const double> values, std::span<const int64_t> qty, std::span<const double> val) {
    ByteArray keep(values.size(), 1);
    if (!qty.empty()) keep = extremesMask(values, qty[0], qty.size() > 1 ? qty[1] : 0);
    if (!val.empty()) {
        const ByteArray bounds = boundsMask(values, val[0], val.size() > 1 ? val[1] : INFINITY);
        for (size_t i = 0; i < keep.size() && i < bounds.size(); ++i) keep[i] = keep[i] != 0 && bounds[i] != 0;
    }
    return keep;
}

ByteArray samplesUseMask(std::span<const int64_t> pairs, int64_t samples) {
    ByteArray keep(size_t(samples > 0 ? samples : 0), 0);
    const size_t pairCount = pairs.size() / 2;
    if (pairCount == 0) return keep;
    const int64_t lastEntry = pairs.back();
    const int64_t end = lastEntry >= samples ? samples : lastEntry + 1;
    size_t current = 0;
    for (int64_t i = 0; i < end; ++i) {
        // One step per sample is enough for ascending pairs: with (0, 2) and (5, 6), sample 3
        // moves to the second pair, and 3 and 4 stay 0.
        if (pairs[2 * current + 1] < i && current + 1 < pairCount) ++current;
        if (pairs[2 * current] <= i && i <= pairs[2 * current + 1]) keep[size_t(i)] = 1;
    }
    return keep;
}

ByteArray sampleNumbersMask(std::span<const int64_t> numbers, int64_t samples) {
    ByteArray keep(size_t(samples > 0 ? samples : 0), 1);
    for (int64_t k : numbers)
        if (k >= 0 && k < samples) keep[size_t(k)] = 0;
    return keep;
}

}  // namespace qv
