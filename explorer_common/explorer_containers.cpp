/*
 * Hands adjacent doubles to the runtime's pairwise sum, step 1.
 */
#include "explorer_common/explorer_containers.h"

#include "runtime/sums.h"

namespace qv {

double pairwiseSumContiguous(const double* values, int64_t n) { return pairwiseSum(values, n, 1); }

}  // namespace qv
