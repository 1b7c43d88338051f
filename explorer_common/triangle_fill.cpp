// Barycentric fill of grid nodes from the triangles of a triangulation.
#include "explorer_common/triangle_fill.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "explorer_common/delaunay.h"

namespace qv {

namespace {

// A node whose smallest weight lies between this and 0 still counts as inside.
constexpr double kInsideTolerance = -1e-12;

// The whole-number range ceil(lo) .. floor(hi), clipped to 0 .. last in
// double before any conversion. False when the range is empty.
bool nodeRange(double lo, double hi, int64_t last, int64_t* first, int64_t* end) {
    // The clipping precedes the casts because converting a double outside the int64_t range is
    // undefined. With lo = 2.3, hi = 5.7 and last = 4 the range is 3..4.
    const double a = std::max(std::ceil(lo), 0.0);
    const double b = std::min(std::floor(hi), double(last));
    // The negated form also treats a NaN bound as an empty range, which a plain a > b would let
    // through to the casts.
    if (!(a <= b)) return false;
    *first = int64_t(a);
    *end = int64_t(b);
    return true;
}

}  // namespace

void fillTrianglesOnGrid(std::span<double> grid, const GridShape& shape,
                         std::span<const double> coords, std::span<const double> values,
                         std::span<const int64_t> triangles) {
    const int64_t columns = shape.columns, rows = shape.rows;
    if (columns <= 0 || rows <= 0) return;
    // Dividing the size by the column count, instead of multiplying columns by rows, avoids an
    // overflow for huge shapes. The check above guarantees a positive divisor.
    if (uint64_t(grid.size()) / uint64_t(columns) < uint64_t(rows)) return;
    const int64_t points = int64_t(std::min(coords.size() / 2, values.size()));
    const double off = shape.rowOffset;
    for (size_t k = 0; k + 2 < triangles.size(); k += 3) {
        const int64_t a = triangles[k], b = triangles[k + 1], c = triangles[k + 2];
        if (a < 0 || b < 0 || c < 0 || a >= points || b >= points || c >= points) continue;
        const double xA = coords[2 * a], yA = coords[2 * a + 1];
        const double xB = coords[2 * b], yB = coords[2 * b + 1];
        const double xC = coords[2 * c], yC = coords[2 * c + 1];
        // Twice the signed area. Dividing by it makes the weights of an inside node positive for
        // either winding. For A (0,0), B (4,0), C (0,4) it is 16, and node (1,1) gets the weights
        // 0.5, 0.25 and 0.25.
        const double t = (xB - xA) * (yC - yA) - (xC - xA) * (yB - yA);
        if (t == 0.0) continue;
        int64_t r0, r1, c0, c1;
        // Subtracting the row offset turns y into a row number, and the loop adds it back to get
        // the node's y.
        if (!nodeRange(std::min({yA, yB, yC}) - off, std::max({yA, yB, yC}) - off, rows - 1, &r0, &r1)) continue;
        if (!nodeRange(std::min({xA, xB, xC}), std::max({xA, xB, xC}), columns - 1, &c0, &c1)) continue;
        const double vA = values[a], vB = values[b], vC = values[c];
        for (int64_t r = r0; r <= r1; ++r) {
            const double F = double(r) + off;
            double* row = grid.data() + r * columns;
            for (int64_t col = c0; col <= c1; ++col) {
                // A node whose interpolated value came out as NaN, from a NaN corner for instance,
                // stays open to a later triangle.
                if (!std::isnan(row[col])) continue;
                const double G = double(col);
                const double wA = ((xB - G) * (yC - F) - (xC - G) * (yB - F)) / t;
                const double wB = ((xC - G) * (yA - F) - (xA - G) * (yC - F)) / t;
                const double wC = ((xA - G) * (yB - F) - (xB - G) * (yA - F)) / t;
                if (wA < kInsideTolerance || wB < kInsideTolerance || wC < kInsideTolerance) continue;
                row[col] = (wA * vA + wB * vB) + wC * vC;
            }
        }
    }
}

DoubleArray interpolateLinearOnGrid(std::span<const double> xs, std::span<const double> ys,
                                    std::span<const double> values, const GridShape& shape) {
    DoubleArray grid;
    if (shape.columns > 0 && shape.rows > 0)
        grid.assign(size_t(shape.columns * shape.rows), std::numeric_limits<double>::quiet_NaN());
    const size_t n = std::min({xs.size(), ys.size(), values.size()});
    if (n < 3 || grid.empty()) return grid;
    // The same interleaved array feeds the triangulation and the fill, so the point indices in the
    // triangles mean the same points in both.
    DoubleArray pairs(2 * n);
    for (size_t k = 0; k < n; ++k) {
        pairs[2 * k] = xs[k];
        pairs[2 * k + 1] = ys[k];
    }
    DelaunayTriangulation tri;
    if (!delaunayTriangulate(tri, pairs)) return grid;
    fillTrianglesOnGrid(grid, shape, pairs, values.first(n), tri.triangles);
    return grid;
}

}  // namespace qv
