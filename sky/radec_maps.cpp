/*
 * Turns the sky samples into three interpolated right-ascension and declination maps. The two
 * whole-sky maps share the cells cached in state.radec; radecMapGrid interpolates and masks them,
 * and each plot then supplies its own mesh, plain or sinusoidal. The zoomed map leaves those cells
 * aside and bins the raw samples again, into a box whose limits and cell size come from the
 * settings or the data. Each plot passes the gate first and ends without a figure when its cells
 * span a single coordinate. On the whole-sky maps y counts half degrees from the equator, so mesh,
 * dots and ticks must share that shift.
 */
#include "sky/radec_maps.h"

#include <cmath>
#include <limits>

#include "runtime/text.h"
#include "runtime/units.h"
#include "sky/csv_export.h"
#include "sky/interpolated_grid.h"
#include "sky/plot_gate.h"
#include "sky/radec_grid.h"

namespace qvtalv {

namespace {

// Row 180 starts at declination 0, so subtracting this turns a row index into half degrees north
// or south of the equator.
constexpr double kEquatorRow = 180.0;
// Box cells of plot 405: columns 0..721 and rows 0..361 of counts and sums.
constexpr int64_t kBoxColumns = 722;
constexpr int64_t kBoxRows = 362;
// Dots of the data cells: 0.5 pt^2, no edge.
constexpr double kCellDotArea = 0.5;
// Plot 405's dots: the setting times this many pt^2; its connected line's
// markers: the setting times this many px across (2 x 300 / 72).
constexpr double kBoxDotAreaPerUnit = 40.0;
// The factor is negative because the connected line is chosen by a negative setting: -3 gives
// markers 25 px across.
constexpr double kBoxMarkerPxPerUnit = -4.166666666666667 * 2.0;

// Right ascension 24 h at the left to 0 h at the right, a tick every 2 h.
void radecXAxis(qv::Axes& axes) {
    axes.xMin = 600.0;
    axes.xMax = 480.0;
    axes.xLimitsSet = true;
    DoubleArray ticks;
    StringList labels{" 0  "};
    // At 30 columns per hour a 2 h step is 60 columns, so 6 h sits at 180. The label list already
    // holds its first entry, which is why the next loop starts at 1; both lists must end with 13
    // entries.
    for (int i = 0; i <= 12; ++i) ticks.push_back(60.0 * i);
    for (int i = 1; i <= 12; ++i) labels.push_back(std::to_string(2 * i));
    qv::setTicks(axes, true, ticks, labels);
}

// Declination -90 to 90 degrees in half degrees, a tick every 15 degrees.
void radecYAxis(qv::Axes& axes) {
    axes.yMin = -180.0;
    axes.yMax = 180.0;
    axes.yLimitsSet = true;
    DoubleArray ticks;
    StringList labels;
    for (int i = 0; i <= 12; ++i) {
        // Positions are in half degrees and labels in degrees: i = 8 puts the label 30 at y = 60.
        ticks.push_back(-180.0 + 30.0 * i);
        labels.push_back(std::to_string(-90 + 15 * i));
    }
    qv::setTicks(axes, false, ticks, labels);
}

DoubleArray rowsFromEquator(const RadecCells& cells) {
    DoubleArray ys(cells.decHalfDeg.size());
    for (size_t i = 0; i < ys.size(); ++i) ys[i] = cells.decHalfDeg[i] - kEquatorRow;
    return ys;
}

// The RaDec grid of plots 400 and 410 after its before-filter line and the
// mask fill; empty when the cells span a single coordinate.
bool radecMapGrid(const SkyMapperSettings& settings, SkyState& state, const String& fileName, DoubleArray& zi) {
    // The limits and the interpolation read state.radec, so the cells must exist first. After the
    // first whole-sky plot this call returns at once.
    qvTalvGridRadec(state);
    if (!radecHalfDegLimits(state.radec, fileName)) return false;
    zi = interpolateRadecCells(state, kRaColumns);
    // This comes before the mask fill so that it sees the interpolated values and not the fill
    // value. On a false return zi is left as the caller passed it.
    printBeforeFilter(zi);
    applyMaskValue(zi, settings.qvTalvMaskValue);
    return true;
}

void plotRaDecInterpolated(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots) {
    const String fileName = "qvTalv400RI_" + state.inputLabel + ".png";
    if (!plotGate(settings, state, 400, fileName)) return;
    DoubleArray zi;
    if (!radecMapGrid(settings, state, fileName, zi)) return;
    qv::Figure fig = qv::newFigure(plots, fileName);
    DoubleArray X, Y;
    // The offset makes Y run from -180 to 180, matching rowsFromEquator and the y axis.
    newGrid(kRaColumns, -kEquatorRow, X, Y);
    // zi is passed without a move because the exports after the figure still read it.
    qv::addContourSet(fig.axes, makeHeatMap(int32_t(kRaColumns), std::move(X), std::move(Y), zi, kHeatMapLevels, false));
    qv::addScatterSeries(fig.axes, qv::newScatterSeriesColor(state.radec.raHalfDeg, rowsFromEquator(state.radec),
                                                             kCellDotArea, 0.0, "black"));
    radecXAxis(fig.axes);
    fig.axes.yLabel = mapLabelOf(state) + " Interpolated in RaDec Coordinates";
    radecYAxis(fig.axes);
    qv::saveFigure(plots, std::move(fig));
    // Dropping three characters keeps the dot for "csv"; the ball export below drops four, so that
    // "Ball" joins the stem before the extension. Both exports receive the grid after the mask
    // fill.
    if (settings.qvTalv400Csv != 0) writeCsvGrid({withoutLast(fileName, 3) + "csv", state.inputFilesRead}, zi);
    if (settings.qvTalvBallCsv != kNotForced)
        startBallCsv(state.exports, {withoutLast(fileName, 4) + "Ball.csv", state.inputFilesRead}, zi,
                     settings.qvTalvBallCsv);
}

// A box limit from the setting when it lies in lo..hi, else the data's own.
double boxLimit(double setting, double lo, double hi, double dataLimit) {
    // Both ends count as inside. A NaN setting fails the comparisons and so selects the data's own
    // limit.
    return (setting >= lo && setting <= hi) ? setting : dataLimit;
}

// Minimum and maximum of a column with the NaN rule; a maximum equal to the
// minimum is nudged up so the span is never zero.
void columnSpan(const DoubleArray& column, double scale, double& lo, double& hi) {
    lo = scale * nanPropagatingMin(column);
    hi = scale * nanPropagatingMax(column);
    // The box width is later this span divided by 720 or 360 and then used as a divisor, so a
    // single-valued column must not give zero. A NaN in the column makes both ends NaN and skips
    // the nudge.
    if (hi == lo) hi += 1e-8;
}

void plotRaDecZoomed(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots) {
    const String fileName = "qvTalv405RIL_" + state.inputLabel + ".png";
    if (!plotGate(settings, state, 405, fileName)) return;
    const RadecBoxGrid box = radecBoxGridOf(state.samples, settings.qvTalvXYLimL);
    // This test must come before the minimum and maximum, which would be infinite for an empty
    // list.
    if (box.raBox.empty()) {
        qv::printText("\n============= WARNING: Can not create the " + fileName +
                      " plot (no data inside qvTalvXYLimL).\n\n");
        return;
    }
    const double colMin = nanPropagatingMin(box.raBox), colMax = nanPropagatingMax(box.raBox);
    const double rowMin = nanPropagatingMin(box.decBox), rowMax = nanPropagatingMax(box.decBox);
    qv::printOut("%25sradecRaBoxMin  = %s\n%25sradecRaBoxMax  = %s\n%25sradecDecBoxMin = %s\n%25sradecDecBoxMax = %s\n",
                 "", qv::formatFloatRepr(colMin).c_str(), "", qv::formatFloatRepr(colMax).c_str(), "",
                 qv::formatFloatRepr(rowMin).c_str(), "", qv::formatFloatRepr(rowMax).c_str());
    // Cells in one column or one row lie on a line and enclose no area to interpolate over. If
    // both spans are single, right ascension is the one reported.
    const char* single = colMin == colMax ? "Right Ascension" : rowMin == rowMax ? "Declination" : nullptr;
    if (single != nullptr) {
        qv::printText("\n============= WARNING: Can not create the " + fileName +
                      " plot.\n              All this data has only one " + single + " value.\n\n");
        return;
    }
    DoubleArray zi = interpolateLinear(box.raBox, box.decBox, box.power, 0.0, kRaColumns);
    qv::Figure fig = qv::newFigure(plots, fileName);
    qv::Axes& axes = fig.axes;
    DoubleArray X, Y;
    newGrid(kRaColumns, 0.0, X, Y);
    qv::addContourSet(axes, makeHeatMap(int32_t(kRaColumns), std::move(X), std::move(Y), std::move(zi),
                                        kHeatMapLevels, false));
    // Entry 6 selects how the samples are shown: zero hides them, a positive value draws separate
    // dots, and a negative one draws markers joined by a line in sample order.
    const double dots = settings.qvTalvXYLimL[6];
    if (dots != 0.0) {
        DoubleArray xs, ys;
        const SkySamples& s = state.samples;
        for (int64_t k = 0; k < s.count; ++k) {
            const double raDeg = 15.0 * s.raH[size_t(k)];
            const double dec = s.decDeg[size_t(k)];
            // Written as a negated test so that a NaN coordinate is skipped too.
            if (!(box.raLo <= raDeg && raDeg <= box.raHi && box.decLo <= dec && dec <= box.decHi)) continue;
            // The same scale as the binning in radecBoxGridOf, but without rounding, so dots keep
            // their place inside a cell. With raLo = 80 and a box width of 0.25, 90 degrees gives
            // x = 20. The two formulas must change together.
            xs.push_back((raDeg - box.raLo) * 0.5 / box.raDegPerBox);
            ys.push_back((dec - box.decLo) * 0.5 / box.decDegPerBox);
        }
        if (dots > 0.0) {
            qv::addScatterSeries(axes, qv::newScatterSeriesColor(xs, ys, dots * kBoxDotAreaPerUnit, 0.0, "black"));
        } else {
            qv::LineSeries line;
            line.x = std::move(xs);
            line.y = std::move(ys);
            line.color = qv::ColorRgb{0.0f, 0.0f, 0.0f};
            line.lineWidth = 6.25;
            line.markerKind = 2;
            line.markerSize = dots * kBoxMarkerPxPerUnit;
            line.showLine = true;
            qv::addLineSeries(axes, std::move(line));
        }
    }
    axes.xLabel = "Right Ascension (Degrees)\nRight Ascension (Hours)";
    // The limits are swapped on purpose: right ascension grows toward the left.
    axes.xMin = colMax;
    axes.xMax = colMin;
    axes.xLimitsSet = true;
    const double raMid = (box.raLo + box.raHi) * 0.5;
    qv::printOut("%25sradecRaDegMid  = %s\n", "", qv::formatFloatRepr(raMid).c_str());
    // Each label shows degrees above hours, with 15 degrees to the hour: 90 degrees reads 90.0000
    // over 6.0000.
    qv::setTicks(axes, true, {colMin, (colMin + colMax) * 0.5, colMax},
                 {qv::formatString("%.4f\n%.4f", box.raLo, box.raLo / 15.0),
                  qv::formatString("%.4f\n%.4f", raMid, raMid / 15.0),
                  qv::formatString("%.4f\n%.4f", box.raHi, box.raHi / 15.0)});
    axes.yLabel = mapLabelOf(state) + " Interpolated in RaDec Coordinates\nDeclination (Degrees)";
    axes.yMin = rowMin;
    axes.yMax = rowMax;
    axes.yLimitsSet = true;
    const double decMid = (box.decLo + box.decHi) * 0.5;
    qv::printOut("%25sradecDecDegMid = %s\n", "", qv::formatFloatRepr(decMid).c_str());
    qv::setTicks(axes, false, {rowMin, (rowMin + rowMax) * 0.5, rowMax},
                 {qv::formatString("%.4f", box.decLo), qv::formatString("%.4f", decMid),
                  qv::formatString("%.4f", box.decHi)});
    qv::saveFigure(plots, std::move(fig));
}

void plotRaDecSinusoidal(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots) {
    const String fileName = "qvTalv410RI_" + state.inputLabel + ".png";
    if (!plotGate(settings, state, 410, fileName)) return;
    DoubleArray zi;
    if (!radecMapGrid(settings, state, fileName, zi)) return;
    qv::Figure fig = qv::newFigure(plots, fileName);
    DoubleArray X, Y;
    newGrid(kRaColumns, -kEquatorRow, X, Y);
    // Each parallel shrinks toward the central meridian (x = 360) by the
    // cosine of its declination; the poles collapse onto it.
    for (int64_t r = 0; r < 180; ++r) {
        // Row r lies at declination r / 2 - 90, whose cosine equals the sine of r / 2 degrees. Row
        // 60 gives 0.5, which moves column 720 to x = 540. The mirrored row 360 - r has the same
        // factor, and the equator row keeps its full width because the loop stops before it.
        const double s = std::sin(((double(r) * 0.5) * qv::kPi) / 180.0);
        for (int64_t row : {r, kDecRows - 1 - r})
            for (int64_t c = 0; c < kRaColumns; ++c) {
                double& x = X[size_t(row * kRaColumns + c)];
                x = (x - 360.0) * s + 360.0;
            }
    }
    qv::addContourSet(fig.axes, makeHeatMap(int32_t(kRaColumns), std::move(X), std::move(Y), std::move(zi),
                                            kHeatMapLevels, false));
    const RadecCells& cells = state.radec;
    DoubleArray xs(cells.raHalfDeg.size());
    // The dots need the same shrink factor as the mesh or they would drift off the map. Here it
    // comes from the distance to the equator: row 60 is 120 rows away, that is 60 degrees, and its
    // cosine is again 0.5.
    for (size_t i = 0; i < xs.size(); ++i)
        xs[i] = std::cos(((std::fabs(cells.decHalfDeg[i] - kEquatorRow) * qv::kPi) / 180.0) * 0.5) *
                    (cells.raHalfDeg[i] - 360.0) + 360.0;
    qv::addScatterSeries(fig.axes, qv::newScatterSeriesColor(xs, rowsFromEquator(cells), kCellDotArea, 0.0, "black"));
    // A dotted central meridian; with the y limits it shows for the northern half.
    DoubleArray mx(360), my(360);
    for (int i = 0; i < 360; ++i) {
        // The x values stay within half a column of 360: i = 0 gives 359.5 and i = 180 gives
        // 360.5.
        mx[size_t(i)] = std::cos(((double(i) - 180.0) * qv::kPi) / 180.0) * 0.5 + 360.0;
        my[size_t(i)] = double(i);
    }
    qv::addScatterSeries(fig.axes, qv::newScatterSeriesColor(mx, my, kCellDotArea, 0.0, "black"));
    radecXAxis(fig.axes);
    fig.axes.yLabel = mapLabelOf(state) + " Interpolated in Sinusoidal RaDec Coordinates";
    radecYAxis(fig.axes);
    qv::saveFigure(plots, std::move(fig));
}

}  // namespace

// Reads xyLim as box widths in right ascension and declination (0, 1), right-ascension limits (2,
// 3) and declination limits (4, 5), all in degrees. Low limits are settled before high ones,
// because the cap on a high limit starts from the low one.
RadecBoxGrid radecBoxGridOf(const SkySamples& samples, const double xyLim[7]) {
    qv::printOut("\n  qvTalvGridRadecBox ================================\n");
    RadecBoxGrid box;
    const double raHMin = nanPropagatingMin(samples.raH), raHMax = nanPropagatingMax(samples.raH);
    double raDegMin = 0.0, raDegMax = 0.0;
    columnSpan(samples.raH, 15.0, raDegMin, raDegMax);
    qv::printOut("%25sraDegMin   = %s         raHMin    = %s\n%25sraDegMax   = %s         raHMax    = %s\n", "",
                 qv::formatFloatRepr(raDegMin).c_str(), qv::formatFloatRepr(raHMin).c_str(), "",
                 qv::formatFloatRepr(raDegMax).c_str(), qv::formatFloatRepr(raHMax).c_str());
    double decDegMin = 0.0, decDegMax = 0.0;
    columnSpan(samples.decDeg, 1.0, decDegMin, decDegMax);
    qv::printOut("%25sdecDegMin  = %s\n%25sdecDegMax  = %s\n", "", qv::formatFloatRepr(decDegMin).c_str(), "",
                 qv::formatFloatRepr(decDegMax).c_str());

    // A box size in range fixes the box width and caps the far limit at 720
    // (or 360) boxes; otherwise the limits fix the width.
    box.raLo = boxLimit(xyLim[2], 0.0, 360.0, raDegMin);
    // With raLo = 80 and a width of 0.1 the cap is 152 degrees, so data ending at 140 gives raHi =
    // 140. An xyLim[3] in range is taken as it is, without the cap. fmin passes over a NaN, so a
    // NaN data maximum leaves the cap in force.
    if (xyLim[0] > 0.0 && xyLim[0] <= 360.0) {
        box.raDegPerBox = xyLim[0];
        box.raHi = boxLimit(xyLim[3], 0.0, 360.0,
                            std::fmin(std::fmin(raDegMax, box.raLo + 720.0 * xyLim[0]), 360.0));
    } else {
        box.raHi = boxLimit(xyLim[3], 0.0, 360.0, raDegMax);
        // Limits of 80 and 152 give a width of 0.1. As a cell spans two widths, the far limit then
        // falls in column 360.
        box.raDegPerBox = (box.raHi - box.raLo) / 720.0;
    }
    qv::printOut("%25sraDegPerBox        = %s\n%25sraDegMinMaxL       = [%s, %s]\n", "",
                 qv::formatFloatRepr(box.raDegPerBox).c_str(), "", qv::formatFloatRepr(box.raLo).c_str(),
                 qv::formatFloatRepr(box.raHi).c_str());
    box.decLo = boxLimit(xyLim[4], -90.0, 90.0, decDegMin);
    if (xyLim[1] > 0.0 && xyLim[1] <= 180.0) {
        box.decDegPerBox = xyLim[1];
        box.decHi = boxLimit(xyLim[5], -90.0, 90.0,
                             std::fmin(std::fmin(decDegMax, box.decLo + 360.0 * xyLim[1]), 180.0));
    } else {
        box.decHi = boxLimit(xyLim[5], -90.0, 90.0, decDegMax);
        // Limits of -90 and 90 give a width of 0.5, which puts +90 at 180.5 and so in row 180, the
        // last one accepted below.
        box.decDegPerBox = (box.decHi - box.decLo) / 360.0;
    }
    qv::printOut("%25sdecDegPerBox       = %s\n%25sdecDegMinMaxL      = [%s, %s]\n", "",
                 qv::formatFloatRepr(box.decDegPerBox).c_str(), "", qv::formatFloatRepr(box.decLo).c_str(),
                 qv::formatFloatRepr(box.decHi).c_str());

    // A box cell spans two box widths; there is no lower-limit test, so a
    // sample a little below the low limits still lands in column or row 0.
    DoubleArray count(size_t(kBoxColumns * kBoxRows), 0.0), sum(size_t(kBoxColumns * kBoxRows), 0.0);
    for (int64_t k = 0; k < samples.count; ++k) {
        const double raDeg = 15.0 * samples.raH[size_t(k)];
        const double dec = samples.decDeg[size_t(k)];
        // NaN needs its own test, since the comparisons with the high limits would let it through.
        if (std::isnan(raDeg) || std::isnan(dec) || raDeg > box.raHi || dec > box.decHi) continue;
        // Adding 0.5 before truncation rounds to the nearest cell. Truncation toward zero also
        // brings samples less than three box widths below raLo into column 0: with raLo = 80 and a
        // width of 0.1, 79.8 gives -0.5 and so 0. A NaN low limit or width yields the negative
        // sentinel, and the sample is dropped.
        const int64_t col = qv::truncToInt64((raDeg - box.raLo) * 0.5 / box.raDegPerBox + 0.5);
        if (col < 0 || col > 720) continue;
        const int64_t row = qv::truncToInt64((dec - box.decLo) * 0.5 / box.decDegPerBox + 0.5);
        if (row < 0 || row > 180) continue;
        // The work arrays are stored column by column, so kBoxRows is the stride here and in the
        // listing loop below.
        count[size_t(col * kBoxRows + row)] += 1.0;
        sum[size_t(col * kBoxRows + row)] += samples.power[size_t(k)];
    }
    for (int64_t row = 0; row < kBoxRows; ++row)
        for (int64_t col = 0; col < kBoxColumns; ++col) {
            const double n = count[size_t(col * kBoxRows + row)];
            // Skipping empty cells avoids a division by zero and keeps power, raBox and decBox
            // parallel, one entry per cell.
            if (n == 0.0) continue;
            box.power.push_back(sum[size_t(col * kBoxRows + row)] / n);
            box.raBox.push_back(double(col));
            box.decBox.push_back(double(row));
        }
    return box;
}

// Every call passes the gate once, drawn or not, so the order fixes the countdown number printed
// for each plot.
void plotRaDecMaps(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots) {
    plotRaDecInterpolated(settings, state, plots);
    plotRaDecZoomed(settings, state, plots);
    plotRaDecSinusoidal(settings, state, plots);
}

}  // namespace qvtalv
