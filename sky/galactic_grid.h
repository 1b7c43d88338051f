// The galactic sky grid that the galactic maps share: the samples binned into
// half-degree galactic cells once per run, the test that a map has more than
// one latitude row and longitude column, and the interpolated grid: nearest
// cell through a two-dimensional tree, a separable Gaussian filter and the
// galactic mask.
#pragma once

#include <cstdint>
#include <span>

#include "sky/galactic_mask.h"
#include "sky/settings.h"
#include "sky/state.h"

namespace qvtalv {

using qv::Int64Array;

// Bins the samples into the galactic cells and makes the mask, on the first
// call of the run only (later calls return at once). Prints its stage line
// and the cell count.
void qvTalvGridGalactic(const SkyMapperSettings& settings, SkyState& state);

// The binning alone: the non-empty cells of the samples, row-major (row 0
// first, columns 0 to 720 within a row), column 720 repeating column 0.
void binGalacticCells(const SkySamples& samples, GalacticCells& cells);

// Prints the cells' row and column limits; false (after a warning) when they
// lie in one latitude row or one longitude column.
bool galacticHalfDegLimits(const GalacticCells& cells, const String& fileName);

// A two-dimensional tree over points, implicit in a permutation: the node of
// a range [start, end) of `order` sits at start + (end - start) / 2, its
// left subtree before it and its right subtree after it.
struct KdTree {
    DoubleArray xs;
    DoubleArray ys;
    Int64Array order;
    ByteArray splitAxis;  // per position of order: 0 splits on x, 1 on y, 2 a leaf
};

void kdTreeBuild(KdTree& tree, std::span<const double> xs, std::span<const double> ys);
void kdTreeSplit(KdTree& tree, int64_t start, int64_t end, int64_t depth);
// Nearest point to (qx, qy) among positions [lo, hi) of order; bestIndex and
// bestDist (a squared distance) are in-out, started at -1 and 1e300. Ties go
// to the lower point number.
void kdTreeNearest(const KdTree& tree, int64_t lo, int64_t hi, double qx, double qy, int64_t& bestIndex,
                   double& bestDist);

// The 73 weights of the Gaussian of sigma 9 cells, w[m + 36] for m = -36..36,
// summing to one.
DoubleArray galacticGaussianKernel();
// Convolves n values spaced stride apart in place with the kernel, the line
// mirrored at both ends with the edge value repeated. scratch is reused
// between calls.
void convolveLine(double* line, int64_t n, int64_t stride, const DoubleArray& kernel, DoubleArray& scratch);

// Interpolates the cells to the query points (x a column, y a row
// coordinate; the filter passes need the 361 x 721 row-major layout),
// filters, then sets masked cells to the mask value (-999 NaN, -998 the
// smallest filtered value). No cells give an all-NaN grid.
DoubleArray interpolateGalactic(const GalacticCells& cells, const ByteArray& mask, double maskValue,
                                std::span<const double> x, std::span<const double> y, GalacticFilterStats& stats);

// The "before filter" and "after  filter" lines.
void printGalacticFilterStats(const GalacticFilterStats& stats);

// The interpolated grid on the plain mesh (x = column, y = row), made once
// per run and shared by the maps that use it; each call prints the filter
// lines as one interpolation would.
const DoubleArray& galacticGridOnPlainMesh(const SkyMapperSettings& settings, SkyState& state);

}  // namespace qvtalv
