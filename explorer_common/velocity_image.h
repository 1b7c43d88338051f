// The filled-band image of a velocity-by-angle matrix, shared by the galaxy
// and longitude explorers' velocity maps.
#pragma once

#include <cstdint>

#include "plot/contour.h"
#include "plot/figure.h"
#include "runtime/containers.h"

namespace qv {

// A grid of rows x columns nodes over values (row r, column c at index
// r * columns + c): node x = firstAngle + c, node y = velocityAxis[r], drawn
// as filled bands; the levels are the caller's.
ContourSet velocityImageGrid(const DoubleArray& values, const DoubleArray& velocityAxis, int64_t rows,
                             int64_t columns, double firstAngle);

// The colour bar of a filled map: on, banded by the levels (from the first
// to the last), pad 0.06.
void setLevelColorBar(Axes& axes, const DoubleArray& levels);

}  // namespace qv
