/*
 * Draws the galactic maps: the interpolated map, the pointings, a zoomed box and a sinusoidal
 * projection. Each plot first asks plotGate, then makes or reuses its binned data, gives up with a
 * warning when the data can not span a map, and hands the finished figure to saveFigure. The
 * full-sky plots share the cells in state.galactic, and two of them also share one interpolated
 * grid, which they must leave unchanged. The zoomed plot has its own limits, bins and
 * interpolation in state.galacticBox. Positions on the axes are grid columns and rows; the tick
 * labels turn them into degrees.
 */
#include "sky/galactic_plots.h"

#include <cmath>
#include <utility>

#include "runtime/text.h"
#include "runtime/units.h"
#include "sky/csv_export.h"
#include "sky/galactic_grid.h"
#include "sky/interpolated_grid.h"
#include "sky/plot_gate.h"

namespace qvtalv {

namespace {

constexpr int32_t kGridColumns = 721;
// One more row and column than the full-sky grid, since binGalacticBox accepts indexes up to 361
// and 721.
constexpr int64_t kBoxRows = 362;
constexpr int64_t kBoxColumns = 722;
constexpr double kDotArea = 0.5;         // pt^2, the cell dots over a map
constexpr double kPointingDotArea = 2.0;  // pt^2, plot 504
constexpr double kBoxDotAreaPerUnit = 40.0;          // pt^2 per unit of the dot setting
constexpr double kConnectedDotsLineWidth = 6.25;     // px (1.5 pt)
constexpr double kPointsToPixels = -4.166666666666667;  // -300 / 72: a negative setting gives a positive size

// Tells a usable limit from one to be replaced by the data's own: a value outside the sky, or NaN,
// gives false.
bool insideSky(double v, double limit) { return v >= -limit && v <= limit; }

void addCellDots(qv::Axes& axes, const GalacticCells& cells, double area, const char* colour) {
    qv::addScatterSeries(axes,
                         qv::newScatterSeriesColor(cells.galacticGLonHalfDeg, cells.galacticGLatHalfDeg, area, 0.0, colour));
}

// The contour lines and the filled map of zi on the mesh X, Y; the mesh is
// taken over by the filled map (the grid, kept for the other maps, is copied).
void addHeatMaps(qv::Axes& axes, DoubleArray&& X, DoubleArray&& Y, const DoubleArray& zi) {
    // The contour lines must be made first, while X and Y are intact; the next call moves them
    // away.
    qv::addContourSet(axes, makeHeatMap(kGridColumns, X, Y, zi, 20, true));
    qv::addContourSet(axes, makeHeatMap(kGridColumns, std::move(X), std::move(Y), zi, 100, false));
}

// Samples are binned before the limits are tested, and the limits before the grid is made, so data
// in a single row never reaches the interpolation.
void plotInterpolated(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots) {
    const String fileName = "qvTalv500GMI_" + state.inputLabel + ".png";
    if (!plotGate(settings, state, 500, fileName)) return;
    qvTalvGridGalactic(settings, state);
    if (!galacticHalfDegLimits(state.galactic, fileName)) return;
    DoubleArray X, Y;
    newGrid(kGridColumns, 0.0, X, Y);
    // A reference to the grid kept in the state, which plot 510 reads again; the mesh X, Y is this
    // plot's own and may be given away.
    const DoubleArray& zi = galacticGridOnPlainMesh(settings, state);
    qv::Figure fig = qv::newFigure(plots, fileName);
    addHeatMaps(fig.axes, std::move(X), std::move(Y), zi);
    addCellDots(fig.axes, state.galactic, kDotArea, "black");
    // The x axis runs from 720 down to 0, so galactic longitude increases to the left.
    setGalacticAxes(fig.axes, 720.0, 0.0, 0.0, 360.0,
                    mapLabelOf(state) + " Interpolated in Mercator Galactic Coordinates");
    qv::saveFigure(plots, std::move(fig));
    // Dropping three characters keeps the dot: a name ending in "_a.png" ends in "_a.csv". The
    // ball file below drops four, giving "_aBall.csv".
    if (settings.qvTalv500Csv != 0) writeCsvGrid({withoutLast(fileName, 3) + "csv", state.inputFilesRead}, zi);
    // The export is registered in state.exports, which the closing stage finishes before it prints
    // its report.
    if (settings.qvTalvBallCsv != kNotForced)
        startBallCsv(state.exports, {withoutLast(fileName, 4) + "Ball.csv", state.inputFilesRead}, zi,
                     settings.qvTalvBallCsv);
}

// Needs the binned cells but not the interpolated grid, so running this plot alone costs no tree
// search or filter.
void plotPointings(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots) {
    const String fileName = "qvTalv504GMP.png";
    if (!plotGate(settings, state, 504, fileName)) return;
    qvTalvGridGalactic(settings, state);
    if (!galacticHalfDegLimits(state.galactic, fileName)) return;
    qv::Figure fig = qv::newFigure(plots, fileName);
    addCellDots(fig.axes, state.galactic, kPointingDotArea, "red");
    setGalacticAxes(fig.axes, 720.0, 0.0, 0.0, 360.0, "Pointings in Mercator Galactic Coordinates");
    qv::saveFigure(plots, std::move(fig));
}

void buildGalacticBox(const SkyMapperSettings& settings, SkyState& state) {
    GalacticBox& box = state.galacticBox;
    if (box.built) return;
    // Set before the work, so that the limits are printed and the samples binned once per run.
    box.built = true;
    qv::printOut("\n  qvTalvGridGalacticBox ================================\n");
    galacticBoxLimits(state.samples, settings.qvTalvXYLimL, box);
    binGalacticBox(state.samples, box);
}

// Interpolates only the samples around the chosen box, on a scale where one column stands for two
// box widths. The limits, bins and sample dots must keep using this same scale, or the dots would
// drift off the map.
void plotZoomed(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots) {
    const String fileName = "qvTalv505GMIL_" + state.inputLabel + ".png";
    if (!plotGate(settings, state, 505, fileName)) return;
    buildGalacticBox(settings, state);
    const GalacticBox& box = state.galacticBox;
    // Tested before the limits are taken, since an empty box has no smallest or largest column.
    if (box.galacticBoxCol.empty()) {
        qv::printOut("\n============= WARNING: Can not create the %s plot (no data inside qvTalvXYLimL).\n\n",
                     fileName.c_str());
        return;
    }
    // These are box columns and rows, although the printed names speak of longitude and latitude;
    // the same values bound the axes below.
    const double colMin = nanPropagatingMin(box.galacticBoxCol), colMax = nanPropagatingMax(box.galacticBoxCol);
    const double rowMin = nanPropagatingMin(box.galacticBoxRow), rowMax = nanPropagatingMax(box.galacticBoxRow);
    qv::printOut("                         gLonBoxMin  = %s\n                         gLonBoxMax  = %s\n"
                 "                         gLatBoxMin  = %s\n                         gLatBoxMax  = %s\n",
                 qv::formatFloatRepr(colMin).c_str(), qv::formatFloatRepr(colMax).c_str(),
                 qv::formatFloatRepr(rowMin).c_str(), qv::formatFloatRepr(rowMax).c_str());
    // Latitude is tested first, so a box with a single cell is reported as one latitude. The
    // trailing spaces belong to the message, whose format puts no space before "value".
    const char* single = rowMin == rowMax ? "Galactic Latitude " : colMin == colMax ? "Galactic Longitude  " : nullptr;
    if (single != nullptr) {
        qv::printOut("\n============= WARNING: Can not create the %s plot.\n              All this data has only one %svalue.\n\n",
                     fileName.c_str(), single);
        return;
    }
    const DoubleArray zi =
        interpolateLinear(box.galacticBoxCol, box.galacticBoxRow, box.galacticBoxPower, 0.0, kGridColumns);
    qv::Figure fig = qv::newFigure(plots, fileName);
    qv::Axes& axes = fig.axes;
    DoubleArray X, Y;
    newGrid(kGridColumns, 0.0, X, Y);
    qv::addContourSet(axes, makeHeatMap(kGridColumns, X, Y, zi, 100, false));
    // The last setting chooses the overlay: 0 draws none, a positive value separate dots, a
    // negative value a line with markers. Its size scales the dots or markers.
    const double dots = settings.qvTalvXYLimL[6];
    if (dots != 0.0) {
        DoubleArray xs, ys;
        const SkySamples& s = state.samples;
        for (int64_t k = 0; k < s.count; ++k) {
            const double gLon = s.gLonDeg[size_t(k)], gLat = s.gLatDeg[size_t(k)];
            // Both ends are included, and the negated test also drops samples with a NaN
            // coordinate.
            if (!(box.lonLo <= gLon && gLon <= box.lonHi && box.latLo <= gLat && gLat <= box.latHi)) continue;
            // The same scale as in binGalacticBox, but without rounding, so dots sit at their true
            // place between columns. With lonLo = 10 and half a degree per box, longitude 20.5 is
            // drawn at 10.5.
            xs.push_back((gLon - box.lonLo) * 0.5 / box.gLonDegPerBox);
            ys.push_back((gLat - box.latLo) * 0.5 / box.gLatDegPerBox);
        }
        if (dots > 0.0) {
            qv::addScatterSeries(axes, qv::newScatterSeriesColor(xs, ys, dots * kBoxDotAreaPerUnit, 0.0, "black"));
        } else {
            // "Connected" dots: a black line with markers through the samples in order.
            qv::LineSeries line = qv::newLineSeriesXY(xs, ys, "black", 1.5);
            line.lineWidth = kConnectedDotsLineWidth;
            line.markerKind = 2;
            // The two minus signs cancel: a setting of -1 gives a marker size of about 8.33
            // pixels.
            line.markerSize = dots * kPointsToPixels * 2.0;
            line.showLine = true;
            qv::addLineSeries(axes, std::move(line));
        }
    }
    axes.xLabel = "Galactic Longitude (Degrees)";
    // The larger column goes on the left, so longitude increases to the left as on the full-sky
    // maps.
    axes.xMin = colMax;
    axes.xMax = colMin;
    axes.xLimitsSet = true;
    // Tick positions are in box columns, while their labels are the box limits and their midpoint
    // in degrees.
    qv::setTicks(axes, true, {colMin, (colMin + colMax) * 0.5, colMax},
                 {qv::formatString("%.4f", box.lonLo), qv::formatString("%.4f", (box.lonLo + box.lonHi) * 0.5),
                  qv::formatString("%.4f", box.lonHi)});
    axes.yLabel = mapLabelOf(state) + " Interpolated in Galactic Coordinates\nGalactic Latitude (Degrees)";
    axes.yMin = rowMin;
    axes.yMax = rowMax;
    axes.yLimitsSet = true;
    qv::setTicks(axes, false, {rowMin, (rowMin + rowMax) * 0.5, rowMax},
                 {qv::formatString("%.4f", box.latLo), qv::formatString("%.4f", (box.latLo + box.latHi) * 0.5),
                  qv::formatString("%.4f", box.latHi)});
    qv::saveFigure(plots, std::move(fig));
}

// Bends the mesh instead of the data: the grid values stay as they are and only the x positions of
// their columns move. That is why the shared grid can be used here without a copy.
void plotSinusoidal(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots) {
    const String fileName = "qvTalv510GSI_" + state.inputLabel + ".png";
    if (!plotGate(settings, state, 510, fileName)) return;
    qvTalvGridGalactic(settings, state);
    if (!galacticHalfDegLimits(state.galactic, fileName)) return;
    DoubleArray X, Y;
    newGrid(kGridColumns, 0.0, X, Y);
    const DoubleArray& zi = galacticGridOnPlainMesh(settings, state);
    // Each latitude row shrinks toward the central meridian by cos(latitude).
    for (int64_t r = 0; r < 180; ++r) {
        // Row r and its mirror 360 - r lie at the same distance from the equator, and sin(r / 2
        // degrees) equals the cosine of their latitude. Row 60, latitude -60, gets 0.5, so its
        // edge at x = 720 moves to 540. Row 180, the equator, has factor 1 and is left out of the
        // loop.
        const double s = std::sin(((double(r) * 0.5) * qv::kPi) / 180.0);
        for (int64_t row : {r, 360 - r})
            for (int64_t c = 0; c < kGridColumns; ++c) {
                double& x = X[size_t(row * kGridColumns + c)];
                x = (x - 360.0) * s + 360.0;
            }
    }
    qv::Figure fig = qv::newFigure(plots, fileName);
    addHeatMaps(fig.axes, std::move(X), std::move(Y), zi);
    const GalacticCells& cells = state.galactic;
    DoubleArray xs(cells.galacticGLonHalfDeg.size());
    // The dots need the same shrinking as the mesh to stay on their cells. Row 60 is 120 rows from
    // the equator, which is 60 degrees, so cos gives 0.5 and column 720 again lands at 540.
    for (size_t i = 0; i < xs.size(); ++i)
        xs[i] = std::cos(((std::fabs(cells.galacticGLatHalfDeg[i] - 180.0) * qv::kPi) / 180.0) * 0.5) *
                    (cells.galacticGLonHalfDeg[i] - 360.0) +
                360.0;
    qv::addScatterSeries(fig.axes, qv::newScatterSeriesColor(xs, cells.galacticGLatHalfDeg, kDotArea, 0.0, "black"));
    // The limits leave a margin of 5 grid units on every side of the map.
    setGalacticAxes(fig.axes, 725.0, -5.0, -5.0, 365.0,
                    mapLabelOf(state) + " Interpolated in Sinusoidal Galactic Coordinates");
    qv::saveFigure(plots, std::move(fig));
}

}  // namespace

// The four limits are grid columns and rows, and a larger xFrom than xTo flips the axis. Changing
// them moves the view but not the ticks, which are fixed to the half-degree grid.
void setGalacticAxes(qv::Axes& axes, double xFrom, double xTo, double yFrom, double yTo, const String& yLabel) {
    axes.xMin = xFrom;
    axes.xMax = xTo;
    axes.xLimitsSet = true;
    DoubleArray xTicks, yTicks;
    StringList xLabels, yLabels;
    for (int i = 0; i <= 12; ++i) {
        // The tick at column 720 is labelled 180, the one at 540 is labelled 90 and the one at 0
        // is labelled -180. On the y axis, row 0 is labelled -90 and row 360 is labelled 90.
        xTicks.push_back(720.0 - 60.0 * i);
        xLabels.push_back(std::to_string(180 - 30 * i));
        yTicks.push_back(30.0 * i);
        yLabels.push_back(std::to_string(-90 + 15 * i));
    }
    qv::setTicks(axes, true, xTicks, xLabels);
    axes.yLabel = yLabel;
    axes.yMin = yFrom;
    axes.yMax = yTo;
    axes.yLimitsSet = true;
    qv::setTicks(axes, false, yTicks, yLabels);
}

// L holds the longitude and latitude widths per box, then the low and high longitude, then the low
// and high latitude; its seventh value is not used here. The results go into box, where both the
// binning and the plot read them.
void galacticBoxLimits(const SkySamples& samples, const double (&L)[7], GalacticBox& box) {
    const double gLonMin = nanPropagatingMin(samples.gLonDeg), gLonMax = nanPropagatingMax(samples.gLonDeg);
    const double gLatMin = nanPropagatingMin(samples.gLatDeg), gLatMax = nanPropagatingMax(samples.gLatDeg);
    qv::printOut("                         gLonDegMin = %s\n                         gLonDegMax = %s\n"
                 "                         gLatDegMin = %s\n                         gLatDegMax = %s\n",
                 qv::formatFloatRepr(gLonMin).c_str(), qv::formatFloatRepr(gLonMax).c_str(),
                 qv::formatFloatRepr(gLatMin).c_str(), qv::formatFloatRepr(gLatMax).c_str());
    // One axis: per-box width w, limits lo and hi, the cells of the sky
    // (cells = 720 longitude or 360 latitude columns, reach = 360 or 180 degrees).
    auto axis = [](double perBox, double lowSetting, double highSetting, double dataMin, double dataMax,
                   double limit, double cells, double reach, double& w, double& lo, double& hi) {
        // lo has to be settled first, since both branches below derive hi or the width from it.
        lo = insideSky(lowSetting, limit) ? lowSetting : dataMin;
        if (perBox > 0.0 && perBox <= reach) {
            // With a given width and no usable high limit, the box ends at the data or after all
            // cells are used. For longitude with lo = -10, width 0.1 and data up to 100, hi is -10
            // + 72 = 62.
            w = perBox;
            // std::fmin passes over a NaN data limit.
            hi = insideSky(highSetting, limit) ? highSetting : std::fmin(std::fmin(dataMax, lo + cells * perBox), reach);
        } else {
            hi = insideSky(highSetting, limit) ? highSetting : dataMax;
            // Without a given width the range is divided over all cells: -50 to 40 degrees over
            // 720 cells gives 0.125 degrees each.
            w = (hi - lo) / cells;
        }
    };
    axis(L[0], L[2], L[3], gLonMin, gLonMax, 180.0, 720.0, 360.0, box.gLonDegPerBox, box.lonLo, box.lonHi);
    axis(L[1], L[4], L[5], gLatMin, gLatMax, 90.0, 360.0, 180.0, box.gLatDegPerBox, box.latLo, box.latHi);
    qv::printOut("                         gLonDegPerBox      = %s\n                         gLonDegMinMaxL     = [%s, %s]\n"
                 "                         gLatDegPerBox      = %s\n                         gLatDegMinMaxL     = [%s, %s]\n",
                 qv::formatFloatRepr(box.gLonDegPerBox).c_str(), qv::formatFloatRepr(box.lonLo).c_str(),
                 qv::formatFloatRepr(box.lonHi).c_str(), qv::formatFloatRepr(box.gLatDegPerBox).c_str(),
                 qv::formatFloatRepr(box.latLo).c_str(), qv::formatFloatRepr(box.latHi).c_str());
}

// Averages the samples of each box cell. The limits and widths must already be set by
// galacticBoxLimits. Half the number of widths from the low limit, rounded, gives the index, so a
// range of 720 widths fills columns 0 to 360.
void binGalacticBox(const SkySamples& samples, GalacticBox& box) {
    std::vector<double> count(size_t(kBoxRows * kBoxColumns), 0.0), sum(size_t(kBoxRows * kBoxColumns), 0.0);
    for (int64_t k = 0; k < samples.count; ++k) {
        const double gLon = samples.gLonDeg[size_t(k)], gLat = samples.gLatDeg[size_t(k)];
        // The negated comparisons also skip samples whose coordinate is NaN, before a conversion
        // to an integer is tried.
        if (!(gLon <= box.lonHi) || !(gLat <= box.latHi)) continue;
        // No lower-limit test: an index converts toward zero.
        const int64_t row = qv::truncToInt64((gLat - box.latLo) * 0.5 / box.gLatDegPerBox + 0.5);
        if (row < 0 || row > 361) continue;
        // A sample two widths below lonLo gives -1 + 0.5 = -0.5, which truncates to column 0 and
        // is counted there. From three widths below on, the index is negative and the sample is
        // dropped.
        const int64_t col = qv::truncToInt64((gLon - box.lonLo) * 0.5 / box.gLonDegPerBox + 0.5);
        if (col < 0 || col > 721) continue;
        count[size_t(row * kBoxColumns + col)] += 1.0;
        sum[size_t(row * kBoxColumns + col)] += samples.power[size_t(k)];
    }
    // Column 360 is column 0 again only when the box is the full circle at
    // half a degree per box column.
    if (box.lonHi - box.lonLo == 360.0 && box.gLonDegPerBox == 0.5)
        for (int64_t r = 0; r < kBoxRows; ++r) {
            // Copied before the averages are taken, so both edges of a full circle show the same
            // mean.
            count[size_t(r * kBoxColumns + 360)] = count[size_t(r * kBoxColumns)];
            sum[size_t(r * kBoxColumns + 360)] = sum[size_t(r * kBoxColumns)];
        }
    box.galacticBoxPower.clear();
    box.galacticBoxRow.clear();
    box.galacticBoxCol.clear();
    for (int64_t r = 0; r < kBoxRows; ++r)
        for (int64_t c = 0; c < kBoxColumns; ++c) {
            const size_t i = size_t(r * kBoxColumns + c);
            // Empty cells are left out instead of stored as 0, so the interpolation bridges them
            // from their neighbours.
            if (count[i] == 0.0) continue;
            box.galacticBoxPower.push_back(sum[i] / count[i]);
            box.galacticBoxRow.push_back(double(r));
            box.galacticBoxCol.push_back(double(c));
        }
}

// Whichever full-sky plot first passes its gate bins the cells for the others, so the order
// settles where the binning lines appear in the console output, not what the maps show.
void plotGalacticMaps(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots) {
    plotInterpolated(settings, state, plots);
    plotPointings(settings, state, plots);
    plotZoomed(settings, state, plots);
    plotSinusoidal(settings, state, plots);
}

}  // namespace qvtalv
