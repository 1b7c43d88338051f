/*
 * Reduces a matrix of spectra to one value per row or per column, and derives and applies a
 * baseline per row. The row loops run as pieces of 1024 rows under qv::runPieces, and each piece
 * writes only its own elements of an array sized beforehand, so pieces need no locking. Row and
 * bin counts come from rowsHeld and binsOf, which keep the loops inside the stored values.
 * applyBaseline takes a list shaped like the result of baselineBySample and ends by running
 * sampleMeans on the matrix it wrote.
 */
#include "condenser/core/spectra_stats.h"

#include <algorithm>
#include <cmath>

#include "runtime/sums.h"
#include "runtime/text.h"
#include "runtime/work_pieces.h"

namespace qvmerk {

namespace {

// Rows that the values really hold (a malformed matrix never reads past them).
int64_t rowsHeld(const SpectraMatrix& m) {
    // A row length of 0 needs no stored values, so the declared row count stands; a negative size
    // gives 0 rows. This also keeps the division below away from zero.
    if (m.rows <= 0 || m.rowLength <= 0) return m.rowLength == 0 && m.rows > 0 ? m.rows : 0;
    // Only whole rows count: 3 declared rows of 4 bins with 10 stored values give min(3, 10 / 4) =
    // 2.
    return std::min<int64_t>(m.rows, int64_t(m.values.size()) / m.rowLength);
}

int64_t binsOf(const SpectraMatrix& m) { return m.rowLength > 0 ? m.rowLength : 0; }

}  // namespace

DoubleArray sampleMeans(const SpectraMatrix& spectra, int32_t threads) {
    const int64_t rows = rowsHeld(spectra), bins = binsOf(spectra);
    DoubleArray means(static_cast<size_t>(rows));
    constexpr int64_t kPieceRows = 1024;
    // The division rounds up, so 1025 rows make two pieces, the second with one row, and 0 rows
    // make none. A row is never split, which keeps the order of its sum independent of the thread
    // count.
    qv::runPieces((rows + kPieceRows - 1) / kPieceRows, threads, [&](int64_t piece) {
        for (int64_t r = piece * kPieceRows; r < std::min(rows, (piece + 1) * kPieceRows); ++r) {
            double sum = 0.0;
            const double* row = spectra.row(r);
            for (int64_t b = 0; b < bins; ++b) sum += row[b];
            // Rows of length 0 come out as 0.0 / 0.0, which is NaN.
            means[size_t(r)] = sum / double(spectra.rowLength);
        }
    });
    return means;
}

DoubleArray sampleMaxima(const SpectraMatrix& spectra, int32_t threads) {
    const int64_t rows = rowsHeld(spectra), bins = binsOf(spectra);
    DoubleArray maxima(size_t(rows), NAN);
    // Must come before the loop, which reads row[0] without a test; rows without bins keep NaN.
    if (bins < 1) return maxima;
    constexpr int64_t kPieceRows = 1024;
    qv::runPieces((rows + kPieceRows - 1) / kPieceRows, threads, [&](int64_t piece) {
        for (int64_t r = piece * kPieceRows; r < std::min(rows, (piece + 1) * kPieceRows); ++r) {
            const double* row = spectra.row(r);
            double m = row[0];
            for (int64_t b = 1; b < bins && !std::isnan(m); ++b) {
                if (std::isnan(row[b]))
                    m = row[b];
                else if (row[b] > m)
                    m = row[b];
            }
            maxima[size_t(r)] = m;
        }
    });
    return maxima;
}

DoubleArray byFreqAverage(const SpectraMatrix& spectra, int32_t threads) {
    const int64_t rows = rowsHeld(spectra), bins = binsOf(spectra);
    DoubleArray average(size_t(bins), NAN);
    if (rows < 1 || bins < 1) return average;
    qv::pairwiseSumColumns(spectra.values.data(), rows, bins, average.data(), threads);
    for (double& v : average) v /= double(rows);
    return average;
}

DoubleArray byFreqMaximum(const SpectraMatrix& spectra, int32_t threads) {
    const int64_t rows = rowsHeld(spectra), bins = binsOf(spectra);
    DoubleArray maxima(size_t(bins), -INFINITY);
    if (rows < 1 || bins < 1) return maxima;
    // A NaN takes the place of the maximum (the last NaN stays), a larger
    // value replaces it, an equal one does not (the first of 0 and -0 stays).
    auto take = [](double& m, double v) {
        // Once m is NaN, v > m is false for every number, so only another NaN can replace it.
        if (std::isnan(v) || v > m) m = v;
    };
    // Each piece is a run of whole rows read in memory order, folded from
    // -inf; folding the pieces' maxima in piece order with the same rule
    // gives the maxima of one pass over every row in order.
    constexpr int64_t kPieceRows = 1024;
    const int64_t pieces = (rows + kPieceRows - 1) / kPieceRows;
    // One row of bins per piece, so that no two pieces fold into the same element: 2500 rows of
    // 200 bins take 3 * 200 values.
    DoubleArray pieceMaxima(size_t(pieces * bins), -INFINITY);
    qv::runPieces(pieces, threads, [&](int64_t piece) {
        double* m = pieceMaxima.data() + piece * bins;
        for (int64_t r = piece * kPieceRows; r < std::min(rows, (piece + 1) * kPieceRows); ++r) {
            const double* row = spectra.row(r);
            for (int64_t b = 0; b < bins; ++b) take(m[b], row[b]);
        }
    });
    for (int64_t piece = 0; piece < pieces; ++piece)
        for (int64_t b = 0; b < bins; ++b) take(maxima[size_t(b)], pieceMaxima[size_t(piece * bins + b)]);
    return maxima;
}

DoubleArray baselineBySample(const SpectraMatrix& spectra, std::span<const double> fractions, int64_t binQty,
                             int32_t threads) {
    const int64_t rows = rowsHeld(spectra), bins = binsOf(spectra);
    DoubleArray baseline(size_t(rows), NAN);
    if (fractions.size() < 4) return baseline;
    // With binQty 101 and fractions 0.25, 0.5, 0.75 and 1, n is 100 and the bands are bins 25 to
    // 49 and 75 to 99, with divisor 25 + 25 = 50.
    const double n = double(binQty - 1);
    const int64_t a = qv::truncToInt64(fractions[0] * n), b = qv::truncToInt64(fractions[1] * n);
    const int64_t c = qv::truncToInt64(fractions[2] * n), d = qv::truncToInt64(fractions[3] * n);
    const double divisor = double(b - a) + double(d - c);
    // The clamped edges keep the indexes inside the row; a band with reversed edges adds nothing
    // to the sum.
    const int64_t lo1 = std::max<int64_t>(a, 0), hi1 = std::min(b, bins);
    const int64_t lo2 = std::max<int64_t>(c, 0), hi2 = std::min(d, bins);
    constexpr int64_t kPieceRows = 1024;
    qv::runPieces((rows + kPieceRows - 1) / kPieceRows, threads, [&](int64_t piece) {
        for (int64_t r = piece * kPieceRows; r < std::min(rows, (piece + 1) * kPieceRows); ++r) {
            const double* row = spectra.row(r);
            double sum1 = 0.0, sum2 = 0.0;
            for (int64_t k = lo1; k < hi1; ++k) sum1 += row[k];
            for (int64_t k = lo2; k < hi2; ++k) sum2 += row[k];
            baseline[size_t(r)] = (sum1 + sum2) / divisor;
        }
    });
    return baseline;
}

DoubleArray applyBaseline(SpectraMatrix& out, const SpectraMatrix& in, std::span<const double> baseline,
                          bool subtract, int32_t threads) {
    // The smaller count keeps baseline[r] in range. Both sizes are taken before out is changed,
    // because out and in may be one object.
    const int64_t rows = std::min<int64_t>(rowsHeld(in), int64_t(baseline.size())), bins = binsOf(in);
    // In place each value is read before it is written; its rows beyond the
    // baseline go.
    if (&out == &in)
        out.values.resize(size_t(rows * bins));
    else
        out.values.assign(size_t(rows * bins), 0.0);
    out.rowLength = bins;
    out.rows = rows;
    constexpr int64_t kPieceRows = 1024;
    qv::runPieces((rows + kPieceRows - 1) / kPieceRows, threads, [&](int64_t piece) {
        for (int64_t r = piece * kPieceRows; r < std::min(rows, (piece + 1) * kPieceRows); ++r) {
            const double* src = in.row(r);
            double* dst = out.row(r);
            const double base = baseline[size_t(r)];
            for (int64_t k = 0; k < bins; ++k) dst[k] = subtract ? src[k] - base : src[k] / base;
        }
    });
    return sampleMeans(out, threads);
}

bool liftZeroDivisors(std::span<double> values) {
    if (std::find(values.begin(), values.end(), 0.0) == values.end()) return false;
    // Ordinary divisors keep their value, since 1.0 + 1.0e-30 rounds back to 1.0, while a zero
    // becomes 1.0e-30. The search above also matches -0.0.
    for (double& v : values) v += kZeroGuardLift;
    return true;
}

DoubleArray copyClampedRow(const SpectraMatrix& spectra, int64_t row, int64_t* copiedRow) {
    const int64_t rows = rowsHeld(spectra), bins = binsOf(spectra);
    DoubleArray copy(size_t(bins), 0.0);
    // Of 10 rows, row 12 gives 9 and row -3 gives 0. Taking the maximum last matters without rows:
    // min(row, -1) is negative, yet the result, also stored in copiedRow, is 0.
    const int64_t r = std::max<int64_t>(0, std::min(row, rows - 1));
    if (copiedRow != nullptr) *copiedRow = r;
    if (rows > 0) std::copy(spectra.row(r), spectra.row(r) + bins, copy.begin());
    return copy;
}

}  // namespace qvmerk
