// Plot 450: the interpolated RaDec map drawn as two circular hemispheres of
// twelve hours each in the globular projection, with dotted parallels and
// meridians, in the manner of the first published radio map of the sky.
#include <cmath>

#include "runtime/text.h"
#include "runtime/units.h"
#include "sky/interpolated_grid.h"
#include "sky/plot_gate.h"
#include "sky/radec_grid.h"
#include "sky/radec_maps.h"

namespace qvtalv {

namespace {

constexpr int64_t kColumns = 781;  // 0..720 and 721..780 repeating 0 h to 2 h
constexpr int64_t kRows = kGridRows;
constexpr double kHalfDegree = qv::kPi / 360.0;  // half a degree in radians
// Hemisphere centres (x) and radius, in half degrees.
constexpr double kFirstCentre = 180.0;
constexpr double kSecondCentre = 600.0;
constexpr double kRadiusSquared = 32400.0;
constexpr double kDotArea = 0.5;  // pt^2 of the grid dots

size_t at(int64_t row, int64_t col) { return size_t(row * kColumns + col); }

// A dotted parallel: the mesh points of one row, columns colStart..colEnd - 1.
void drawHistoricMapGrid(const DoubleArray& X, const DoubleArray& Y, qv::Axes& axes, int64_t row, int64_t colStart,
                         int64_t colEnd) {
    DoubleArray xs, ys;
    for (int64_t c = colStart; c < colEnd; ++c) {
        xs.push_back(X[at(row, c)]);
        ys.push_back(Y[at(row, c)]);
    }
    qv::addScatterSeries(axes, qv::newScatterSeriesColor(xs, ys, kDotArea, 0.0, "black"));
}

// A dotted meridian: the mesh points of one column, rows rowStart..rowEnd - 1.
void drawHistoricMapGridLine(const DoubleArray& X, const DoubleArray& Y, qv::Axes& axes, int64_t col,
                             int64_t rowStart, int64_t rowEnd) {
    DoubleArray xs, ys;
    for (int64_t r = rowStart; r < rowEnd; ++r) {
        xs.push_back(X[at(r, col)]);
        ys.push_back(Y[at(r, col)]);
    }
    qv::addScatterSeries(axes, qv::newScatterSeriesColor(xs, ys, kDotArea, 0.0, "black"));
}

bool outsideFirstDisc(const DoubleArray& X, const DoubleArray& Y, int64_t row, int64_t col) {
    const double dx = X[at(row, col)] - kFirstCentre, dy = Y[at(row, col)];
    return dx * dx + dy * dy >= kRadiusSquared;
}

}  // namespace

void historicMapMesh(DoubleArray& X, DoubleArray& Y) {
    newGrid(kColumns, -180.0, X, Y);
    for (int64_t p = 1; p <= 179; ++p) {
        const double phi = double(p) * kHalfDegree;
        const double c = phi / qv::kHalfPi;
        const double s = std::sin(phi);
        const double D = (1.0 - c * c) / (2.0 * (s - c));
        const double cosPhi = std::cos(phi);
        for (int64_t q = 1; q <= 179; ++q) {
            const double u = double(q) * kHalfDegree / qv::kHalfPi;
            const double B = (1.0 - u * u) / (2.0 * u);
            const double M = 2.0 * B * B * D * (D - s) / (D * D + B * B);
            const double N = 4.0 * B * B * D * D * cosPhi * cosPhi / (D * D + B * B);
            const double K = std::sqrt(M * M + N) - M;
            const double x = K / (2.0 * B) * qv::kHalfPi / kHalfDegree;
            if (!(x >= 0.0)) continue;
            const double y = (s - K / (2.0 * D)) * qv::kHalfPi / kHalfDegree;
            for (const auto& [row, yv] : {std::pair{180 + p, y}, std::pair{180 - p, -y}})
                for (const auto& [col, xv] : {std::pair{180 + q, kFirstCentre + x}, std::pair{180 - q, kFirstCentre - x},
                                              std::pair{600 + q, kSecondCentre + x},
                                              std::pair{600 - q, kSecondCentre - x}}) {
                    X[at(row, col)] = xv;
                    Y[at(row, col)] = yv;
                }
        }
    }
}

std::vector<uint8_t> historicMapOutside(const DoubleArray& X, const DoubleArray& Y) {
    std::vector<uint8_t> outside(size_t(kColumns * kRows), 0);
    // Walk each column of the first hemisphere inward from both poles while
    // the points lie outside its disc; the symmetric columns of both
    // hemispheres share the result.
    for (int64_t c = 0; c <= 181; ++c) {
        const int64_t cols[4] = {c, 360 - c, 420 + c, 780 - c};
        if (!outsideFirstDisc(X, Y, 0, c)) continue;
        for (int64_t col : cols) outside[at(0, col)] = 1;
        for (int64_t k = 0; k <= 180 && outsideFirstDisc(X, Y, 1 + k, c); ++k)
            for (int64_t col : cols) {
                outside[at(1 + k, col)] = 1;
                outside[at(360 - k, col)] = 1;
            }
    }
    for (int64_t r = 0; r < kRows; ++r)
        for (int64_t c = 0; c < kColumns; ++c)
            if (r == kRows - 1 || (c >= 360 && c <= 419)) outside[at(r, c)] = 1;
    return outside;
}

void plotHistoricMap(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots) {
    const String fileName = "qvTalv450RIR_" + state.inputLabel + ".png";
    if (!plotGate(settings, state, 450, fileName)) return;
    qvTalvGridRadec(state);
    if (!radecHalfDegLimits(state.radec, fileName)) return;
    DoubleArray zi = interpolateRadecCells(state, kColumns);
    // Columns 720..780 repeat 0 h to 2 h.
    for (int64_t r = 0; r < kRows; ++r)
        for (int64_t i = 0; i <= 60; ++i) zi[at(r, 720 + i)] = zi[at(r, i)];
    qv::printText(String(25, ' ') + "Compare with the two-hemisphere radio map of the sky published in 1944\n" +
                  String(27, ' ') + "(the first radio map of the whole northern sky)\n");
    DoubleArray X, Y;
    historicMapMesh(X, Y);
    const std::vector<uint8_t> outside = historicMapOutside(X, Y);
    for (size_t k = 0; k < zi.size(); ++k)
        if (outside[k]) zi[k] = std::nan("");
    printBeforeFilter(zi);
    applyMaskValue(zi, settings.qvTalvMaskValue);

    qv::Figure fig = qv::newFigure(plots, fileName);
    qv::Axes& axes = fig.axes;
    qv::addContourSet(axes, makeHeatMap(int32_t(kColumns), X, Y, std::move(zi), kHeatMapLevels, false));
    for (int64_t row = 20; row <= 340; row += 20) {
        drawHistoricMapGrid(X, Y, axes, row, 1, 360);
        drawHistoricMapGrid(X, Y, axes, row, 421, 780);
    }
    // Hemisphere rims and central meridians pole to pole, then the hour
    // meridians between the parallels 80 degrees north and south.
    for (int64_t col : {1, 359, 421, 779, 180, 600}) drawHistoricMapGridLine(X, Y, axes, col, 0, 360);
    for (int64_t k = 1; k <= 11; ++k) {
        drawHistoricMapGridLine(X, Y, axes, 30 * k, 20, 340);
        drawHistoricMapGridLine(X, Y, axes, 420 + 30 * k, 20, 340);
    }
    qv::setTicks(axes, true, {}, {});
    qv::setTicks(axes, false, {}, {});
    axes.xTicksSet = true;
    axes.yTicksSet = true;
    axes.equalAspect = true;
    axes.xMin = 800.0;
    axes.xMax = -20.0;
    axes.xLimitsSet = true;
    axes.yLabel = mapLabelOf(state) + " Interpolated like the 1944 Radio Map";
    axes.yMin = -180.0;
    axes.yMax = 180.0;
    axes.yLimitsSet = true;
    qv::saveFigure(plots, std::move(fig));
}

}  // namespace qvtalv
