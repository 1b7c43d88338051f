// The filled-band image of a velocity-by-angle matrix and the levels of
// filled maps, shared by the galaxy and longitude explorers.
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

// The nice steps of filled-map levels, ascending from 1 to 10.
inline constexpr double kFilledLevelSteps[10] = {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0};

// The levels of a filled map over smallest..largest: nice values (steps of
// kFilledLevelSteps, at most maxIntervals intervals, at least one value
// inside the range) from the last below smallest through the first above
// largest, so one level lies at or beyond each end; every value when that
// run holds fewer than 3. Empty when an end is not finite.
DoubleArray filledLevels(double smallest, double largest, int32_t maxIntervals);

// The colour bar of a filled map: on, banded by the levels (from the first
// to the last), pad 0.06.
void setLevelColorBar(Axes& axes, const DoubleArray& levels);

}  // namespace qv
