// Linear interpolation of values given at scattered points onto a regular
// grid, triangle by triangle over their Delaunay triangulation. The sky
// mapper's RaDec maps, the galaxy explorer's arm map and the longitude
// explorer's arm maps all fill their grids through this one routine.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/containers.h"

namespace qv {

// A grid of columns x rows nodes, stored row-major (index r * columns + c).
// Node (r, c) sits at x = c, y = r + rowOffset.
struct GridShape {
    int64_t columns = 0;
    int64_t rows = 0;
    double rowOffset = 0.0;
};

// Fills the grid nodes that lie inside or on the edge of a triangle (every
// barycentric weight at least -1e-12) with the linear interpolation of the
// three corner values. Triangles are taken in list order and only a node
// that still holds NaN is written, so on a shared edge the triangle listed
// first wins. Each triangle visits only the nodes of its bounding box
// clipped to the grid; triangles of zero area are skipped. coords holds the
// points as x, y pairs, values one value per point, triangles three point
// indices per triangle; a triangle naming a point beyond coords or values is
// skipped. Does nothing when grid holds fewer than columns x rows values.
void fillTrianglesOnGrid(std::span<double> grid, const GridShape& shape,
                         std::span<const double> coords, std::span<const double> values,
                         std::span<const int64_t> triangles);

// The whole interpolation: a grid of shape.columns x shape.rows NaN values,
// then, with at least 3 points whose triangulation yields a triangle, every
// triangle filled as above. Point k is (xs[k], ys[k]) with value values[k];
// only as many points as the shortest of the three arrays are used. Nodes no
// triangle covers stay NaN; fewer than 3 points, or points that cannot be
// triangulated (one place, one line), give an all-NaN grid.
DoubleArray interpolateLinearOnGrid(std::span<const double> xs, std::span<const double> ys,
                                    std::span<const double> values, const GridShape& shape);

}  // namespace qv
