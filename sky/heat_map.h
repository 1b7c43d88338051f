// The meshes of the sky maps' grids and the contour sets that draw them.
#pragma once

#include <cstdint>

#include "plot/contour.h"
#include "sky/state.h"

namespace qvtalv {

// Meshes of nx columns by 361 rows, row-major: X = column, Y = row + yOffset.
void newGrid(int64_t nx, double yOffset, DoubleArray& X, DoubleArray& Y);

// A contour set over nx x 361 grids with levels chosen from the grid's
// non-NaN range (about nLevels intervals of a nice step): as lines, the
// levels strictly inside the range (or the lowest value alone); filled, the
// levels from the last below the range to the first above it. An all-NaN grid
// gives no levels. Lines are 0.2 pt and black.
qv::ContourSet makeHeatMap(int32_t nx, const DoubleArray& X, const DoubleArray& Y, const DoubleArray& Z,
                           int32_t nLevels, bool lines);

}  // namespace qvtalv
