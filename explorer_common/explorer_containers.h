// The pairwise sum of a run of adjacent doubles, as the explorers use it for
// means.
#pragma once

#include <cstdint>

namespace qv {

// The runtime's pairwise sum for adjacent values: the same blocks, order of
// additions and split, so the result is bit for bit pairwiseSum(v, n, 1).
double pairwiseSumContiguous(const double* values, int64_t n);

}  // namespace qv
