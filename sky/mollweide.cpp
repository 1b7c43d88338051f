/*
 * Places galactic sky cells on a Mollweide ellipse, either as dots over an interpolated map or as
 * one red band of latitude or longitude. A theta table for one hemisphere is mirrored into a mesh
 * of projected grid points, and cells find their position by looking up their half-degree row and
 * column in that mesh. Order matters: cells are gridded first, interpolation uses the unprojected
 * mesh, the projection then overwrites it in place, and the filled map takes it by move at the
 * end.
 */
#include "sky/mollweide.h"

#include <cmath>
#include <utility>

#include "runtime/text.h"
#include "runtime/units.h"
#include "sky/csv_export.h"
#include "sky/galactic_grid.h"
#include "sky/galactic_plots.h"
#include "sky/interpolated_grid.h"
#include "sky/plot_gate.h"

namespace qvtalv {

namespace {

constexpr int32_t kGridColumns = 721;
constexpr double kHalfDegree = qv::kPi / 360.0;  // half a degree in radians
constexpr int kNewtonSteps = 50;
constexpr double kDotArea = 0.5;          // pt^2, the cell dots of plot 520
constexpr double kBandDotArea = 10.0;     // pt^2, the band cells of 522 and 523
constexpr double kOutlineWidth = 2.0833333333333335;  // px (0.5 pt)

// The indexes are whole numbers held as doubles. The mesh is row-major and has no bounds test
// here, so row must lie in 0..360 and col in 0..720; row 180, column 360 reads element 130140, the
// centre of the ellipse.
double meshAt(const DoubleArray& mesh, double row, double col) {
    return mesh[size_t(qv::truncToInt64(row) * kGridColumns + qv::truncToInt64(col))];
}

}  // namespace

DoubleArray mollweideThetaTable() {
    DoubleArray theta(181);
    for (int i = 0; i <= 180; ++i) {
        const double phi = double(i) * kHalfDegree;
        double t = phi;
        // Newton steps for 2t + sin 2t = pi sin phi; at the pole the start
        // value already solves it.
        for (int step = 0; step < kNewtonSteps; ++step) {
            // f is the residual and d is minus its derivative, 2 + 2 cos 2t = 4 cos t cos t, so
            // adding f / d is the usual Newton step. For phi = 30 degrees the first step takes t
            // from 0.5236 to 0.4095.
            const double f = std::sin(phi) * -qv::kPi + (std::sin(2.0 * t) + 2.0 * t);
            const double d = std::cos(t) * (std::cos(t) * -4.0);
            t = f / d + t;
        }
        theta[size_t(i)] = t;
    }
    return theta;
}

// Both arrays must already hold 361 x 721 values, because they are indexed and not resized. At the
// poles cos t is practically zero, so a whole row falls on x = 360.
void mollweideMesh(DoubleArray& X, DoubleArray& Y) {
    const DoubleArray theta = mollweideThetaTable();
    const double k = std::sqrt(2.0) * kMollweideRadius;
    // k is about 180.03, so a column is about 1.0002 units wide on the equator and column 720
    // lands near x = 720.06.
    const double xStep = ((k + k) / qv::kPi) * kHalfDegree;
    for (int64_t i = 0; i <= 180; ++i) {
        const double t = theta[size_t(i)];
        const double yOff = std::sin(t) * k;
        for (int64_t row : {180 + i, 180 - i}) {
            const size_t base = size_t(row * kGridColumns);
            for (int64_t j = 0; j <= 360; ++j) {
                const double xOff = std::cos(t) * (double(j) * xStep);
                X[base + size_t(360 + j)] = xOff + 360.0;
                X[base + size_t(360 - j)] = 360.0 - xOff;
            }
            const double y = row >= 180 ? yOff + 180.0 : 180.0 - yOff;
            for (int64_t c = 0; c < kGridColumns; ++c) Y[base + size_t(c)] = y;
        }
    }
}

void crossingBandIndexes(double centre, double near, double base, int64_t& lo, int64_t& hi) {
    // There are two cells per degree, hence centre and near each enter twice. A latitude band of 0
    // +- 5 gives rows 170..190, a longitude band of 30 +- 2.5 gives columns 415..425.
    const double c = (base + centre) + centre;
    lo = qv::truncToInt64((c - near) - near);
    hi = qv::truncToInt64((c + near) + near);
}

void plotGalacticMollweide(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots,
                           int32_t plotNumber) {
    const String fileName = plotNumber == 520   ? "qvTalv520GOI_" + state.inputLabel + ".png"
                            : plotNumber == 522 ? String("qvTalv522GOLat.png")
                                                : String("qvTalv523GOLon.png");
    // The gate comes before the zero-width tests, so a band plot switched off by its setting still
    // lowers the countdown.
    if (!plotGate(settings, state, plotNumber, fileName)) return;
    if (plotNumber == 522 && settings.qvTalvGalCrossingGLatNear == 0.0) {
        qv::printOut("   qvTalvGalCrossingGLatNear = 0, no plot\n");
        return;
    }
    if (plotNumber == 523 && settings.qvTalvGalCrossingGLonNear == 0.0) {
        qv::printOut("   qvTalvGalCrossingGLonNear = 0, no plot\n");
        return;
    }
    qvTalvGridGalactic(settings, state);
    const GalacticCells& cells = state.galactic;
    if (plotNumber == 520 && !galacticHalfDegLimits(cells, fileName)) return;
    DoubleArray X, Y;
    newGrid(kGridColumns, 0.0, X, Y);
    // The interpolation runs on the plain mesh, before the mesh is projected.
    const DoubleArray* zi = plotNumber == 520 ? &galacticGridOnPlainMesh(settings, state) : nullptr;
    mollweideMesh(X, Y);
    qv::Figure fig = qv::newFigure(plots, fileName);
    qv::Axes& axes = fig.axes;
    String yLabel;
    if (plotNumber == 520) {
        // The CSV export needs the projected mesh, so it must start before X and Y are moved away
        // below. Dropping three characters keeps the dot of the file name.
        if (settings.qvTalv520Csv != 0)
            startMollweideCsv(state.exports, {withoutLast(fileName, 3) + "csv", state.inputFilesRead}, X, Y, *zi);
        DoubleArray xs, ys;
        for (size_t i = 0; i < cells.galacticPower.size(); ++i) {
            xs.push_back(meshAt(X, cells.galacticGLatHalfDeg[i], cells.galacticGLonHalfDeg[i]));
            ys.push_back(meshAt(Y, cells.galacticGLatHalfDeg[i], cells.galacticGLonHalfDeg[i]));
        }
        // The mesh is read for the last time above: the filled map takes it over.
        qv::addContourSet(axes, makeHeatMap(kGridColumns, X, Y, *zi, 20, true));
        qv::addContourSet(axes, makeHeatMap(kGridColumns, std::move(X), std::move(Y), *zi, 100, false));
        qv::addScatterSeries(axes, qv::newScatterSeriesColor(xs, ys, kDotArea, 0.0, "black"));
        yLabel = mapLabelOf(state) + " Interpolated in Mollweide Galactic Coordinates";
    } else {
        const bool latitude = plotNumber == 522;
        const double centre = latitude ? settings.qvTalvGalCrossingGLatCenter : settings.qvTalvGalCrossingGLonCenter;
        const double near = latitude ? settings.qvTalvGalCrossingGLatNear : settings.qvTalvGalCrossingGLonNear;
        int64_t lo = 0, hi = 0;
        crossingBandIndexes(centre, near, latitude ? 180.0 : 360.0, lo, hi);
        DoubleArray xs, ys;
        for (size_t i = 0; i < cells.galacticPower.size(); ++i) {
            const double row = cells.galacticGLatHalfDeg[i], col = cells.galacticGLonHalfDeg[i];
            const int64_t v = qv::truncToInt64(latitude ? row : col);
            // Both ends belong to the band: 0 +- 5 degrees of latitude keeps 21 rows.
            if (v < lo || v > hi) continue;
            xs.push_back(meshAt(X, row, col));
            ys.push_back(meshAt(Y, row, col));
        }
        qv::addScatterSeries(axes, qv::newScatterSeriesColor(xs, ys, kBandDotArea, 0.0, "red"));
        // The outline of the ellipse: the meridians of columns 0 and 720.
        for (int64_t col : {0, 720}) {
            DoubleArray ox, oy;
            for (int64_t r = 0; r <= 360; ++r) {
                ox.push_back(X[size_t(r * kGridColumns + col)]);
                oy.push_back(Y[size_t(r * kGridColumns + col)]);
            }
            qv::LineSeries outline = qv::newLineSeriesXY(ox, oy, "black", 0.5);
            outline.lineWidth = kOutlineWidth;
            outline.markerKind = 0;
            outline.markerSize = 25.0;
            outline.showLine = true;
            qv::addLineSeries(axes, std::move(outline));
        }
        yLabel = mapLabelOf(state) + " Galactic Crossings\n" +
                 (latitude ? "qvTalvGalCrossingGLatNear = " : "qvTalvGalCrossingGLonNear = ") + qv::formatFloatRepr(near);
    }
    // The ellipse reaches from about -0.06 to 720.06 across and from -0.03 to 360.03 upward, so
    // these limits leave nearly 5 units around it.
    setGalacticAxes(axes, 725.0, -5.0, -5.0, 365.0, yLabel);
    qv::saveFigure(plots, std::move(fig));
}

void plotMollweideMaps(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots) {
    for (int32_t n : {520, 522, 523}) plotGalacticMollweide(settings, state, plots, n);
}

}  // namespace qvtalv
