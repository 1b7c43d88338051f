// Sorting and number comparison: a total order for doubles and texts, stable sorts, argsorts.
#pragma once

#include <cstdint>

#include "runtime/containers.h"

namespace qv {

// Total order: numbers ascending, NaN after every number, -0.0 equal to 0.0.
int compareDoubles(double a, double b);
// Bytes compared as unsigned values: "B.txt" before "a.txt".
int compareStrings(const String& a, const String& b);
// Stable ascending sort by compareDoubles.
void sortDoubles(DoubleArray& values);
// Stable byte-order sort of texts.
void sortStrings(StringList& list);
// The indexes 0..n-1 ordered by increasing value; equal values keep their
// index order. A value that is not a number is ordered as +infinity (after
// every finite number, among the +infinities by index).
Int64Array argsortValues(const double* values, int64_t n);
// The two ends of argsortValues without sorting everything: with fromTop
// false its first min(count, n) entries, with fromTop true its last ones
// from the end (order[n-1], order[n-2], ...). One pass, O(n log count).
Int64Array argsortEnd(const double* values, int64_t n, int64_t count, bool fromTop);

}  // namespace qv
