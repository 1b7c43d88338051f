// The routines every interpolated sky map shares: the single-coordinate
// refusal of the RaDec maps, linear interpolation of scattered cells onto a
// grid of 361 rows, the matching coordinate meshes, the filled-level wrapper
// of a grid, the NaN-skipping extremes and the mask fill.
#pragma once

#include <cstdint>
#include <span>

#include "plot/contour.h"
#include "sky/settings.h"
#include "sky/state.h"

namespace qvtalv {

// Rows of every interpolated sky grid: half degrees from -90 to +90.
constexpr int64_t kGridRows = 361;
// Filled colour levels asked of makeHeatMap by every interpolated map.
constexpr int32_t kHeatMapLevels = 100;

// Prints the column and row extremes of the non-empty RaDec cells; false,
// after a warning naming fileName, when all of them share one right
// ascension or one declination (such data spans no area to interpolate).
bool radecHalfDegLimits(const RadecCells& cells, const String& fileName);

// The scattered points (xs, ys) with their values, interpolated linearly over
// their Delaunay triangulation onto nx x 361 nodes (node (r, c) at x = c,
// y = r + yOffset); NaN where no triangle covers a node.
DoubleArray interpolateLinear(std::span<const double> xs, std::span<const double> ys,
                              std::span<const double> values, double yOffset, int64_t nx);

// The RaDec cells' points (right-ascension column, declination row - 180)
// and their triangulation, made on the first call of the run and kept in the
// state: plots 400, 410 and 450 interpolate the same points.
const RadecTriangulation& radecTriangulation(SkyState& state);

// interpolateLinear of the RaDec cells' mean power over nx columns and rows
// at y = -180..180, on the kept triangulation.
DoubleArray interpolateRadecCells(SkyState& state, int64_t nx);

// The meshes of an nx x 361 grid: X[r][c] = c, Y[r][c] = r + yOffset.
void newGrid(int64_t nx, double yOffset, DoubleArray& X, DoubleArray& Y);

// A contour set of the nx x 361 grid Z over the meshes X and Y, with levels
// chosen from Z's non-NaN range: filled bands (lines false) or black contour
// lines 0.2 pt wide (lines true). No levels when Z holds no number.
qv::ContourSet makeHeatMap(int32_t nx, DoubleArray X, DoubleArray Y, DoubleArray Z, int32_t nLevels, bool lines);

// Largest and smallest non-NaN value (from -1e300 and 1e300); NaN for both
// when the grid holds no number.
double nanMaxOf(const DoubleArray& grid);
double nanMinOf(const DoubleArray& grid);

// "before filter" lines with the NaN-skipping extremes of zi.
void printBeforeFilter(const DoubleArray& zi);

// -qvTalvMaskValue applied to the NaN nodes: -999 leaves them, -998 sets them
// to the grid's smallest value, any other value sets them to that value.
void applyMaskValue(DoubleArray& zi, double maskValue);

}  // namespace qvtalv
