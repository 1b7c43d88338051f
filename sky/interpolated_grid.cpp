/*
 * Turns scattered sky cells into 361-row grids and prepares those grids for drawing. The RaDec
 * path checks that the cells span an area, triangulates them once into the SkyState, and fills a
 * NaN grid from the triangles. Nodes left NaN stay so until applyMaskValue replaces them, so
 * printBeforeFilter has to run before it to report the interpolated extremes. makeHeatMap then
 * takes the grid with its meshes and picks levels from whatever numbers it holds.
 */
#include "sky/interpolated_grid.h"

#include <cmath>
#include <limits>

#include "explorer_common/delaunay.h"
#include "explorer_common/triangle_fill.h"
#include "explorer_common/velocity_image.h"
#include "plot/ticks.h"
#include "runtime/text.h"
#include "sky/plot_gate.h"

namespace qvtalv {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The declination row of the equator: y = row - 180 in half degrees.
constexpr double kEquatorRow = 180.0;
constexpr double kContourLineWidth = 0.8333333333333335;  // 0.2 pt at 300 dpi

void warnOneCoordinate(const String& fileName, const char* which) {
    qv::printText("\n============= WARNING: Can not create the " + fileName + " plot.\n              All this data has only one " +
                  which + " value.\n\n");
}

}  // namespace

bool radecHalfDegLimits(const RadecCells& cells, const String& fileName) {
    const double raMin = nanPropagatingMin(cells.raHalfDeg);
    const double raMax = nanPropagatingMax(cells.raHalfDeg);
    const double decMin = nanPropagatingMin(cells.decHalfDeg);
    const double decMax = nanPropagatingMax(cells.decHalfDeg);
    qv::printOut("%25sraHalfDegMin  = %s\n%25sraHalfDegMax  = %s\n%25sdecHalfDegMin = %s\n%25sdecHalfDegMax = %s\n",
                 "", qv::formatFloatRepr(raMin).c_str(), "", qv::formatFloatRepr(raMax).c_str(), "",
                 qv::formatFloatRepr(decMin).c_str(), "", qv::formatFloatRepr(decMax).c_str());
    // A NaN extreme compares unequal even to itself, so it does not lead to a refusal here.
    if (raMin == raMax) {
        warnOneCoordinate(fileName, "Right Ascension");
        return false;
    }
    if (decMin == decMax) {
        warnOneCoordinate(fileName, "Declination");
        return false;
    }
    return true;
}

DoubleArray interpolateLinear(std::span<const double> xs, std::span<const double> ys,
                              std::span<const double> values, double yOffset, int64_t nx) {
    return qv::interpolateLinearOnGrid(xs, ys, values, qv::GridShape{nx, kGridRows, yOffset});
}

const RadecTriangulation& radecTriangulation(SkyState& state) {
    RadecTriangulation& t = state.radecTriangles;
    if (t.built) return t;
    // Set before the work, so too few points or a failed triangulation is remembered as an empty
    // triangle list and not tried again. Cells changed after the first call are not picked up.
    t.built = true;
    const RadecCells& cells = state.radec;
    const size_t n = cells.raHalfDeg.size();
    t.coords.resize(2 * n);
    for (size_t k = 0; k < n; ++k) {
        t.coords[2 * k] = cells.raHalfDeg[k];
        // Centres the rows on the equator to match the -kEquatorRow offset of the fill: a cell in
        // row 200 gets y = 20, which is where grid row 200 lies.
        t.coords[2 * k + 1] = cells.decHalfDeg[k] - kEquatorRow;
    }
    if (n >= 3) {
        qv::DelaunayTriangulation tri;
        if (qv::delaunayTriangulate(tri, t.coords)) t.triangles = std::move(tri.triangles);
    }
    return t;
}

DoubleArray interpolateRadecCells(SkyState& state, int64_t nx) {
    const RadecTriangulation& t = radecTriangulation(state);
    // Nodes outside the triangles keep this NaN, and with no triangles the whole grid does. The
    // triangles refer to cells by index, so radecPower must keep the order the coordinates were
    // built in.
    DoubleArray grid(size_t(nx * kGridRows), kNaN);
    if (!t.triangles.empty())
        qv::fillTrianglesOnGrid(grid, qv::GridShape{nx, kGridRows, -kEquatorRow}, t.coords, state.radec.radecPower,
                                t.triangles);
    return grid;
}

void newGrid(int64_t nx, double yOffset, DoubleArray& X, DoubleArray& Y) {
    X.assign(size_t(nx * kGridRows), 0.0);
    Y.assign(size_t(nx * kGridRows), 0.0);
    for (int64_t r = 0; r < kGridRows; ++r)
        for (int64_t c = 0; c < nx; ++c) {
            X[size_t(r * nx + c)] = double(c);
            Y[size_t(r * nx + c)] = double(r) + yOffset;
        }
}

qv::ContourSet makeHeatMap(int32_t nx, DoubleArray X, DoubleArray Y, DoubleArray Z, int32_t nLevels, bool lines) {
    qv::ContourSet set;
    set.nx = nx;
    set.ny = int32_t(kGridRows);
    set.asLines = lines;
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
    // Moved only after the scan, which reads Z, but before the early return, so that a set without
    // levels still carries its meshes and values.
    set.x = std::move(X);
    set.y = std::move(Y);
    set.z = std::move(Z);
    if (!any) return set;
    if (lines) {
        const DoubleArray candidates = qv::maxNTicks(zMin, zMax, nLevels + 1, qv::kFilledLevelSteps, 1);
        for (double level : candidates)
            if (level > zMin && level < zMax) set.levels.push_back(level);
        if (set.levels.empty()) set.levels.push_back(zMin);
        return set;
    }
    set.levels = qv::filledLevels(zMin, zMax, nLevels + 1);
    return set;
}

double nanMaxOf(const DoubleArray& grid) {
    double m = -1e300;
    // Tells an empty or all-NaN grid apart from one with numbers, so the starting value is not
    // returned as if it had been found.
    bool any = false;
    for (double v : grid)
        if (!std::isnan(v)) {
            any = true;
            if (v > m) m = v;
        }
    return any ? m : kNaN;
}

double nanMinOf(const DoubleArray& grid) {
    double m = 1e300;
    bool any = false;
    for (double v : grid)
        if (!std::isnan(v)) {
            any = true;
            if (v < m) m = v;
        }
    return any ? m : kNaN;
}

void printBeforeFilter(const DoubleArray& zi) {
    qv::printOut("%25sbefore filter np.nanmax(zi) = %s\n%25sbefore filter np.nanmin(zi) = %s\n", "",
                 qv::formatFloatRepr(nanMaxOf(zi)).c_str(), "", qv::formatFloatRepr(nanMinOf(zi)).c_str());
}

void applyMaskValue(DoubleArray& zi, double maskValue) {
    if (maskValue == kMaskValueNan) return;
    // The minimum is taken once, before any node changes. For NaN, 2, 5 the minimum mode gives 2,
    // 2, 5, while a mask value of 0 gives 0, 2, 5. A grid without numbers has a NaN minimum and so
    // stays NaN in that mode.
    const double fill = maskValue == kMaskValueMinimum ? nanMinOf(zi) : maskValue;
    for (double& v : zi)
        if (std::isnan(v)) v = fill;
}

}  // namespace qvtalv
