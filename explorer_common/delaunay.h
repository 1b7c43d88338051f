// Delaunay triangulation of scattered 2-D points by the sweep-hull method,
// kept in flat index arrays (triangles and their half-edge adjacency).
//
// Half-edge e is entry e of `triangles`: it starts at point triangles[e],
// belongs to triangle e / 3 and runs to the start of nextHalfEdge(e).
// halfedges[e] is the half-edge of the neighbouring triangle that runs the
// other way along the same edge, or -1 on the convex hull.
//
// Orientation: with orient(P, A, B) = (A.y - P.y)(B.x - A.x) - (A.x - P.x)(B.y - A.y)
// every triangle (a, b, c) of a result has orient(a, b, c) > 0 exactly: its
// corners run clockwise when the y axis points up (counter-clockwise on a
// y-down image), and it has a positive area.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/containers.h"

namespace qv {

// Most flips one inserted point may cause before legalisation stops.
constexpr int64_t kDelaunayMaxFlipsPerPoint = 10000;

struct DelaunayTriangulation {
    // The caller's points as x, y pairs (point k at 2k and 2k + 1); borrowed,
    // the caller keeps them alive while it reads the result.
    std::span<const double> coords;
    int64_t pointCount = 0;
    Int64Array triangles;  // three point indices per triangle
    Int64Array halfedges;  // opposite half-edge of each entry of triangles, -1 on the hull
    // The hull arrays hold one entry per point; after a build they describe
    // the convex hull of the result for the points on it (walk from hullStart).
    Int64Array hullPrev;   // previous point on the current convex hull
    Int64Array hullNext;   // next point on the hull; a point that left the hull points to itself
    Int64Array hullTri;    // hull point p: half-edge of the triangle on the hull edge p -> next
    Int64Array hullHash;   // hull points filed by pseudo-angle about the centre, -1 when empty
    Int64Array edgeStack;  // half-edges still to be legalised; keeps its buffer between builds
    int64_t hullStart = 0; // a point of the current hull, where hull walks start
    int64_t hashSize = 0;  // number of buckets, ceil(sqrt(pointCount))
    double centerX = 0.0;  // circumcentre of the seed triangle
    double centerY = 0.0;
    // Edge flips still allowed while the current point is inserted; a bound
    // that valid data never reaches, so that every build ends.
    int64_t flipsLeft = kDelaunayMaxFlipsPerPoint;
};

inline int64_t nextHalfEdge(int64_t e) { return e - e % 3 + (e + 1) % 3; }
inline int64_t prevHalfEdge(int64_t e) { return e - e % 3 + (e + 2) % 3; }

// Builds the triangulation of the coords.size() / 2 points into tri (an odd
// trailing value is ignored). True when at least one triangle was made; false,
// with triangles and halfedges empty, for fewer than 3 usable points, all
// points at one place, all points on one line, or coordinates so large that
// the seed triangle's circumcentre is not finite.
// Points with a NaN or infinite coordinate, and points within 2^-52 in both
// coordinates of the point sorted just before them or of a seed point, are
// in no triangle; every other point is a corner of some triangle (unless the
// flip bound cut the build short).
bool delaunayTriangulate(DelaunayTriangulation& tri, std::span<const double> coords);

// Appends the triangle (i0, i1, i2) and links its half-edges with a, b and c
// (each may be -1). Returns the index t of its first half-edge (t, t+1, t+2).
int64_t addTriangle(DelaunayTriangulation& tri, int64_t i0, int64_t i1, int64_t i2,
                    int64_t a, int64_t b, int64_t c);

// Makes half-edge a, and every edge its flips expose, locally Delaunay.
// Returns the half-edge that ends the walk: the new hull half-edge of the
// point just added when a was its first new triangle's outer edge.
int64_t legalizeEdge(DelaunayTriangulation& tri, int64_t a);

// Records a and b as opposite half-edges (b may be -1).
void linkHalfEdge(DelaunayTriangulation& tri, int64_t a, int64_t b);

// Exact sign (-1, 0, +1) of orient(P, A, B) as above, on the triangulation's
// point indices.
int delaunayOrient(std::span<const double> coords, int64_t p, int64_t a, int64_t b);

}  // namespace qv
