/*
 * Builds the coordinate meshes of 361-row grids and wraps a value grid as a contour set ready to
 * draw. Meshes and values share one row-major layout, so element r * nx + c is the same node in X,
 * Y and Z. The levels come from one pass over Z that skips NaN.
 */
#include "sky/heat_map.h"

#include <cmath>

#include "plot/ticks.h"

namespace qvtalv {

namespace {

constexpr int64_t kMeshRows = 361;
constexpr double kContourLineWidth = 0.8333333333333335;  // 0.2 pt in px
constexpr double kLevelSteps[] = {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0};

}  // namespace

void newGrid(int64_t nx, double yOffset, DoubleArray& X, DoubleArray& Y) {
    X.assign(size_t(nx * kMeshRows), 0.0);
    Y.assign(size_t(nx * kMeshRows), 0.0);
    for (int64_t r = 0; r < kMeshRows; ++r)
        for (int64_t c = 0; c < nx; ++c) {
            X[size_t(r * nx + c)] = double(c);
            Y[size_t(r * nx + c)] = double(r) + yOffset;
        }
}

qv::ContourSet makeHeatMap(int32_t nx, const DoubleArray& X, const DoubleArray& Y, const DoubleArray& Z,
                           int32_t nLevels, bool lines) {
    qv::ContourSet set;
    set.nx = nx;
    set.ny = int32_t(kMeshRows);
    set.x = X;
    set.y = Y;
    set.z = Z;
    set.asLines = lines ? 1 : 0;
    set.lineWidth = kContourLineWidth;
    set.color = qv::ColorRgb{0.0f, 0.0f, 0.0f};
    double zMin = 1e300, zMax = -1e300;
    bool any = false;
    for (double v : Z) {
        if (std::isnan(v)) continue;
        any = true;
        if (v < zMin) zMin = v;
        if (v > zMax) zMax = v;
    }
    if (!any) return set;
    const DoubleArray candidates = qv::maxNTicks(zMin, zMax, nLevels + 1, kLevelSteps, 1);
    if (lines) {
        for (double level : candidates)
            if (level > zMin && level < zMax) set.levels.push_back(level);
        // A constant grid, for one, has no level strictly between its extremes; it still gets one.
        if (set.levels.empty()) set.levels.push_back(zMin);
        return set;
    }
    // With values from 1.5 to 2.5 and candidates 0, 1, 2, 3, 4, i0 becomes 1 and i1 becomes 4,
    // which keeps 1, 2, 3 and so encloses the range.
    size_t i0 = 0, i1 = candidates.size();
    for (size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i] < zMin) i0 = i;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i] > zMax) {
            i1 = i + 1;
            break;
        }
    if (i1 <= i0 || i1 - i0 < 3) set.levels = candidates;
    else set.levels.assign(candidates.begin() + long(i0), candidates.begin() + long(i1));
    return set;
}

}  // namespace qvtalv
