/*
 * Lays a velocity-by-angle matrix out as a contour grid, trims tick values to the levels that
 * enclose a data range, and bands a colour bar with them. Giving the same levels to the grid and
 * the bar keeps their colours in step.
 */
#include "explorer_common/velocity_image.h"

#include "plot/ticks.h"

namespace qv {

// The velocity axis must hold at least rows entries, since each row reads its own.
ContourSet velocityImageGrid(const DoubleArray& values, const DoubleArray& velocityAxis, int64_t rows,
                             int64_t columns, double firstAngle) {
    ContourSet set;
    set.nx = int32_t(columns);
    set.ny = int32_t(rows);
    set.x.resize(size_t(rows * columns));
    set.y.resize(size_t(rows * columns));
    for (int64_t r = 0; r < rows; ++r) {
        for (int64_t c = 0; c < columns; ++c) {
            set.x[size_t(r * columns + c)] = firstAngle + double(c);
            set.y[size_t(r * columns + c)] = velocityAxis[size_t(r)];
        }
    }
    set.z = values;
    set.asLines = false;
    return set;
}

DoubleArray filledLevels(double smallest, double largest, int32_t maxIntervals) {
    const DoubleArray all = maxNTicks(smallest, largest, maxIntervals, kFilledLevelSteps, 1);
    // For candidates 0, 2, 4, 6, 8, 10 and a range of 3..7, first stops at the 2 and end just past
    // the 8, leaving 2, 4, 6, 8.
    size_t first = 0;
    for (size_t k = 0; k < all.size(); ++k)
        if (all[k] < smallest) first = k;
    size_t end = all.size();
    for (size_t k = 0; k < all.size(); ++k)
        if (all[k] > largest) {
            end = k + 1;
            break;
        }
    if (end < first + 3) return all;
    return DoubleArray(all.begin() + std::ptrdiff_t(first), all.begin() + std::ptrdiff_t(end));
}

void setLevelColorBar(Axes& axes, const DoubleArray& levels) {
    axes.colorBar = true;
    axes.colorBarBounds = levels;
    // With no levels the bar's range keeps the values it already had.
    if (!levels.empty()) {
        axes.colorBarMin = levels.front();
        axes.colorBarMax = levels.back();
    }
    axes.colorBarPad = 0.06;
}

}  // namespace qv
