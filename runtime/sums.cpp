/*
 * Sums by splitting long ranges in two recursively, so that rounding error grows far more slowly
 * than in a running total. Blocks of up to 128 values go through eight interleaved partial sums.
 * The column form makes the same splits and additions for every column while walking memory row by
 * row, so a column gets the result of pairwiseSum with stride rowLength. The threaded form splits
 * at the same row, so the thread count does not change the result.
 */
#include "runtime/sums.h"

#include <algorithm>

#include "runtime/work_pieces.h"

namespace qv {

double pairwiseSum(const double* data, int64_t n, int64_t stride) {
    constexpr int64_t kBlock = 128;
    if (n < 1) return 0.0;
    if (n < 8) {
        double sum = 0.0;
        for (int64_t i = 0; i < n; ++i) sum += data[i * stride];
        return sum;
    }
    if (n <= kBlock) {
        double r[8];
        for (int j = 0; j < 8; ++j) r[j] = data[j * stride];
        // For n = 21 whole is 16: the partial sums take values 0 to 15, and the last loop adds 16
        // to 20 singly.
        const int64_t whole = n - n % 8;
        int64_t i = 8;
        for (; i < whole; i += 8)
            for (int j = 0; j < 8; ++j) r[j] += data[(i + j) * stride];
        double sum = ((r[0] + r[1]) + (r[2] + r[3])) + ((r[4] + r[5]) + (r[6] + r[7]));
        for (; i < n; ++i) sum += data[i * stride];
        return sum;
    }
    int64_t half = n / 2;
    // Rounding down to a multiple of 8 splits 300 into 144 and 156. As n is above 128 here, half
    // is at least 64 and the recursion ends.
    half -= half % 8;
    return pairwiseSum(data, half, stride) + pairwiseSum(data + half * stride, n - half, stride);
}

// out must not overlap data, because it is written before all rows are read.
void pairwiseSumColumns(const double* data, int64_t rows, int64_t rowLength, double* out) {
    constexpr int64_t kBlock = 128;
    const size_t width = size_t(rowLength > 0 ? rowLength : 0);
    auto row = [&](int64_t r) { return data + r * rowLength; };
    if (rows < 1) {
        std::fill(out, out + width, 0.0);
        return;
    }
    if (rows < 8) {
        std::fill(out, out + width, 0.0);
        for (int64_t i = 0; i < rows; ++i)
            for (size_t c = 0; c < width; ++c) out[c] += row(i)[c];
        return;
    }
    if (rows <= kBlock) {
        // The eight partial sums of every column, side by side.
        DoubleArray partial(8 * width);
        for (int j = 0; j < 8; ++j) std::copy(row(j), row(j) + width, partial.data() + j * width);
        const int64_t whole = rows - rows % 8;
        int64_t i = 8;
        for (; i < whole; i += 8)
            for (int j = 0; j < 8; ++j) {
                double* r = partial.data() + j * width;
                const double* x = row(i + j);
                for (size_t c = 0; c < width; ++c) r[c] += x[c];
            }
        const double* r = partial.data();
        for (size_t c = 0; c < width; ++c)
            out[c] = ((r[c] + r[width + c]) + (r[2 * width + c] + r[3 * width + c])) +
                     ((r[4 * width + c] + r[5 * width + c]) + (r[6 * width + c] + r[7 * width + c]));
        for (; i < rows; ++i)
            for (size_t c = 0; c < width; ++c) out[c] += row(i)[c];
        return;
    }
    int64_t half = rows / 2;
    half -= half % 8;
    // out already holds the first half's sums, so the second half needs its own row.
    DoubleArray second(width);
    pairwiseSumColumns(data, half, rowLength, out);
    pairwiseSumColumns(row(half), rows - half, rowLength, second.data());
    for (size_t c = 0; c < width; ++c) out[c] += second[c];
}

void pairwiseSumColumns(const double* data, int64_t rows, int64_t rowLength, double* out, int32_t threads) {
    // Below this many values a half is summed faster than a thread starts.
    constexpr int64_t kLeastValuesPerThread = int64_t(1) << 20;
    // Up to 128 rows the plain call does not split, so splitting them here would change the order
    // of additions and the rounding.
    if (threads < 2 || rows * rowLength < 2 * kLeastValuesPerThread || rows <= 128) {
        pairwiseSumColumns(data, rows, rowLength, out);
        return;
    }
    // The halves of the single-thread call, each on its own share of the
    // threads, joined by the same additions.
    int64_t half = rows / 2;
    half -= half % 8;
    const size_t width = size_t(rowLength > 0 ? rowLength : 0);
    DoubleArray second(width);
    // An odd count gives the second half the extra thread: 5 becomes 2 and 3.
    const int32_t firstThreads = threads / 2, secondThreads = threads - firstThreads;
    runPieces(2, 2, [&](int64_t piece) {
        if (piece == 0)
            pairwiseSumColumns(data, half, rowLength, out, firstThreads);
        else
            pairwiseSumColumns(data + half * rowLength, rows - half, rowLength, second.data(), secondThreads);
    });
    for (size_t c = 0; c < width; ++c) out[c] += second[c];
}

}  // namespace qv
