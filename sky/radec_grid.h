// The RaDec sky grid: samples binned into half-degree cells, the list of the
// non-empty cells with their sample count and mean power, and the cells'
// positions on the built-in sky picture.
#pragma once

#include "sky/state.h"

namespace qvtalv {

// Right-ascension columns 0..720 (30 per hour, column 720 repeats column 0)
// and declination rows 0..360 (row j starts at j / 2 - 90 degrees).
constexpr int64_t kRaColumns = 721;
constexpr int64_t kDecRows = 361;
// Picture pixels per half-degree cell: 1624 / 720 = 812 / 360.
constexpr double kPixelsPerCell = 2.2555555555555555;

// Builds the cell list on its first call of the run (printing its progress
// line and the cell count); later calls return at once.
void qvTalvGridRadec(SkyState& state);

// The cell list of a set of samples (row 0 first, within a row columns
// 0..720). Samples whose cell lies outside the grid, or whose coordinates
// are not numbers, are left out.
RadecCells radecCellsOf(const SkySamples& samples);

// The picture positions of the cells, in list order:
// x = (720 - k) * kPixelsPerCell, y = (360 - j) * kPixelsPerCell.
void gridCellsToPlotVectors(const RadecCells& cells, DoubleArray& x, DoubleArray& y);

}  // namespace qvtalv
