// Reductions of spectra (one row per sample, one value per frequency bin) to
// one value per sample or one value per bin, and the per-sample baseline: the
// mean of each spectrum's bins inside two bands given as fractions of the
// bandwidth. The summation orders are part of the results: the per-sample
// means add the bins in order from 0.0, the per-bin means use pairwise sums.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/containers.h"
#include "runtime/work_pieces.h"

namespace qvmerk {

using qv::ByteArray;
using qv::DoubleArray;
using qv::SpectraMatrix;

// The value added to every divisor of a list when one of them is exactly 0.0.
constexpr double kZeroGuardLift = 1.0e-30;

// Mean of every row: its bins added in bin order into one running sum from
// 0.0, divided by the row length. Up to `threads` threads share the rows; the
// values are the same for any count.
DoubleArray sampleMeans(const SpectraMatrix& spectra, int32_t threads = qv::helperThreadCount());
// Maximum of every row: bin 0, then each greater bin; the first NaN bin makes
// the row's value NaN. Up to `threads` threads share the rows.
DoubleArray sampleMaxima(const SpectraMatrix& spectra, int32_t threads = qv::helperThreadCount());
// Mean of every bin over the rows (pairwise sum down the column over the row
// count); NaN in every bin when there are no rows. Up to `threads` threads
// share the rows; the values are the same for any count.
DoubleArray byFreqAverage(const SpectraMatrix& spectra, int32_t threads = qv::helperThreadCount());
// Maximum of every bin over the rows: -infinity without rows, NaN when the
// column holds a NaN (the last NaN met). Up to `threads` threads share the
// bins; the values are the same for any count.
DoubleArray byFreqMaximum(const SpectraMatrix& spectra, int32_t threads = qv::helperThreadCount());

// Baseline of every row: the sum of its bins in the lower band plus the sum
// in the upper band, divided by the bands' widths as the fractions give them.
// With n = binQty - 1 the band edges are trunc(fraction * n); the bands are
// the half-open ranges [max(a, 0), min(b, row length)) and [max(c, 0),
// min(d, row length)), while the divisor (b - a) + (d - c) keeps the edges
// unclamped. A divisor of 0 gives NaN or infinite baselines. Up to `threads`
// threads share the rows.
DoubleArray baselineBySample(const SpectraMatrix& spectra, std::span<const double> fractions, int64_t binQty,
                             int32_t threads = qv::helperThreadCount());

// out = in divided by (or, with subtract, minus) the baseline value of each
// row; returns the mean of every new row. The baseline holds a value per row.
// Up to `threads` threads share the rows. out may be in itself: the matrix is
// then changed in place, without a second matrix's memory.
DoubleArray applyBaseline(SpectraMatrix& out, const SpectraMatrix& in, std::span<const double> baseline,
                          bool subtract, int32_t threads = qv::helperThreadCount());

// The divisor guard: when any value is exactly 0.0 (NaN is not), kZeroGuardLift
// is added to every value. True when it was added.
bool liftZeroDivisors(std::span<double> values);

// For the row clamp(row, 0, rows - 1) of a matrix with at least one row: a
// copy of it; a row of zeros of the row length when there is no row.
DoubleArray copyClampedRow(const SpectraMatrix& spectra, int64_t row, int64_t* copiedRow);

}  // namespace qvmerk
