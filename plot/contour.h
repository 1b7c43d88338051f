// Contour sets: contour lines by marching squares and filled level bands by
// triangles, drawn onto a canvas.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plot/axes_map.h"
#include "plot/canvas.h"
#include "runtime/containers.h"

namespace qv {

// A grid of values drawn as contour lines or as filled bands between levels.
// Node (row k, column l) is at index k * nx + l of x, y and z.
struct ContourSet {
    int32_t nx = 0;
    int32_t ny = 0;
    DoubleArray x;       // data x of every node
    DoubleArray y;       // data y of every node
    DoubleArray z;       // value of every node; NaN = no value
    DoubleArray levels;  // ascending
    bool asLines = false;  // true: a line at every level; false: filled bands
    double lineWidth = 0.0;  // px, lines only
    ColorRgb color;          // lines only
};

// A segment in canvas pixels.
struct ContourSegment {
    double xa, ya, xb, yb;
};

// The contour segments of one level over a grid of nodes already in canvas
// pixels (px, py, z indexed k * nx + l, at least nx * ny each), appended to
// out. Cells with a NaN value are skipped; a saddle cell is split by the mean
// of its corners.
void contourLevelSegments(std::span<const double> px, std::span<const double> py, std::span<const double> z,
                          int32_t nx, int32_t ny, double level, std::vector<ContourSegment>& out);

// A corner of a filled triangle: canvas position and value.
struct ContourVertex {
    double x, y, z;
};

// The colour of each band between consecutive levels: the colour map of the
// band's middle relative to the whole level span (one fewer than the levels).
std::vector<ColorRgb> contourBandColors(std::span<const double> levels);

// The band a value falls in: 0 below the first level, the last band at or
// above the last level, else the largest j with levels[j] <= value. Needs at
// least two levels.
int32_t contourBandIndex(std::span<const double> levels, double value);

// Writes every pixel whose centre lies in the triangle, within the clip
// (the right column and bottom row of the clip excluded) and the canvas, in
// the colour of the band of the value interpolated there. A pixel centre on an
// edge shared by two triangles is filled by exactly one of them; a degenerate
// triangle fills nothing.
void fillContourTriangle(Canvas& canvas, ContourVertex a, ContourVertex b, ContourVertex c,
                         std::span<const double> levels, std::span<const ColorRgb> bandColors,
                         const PixelClip& clip);

// Draws one set: contour lines of lineWidth in the set's colour, blended once
// for the whole set within the clip; or the filled bands, each grid cell as
// two triangles (one when exactly one corner has no value). A set whose
// arrays are shorter than nx * ny draws nothing.
void drawContours(Canvas& canvas, const ContourSet& set, const AxesMapping& map, const PixelClip& clip);

}  // namespace qv
