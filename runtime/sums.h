// Sums: pairwise summation of doubles in a fixed order, the same bit for bit on every run.
#pragma once

#include <cstdint>

#include "runtime/containers.h"

namespace qv {

// Sum of data[0], data[stride], ... data[(n-1)*stride] in blocks of eight
// partial sums, split in halves above 128 values; the order is the contract.
double pairwiseSum(const double* data, int64_t n, int64_t stride = 1);
// The pairwise sum of every column of a row-major matrix at once: out[c] is
// bit for bit pairwiseSum(data + c, rows, rowLength), but rows are read whole,
// in memory order.
void pairwiseSumColumns(const double* data, int64_t rows, int64_t rowLength, double* out);
// The same sums, bit for bit, with the row halves of the pairwise order
// summed on up to `threads` threads at once (each thread reads whole rows).
void pairwiseSumColumns(const double* data, int64_t rows, int64_t rowLength, double* out, int32_t threads);

}  // namespace qv
