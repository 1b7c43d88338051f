/*
 * Bins samples by right ascension and declination into half-degree cells and keeps the non-empty
 * ones as parallel lists of count, mean power, column and row. The result is cached in SkyState,
 * so later plots of the run reuse it, and the same lists convert to picture positions.
 */
#include "sky/radec_grid.h"

#include "runtime/text.h"

namespace qvtalv {

namespace {
constexpr double kColumnsPerHour = 30.0;
constexpr int64_t kLastColumn = kRaColumns - 1;  // 720, the copy of column 0
constexpr int64_t kLastRow = kDecRows - 1;       // 360
}  // namespace

RadecCells radecCellsOf(const SkySamples& samples) {
    DoubleArray count(size_t(kRaColumns * kDecRows), 0.0);
    DoubleArray sum(size_t(kRaColumns * kDecRows), 0.0);
    for (int64_t s = 0; s < samples.count; ++s) {
        // Conversions toward zero: a value just below a boundary still
        // belongs to the cell above it when it is negative; NaN and
        // infinities give INT64_MIN and the sample is left out.
        int64_t k = qv::truncToInt64(samples.raH[size_t(s)] * kColumnsPerHour);
        // One turn is taken off once: 24.5 h gives 735, which becomes column 15.
        if (k >= kLastColumn) k -= kLastColumn;
        if (k < 0 || k > kLastColumn) continue;
        // Declination -90 gives row 0, 10.3 gives 200 and exactly 90 gives row 360.
        const int64_t j = qv::truncToInt64(samples.decDeg[size_t(s)] * 2.0 + 180.0);
        if (j < 0 || j > kLastRow) continue;
        count[size_t(k * kDecRows + j)] += 1.0;
        sum[size_t(k * kDecRows + j)] += samples.power[size_t(s)];
    }
    // 0 h and 24 h are one meridian.
    for (int64_t j = 0; j < kDecRows; ++j) {
        // This copy must follow the binning, when column 0 is complete. Its cells therefore appear
        // twice in the list and in the printed length.
        count[size_t(kLastColumn * kDecRows + j)] = count[size_t(j)];
        sum[size_t(kLastColumn * kDecRows + j)] = sum[size_t(j)];
    }
    RadecCells cells;
    cells.built = true;
    for (int64_t j = 0; j < kDecRows; ++j) {
        for (int64_t k = 0; k < kRaColumns; ++k) {
            const double n = count[size_t(k * kDecRows + j)];
            if (n == 0.0) continue;
            cells.radecCount.push_back(n);
            cells.radecPower.push_back(sum[size_t(k * kDecRows + j)] / n);
            cells.raHalfDeg.push_back(double(k));
            cells.decHalfDeg.push_back(double(j));
        }
    }
    return cells;
}

void qvTalvGridRadec(SkyState& state) {
    // The flag is set even when no sample fits, so an empty list is not rebuilt.
    if (state.radec.built) return;
    qv::printOut("\n  qvTalvGridRadec ================================\n");
    state.radec = radecCellsOf(state.samples);
    qv::printOut("%25slen(radecPower) = %s\n", "", qv::formatThousands(int64_t(state.radec.radecPower.size())).c_str());
}

void gridCellsToPlotVectors(const RadecCells& cells, DoubleArray& x, DoubleArray& y) {
    const size_t n = cells.raHalfDeg.size();
    x.assign(n, 0.0);
    y.assign(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        // Both axes are flipped: column 720 lies at x = 0 and column 0 at x = 1624, while row 360
        // lies at y = 0.
        x[i] = (double(kLastColumn) - cells.raHalfDeg[i]) * kPixelsPerCell;
        y[i] = (double(kLastRow) - cells.decHalfDeg[i]) * kPixelsPerCell;
    }
}

}  // namespace qvtalv
