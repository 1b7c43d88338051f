/*
 * Draws the samples as dots in the horizon frame and the gridded cells as dots over the sky chart.
 * plotRaDecDots runs the candidates one after another, and each asks plotGate with its number and
 * file name before doing any work. The RaDec plots then call qvTalvGridRadec and read state.radec,
 * whose columns run in parallel: one index means the same cell in position, power and count. A
 * figure is built up series by series and then moved into the save call, so it cannot be used
 * afterwards.
 */
#include "sky/radec_plots.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/text.h"
#include "sky/galactic_plane_table.h"
#include "sky/plot_gate.h"
#include "sky/radec_grid.h"
#include "sky/sky_picture.h"

namespace qvtalv {

namespace {

constexpr double kHalfPointLine = 2.0833333333333335;  // 0.5 pt in px
// The search in a band starts from this value and needs a strictly greater power, so a power of
// -9999 or less is never chosen.
constexpr double kNoCellValue = -9999.0;
constexpr int64_t kNoCell = -1;
// Cells with a right-ascension index below this lie right of 12 h.
constexpr double kTwelveHoursIndex = 360.0;
// Marker of a pointing in plots 306 and 307: 1 pt.
constexpr double kPointingMarkerSize = 4.166666666666667;
// The largest half height of a tall dot bar the settings allow; a larger one
// passed in still works, its vectors growing as they fill.
constexpr int64_t kMostHalfTall = 360;

void plotAzEl(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots) {
    const String fileName = "qvTalv600azEl_" + state.inputLabel + ".png";
    if (!plotGate(settings, state, 600, fileName)) return;
    qv::Figure fig = qv::newFigure(plots, fileName);
    qv::Axes& axes = fig.axes;
    const SkySamples& s = state.samples;
    qv::addScatterSeries(axes, qv::newScatterSeries(s.azDeg, s.elDeg, s.power, 10.0, 1));
    axes.colorBar = true;
    axes.colorBarMin = nanPropagatingMin(s.power);
    axes.colorBarMax = nanPropagatingMax(s.power);
    const qv::ColorRgb black{0.0f, 0.0f, 0.0f};
    qv::addAxisLine(axes, true, 0.0, black, kHalfPointLine);
    for (double az : {90.0, 180.0, 270.0}) qv::addAxisLine(axes, false, az, black, kHalfPointLine);
    axes.xMin = 0.0;
    axes.xMax = 360.0;
    axes.yMin = -90.0;
    axes.yMax = 90.0;
    axes.xLimitsSet = true;
    axes.yLimitsSet = true;
    DoubleArray xTicks, yTicks;
    StringList xLabels, yLabels;
    for (int i = 0; i <= 12; ++i) {
        xTicks.push_back(30.0 * i);
        xLabels.push_back(std::to_string(30 * i));
    }
    for (int i = -3; i <= 3; ++i) {
        yTicks.push_back(30.0 * i);
        yLabels.push_back(std::to_string(30 * i));
    }
    qv::setTicks(axes, true, xTicks, xLabels);
    qv::setTicks(axes, false, yTicks, yLabels);
    axes.yLabel = mapLabelOf(state) + " Color in AzEl Coordinates";
    qv::saveFigure(plots, std::move(fig));
}

void plotVerticalOffset(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots) {
    const String fileName = "qvTalv200RBVO_" + state.inputLabel + ".png";
    if (!plotGate(settings, state, 200, fileName)) return;
    // Comes after the gate, so a plot that is turned off does no gridding, and before state.radec
    // is read.
    qvTalvGridRadec(state);
    qv::Figure fig = figureWithBackground(plots, state, fileName,
                                          mapLabelOf(state) + " Vertical Offset in RaDec Coordinates", true);
    qv::Axes& axes = fig.axes;
    DoubleArray xs, ys;
    gridCellsToPlotVectors(state.radec, xs, ys);
    const char* colourName = inputColorName(settings.qvTalvInput);
    const qv::ColorRgb colour = qv::colorByName(colourName);
    // One line for each declination row that holds data.
    double previous = 9999.0;
    for (double y : ys) {
        // Comparing with the previous cell is enough only while cells of one row stand together:
        // 10, 10, 12 gives two lines, but 10, 12, 10 would draw the first one twice.
        if (y != previous) qv::addAxisLine(axes, true, y, colour, kHalfPointLine);
        previous = y;
    }
    const DoubleArray& power = state.radec.radecPower;
    const double maximum = nanPropagatingMax(power);
    const double average = columnAverage(power);
    const double minimum = nanPropagatingMin(power);
    qv::printOut("%25sradecPowerMax = %s\n%25sradecPowerAvg = %s\n%25sradecPowerMin = %s\n", "",
                 qv::formatFloatRepr(maximum).c_str(), "", qv::formatFloatRepr(average).c_str(), "",
                 qv::formatFloatRepr(minimum).c_str());
    const double gain = verticalOffsetGain(settings.qvTalvVOGain, maximum, average, minimum);
    qv::printOut("%44sradecPowerGain = %s\n", "", qv::formatFloatRepr(gain).c_str());
    // The picture's y axis runs downward: a cell above the average is drawn
    // above its row line.
    DoubleArray offset(ys.size());
    // With average 2, power 3, gain 10 and a row at y 50 the dot goes to (2 - 3) * 10 + 50 = 40. A
    // gain of 0 leaves the dots on their row lines.
    for (size_t i = 0; i < ys.size(); ++i) offset[i] = (average - power[i]) * gain + ys[i];
    qv::addScatterSeries(axes, qv::newScatterSeriesColor(xs, offset, 1.0, 1.5, colourName));
    saveChartFigure(plots, std::move(fig));
}

void plotMarkerAtCell(qv::Axes& axes, const DoubleArray& xs, const DoubleArray& ys, int64_t cell) {
    const DoubleArray x{xs[size_t(cell)]}, y{ys[size_t(cell)]};
    qv::addScatterSeries(axes, qv::newScatterSeriesColor(x, y, 100.0, 1.5, "green"));
}

void reportBandMaximum(const SkyState& state, const BandMaximum& m) {
    const RadecCells& cells = state.radec;
    const int64_t row = qv::truncToInt64(cells.decHalfDeg[size_t(m.cell)]);
    // The plane table covers a limited span of rows. A maximum outside it prints nothing, though
    // plotLocalMaxima still marks it; the test also keeps the table index in range.
    if (row < kGalacticPlaneFirstRow || row >= kGalacticPlaneFirstRow + kGalacticPlaneRows) return;
    const double k = cells.raHalfDeg[size_t(m.cell)];
    const int32_t* table = m.left ? galacticPlaneRaLeft : galacticPlaneRaRight;
    // The index counts half degrees, 30 to the hour (720 / 24). A cell at 375 with the plane at
    // 360 gives 0.5 h; a negative result means the cell has the smaller right ascension.
    const double diff = (k - double(table[row - kGalacticPlaneFirstRow])) / 30.0;
    const String dec = qv::formatFloatRepr(double(row) * 0.5 - 90.0);
    // During the walk left is reported before right, but after it right comes first, so the extra
    // newline stands ahead of the closing pair.
    if (m.left)
        qv::printOut("          DecDeg = %s   RaH = %.1f    Left raHDiff = %.1f\n", dec.c_str(), k / 30.0, diff);
    else
        qv::printOut("%s          DecDeg = %s   RaH = %.1f        Right raHDiff = %.1f\n", m.last ? "\n" : "",
                     dec.c_str(), k / 30.0, diff);
}

void plotLocalMaxima(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots) {
    const String fileName = "qvTalv201RBMax_" + state.inputLabel + ".png";
    if (!plotGate(settings, state, 201, fileName)) return;
    qvTalvGridRadec(state);
    qv::Figure fig = figureWithBackground(plots, state, fileName,
                                          mapLabelOf(state) + " Local Maximum in RaDec Coordinates", true);
    qv::Axes& axes = fig.axes;
    DoubleArray xs, ys;
    gridCellsToPlotVectors(state.radec, xs, ys);
    DoubleArray xr(kGalacticPlaneRows), xl(kGalacticPlaneRows), y(kGalacticPlaneRows);
    for (int32_t i = 0; i < kGalacticPlaneRows; ++i) {
        // Right ascension grows to the left: index 0 falls on the right edge at 720 cells, index
        // 360 in the middle. A higher table row gets a smaller y and so stands higher.
        xr[size_t(i)] = (720.0 - galacticPlaneRaRight[i]) * kPixelsPerCell;
        xl[size_t(i)] = (720.0 - galacticPlaneRaLeft[i]) * kPixelsPerCell;
        y[size_t(i)] = (306.0 - i) * kPixelsPerCell;
    }
    qv::addScatterSeries(axes, qv::newScatterSeriesColor(xr, y, 100.0, 1.5, "red"));
    qv::addScatterSeries(axes, qv::newScatterSeriesColor(xl, y, 100.0, 1.5, "red"));
    for (const BandMaximum& m : bandMaxima(state.radec)) {
        reportBandMaximum(state, m);
        plotMarkerAtCell(axes, xs, ys, m.cell);
    }
    saveChartFigure(plots, std::move(fig));
}

struct ColorDotPlot {
    int64_t number;
    String fileName;
    String yLabel;
    bool colourByCount;
    bool tall;
    bool pointings;
    // Shows the sky picture even when a numeric mask value would otherwise leave it out.
    bool forcePicture;
};

void plotRaDecColor(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots,
                    const ColorDotPlot& p) {
    if (!plotGate(settings, state, p.number, p.fileName)) return;
    qvTalvGridRadec(state);
    const DoubleArray& values = p.colourByCount ? state.radec.radecCount : state.radec.radecPower;
    const char* name = p.colourByCount ? "radecCount" : "radecPower";
    if (p.colourByCount || p.number != 300)
        qv::printOut("%25s%s.max() = %s\n%25s%s.min() = %s\n", "", name,
                     qv::formatFloatRepr(nanPropagatingMax(values)).c_str(), "", name,
                     qv::formatFloatRepr(nanPropagatingMin(values)).c_str());
    const bool maskIsNan = settings.qvTalvMaskValue == kMaskValueNan;
    // Without forcePicture a numeric mask replaces the picture, since its fill covers the whole
    // area; a NaN mask means no fill, so the picture is shown.
    const bool showPicture = p.number == 300 || maskIsNan || p.forcePicture;
    qv::Figure fig = figureWithBackground(plots, state, p.fileName, p.yLabel, showPicture);
    DoubleArray x, y, v;
    colourDotPoints(state.radec, values, p.number != 300 && !maskIsNan, settings.qvTalvMaskValue,
                    p.tall ? settings.qvTalvHalfTallDec : 0, x, y, v);
    // The dots' colour span comes from the values; the positions, up to a
    // million of each, are moved in rather than copied (the pointing marks
    // below take their own copy first).
    qv::ScatterSeries dots = qv::newScatterSeries(DoubleArray(), DoubleArray(), v, 1.0, 3);
    v = DoubleArray();
    // Read now because dots is moved into the axes below. The colour bar then has the span of the
    // dots, not the 0 to 1 of the marks.
    const double barMin = dots.cMin, barMax = dots.cMax;
    qv::ScatterSeries marks;
    // The copy has to happen before x and y are moved out, or the marks would get emptied vectors.
    if (p.pointings) {
        marks.x = x;
        marks.y = y;
    }
    dots.x = std::move(x);
    dots.y = std::move(y);
    qv::addScatterSeries(fig.axes, std::move(dots));
    if (p.pointings) {
        marks.color = qv::colorByName("green");
        marks.cMin = 0.0;
        marks.cMax = 1.0;
        marks.markerKind = 3;
        marks.markerSize = kPointingMarkerSize;
        marks.barWidth = 6.25;
        qv::addScatterSeries(fig.axes, std::move(marks));
    }
    fig.axes.colorBar = true;
    fig.axes.colorBarMin = barMin;
    fig.axes.colorBarMax = barMax;
    saveChartFigure(plots, std::move(fig));
}

}  // namespace

// The three outputs grow in step, so one index describes one dot, and values needs one entry for
// each cell. The outputs are cleared before values is read, so values must not be one of them.
void colourDotPoints(const RadecCells& cells, const DoubleArray& values, bool fill, double maskValue,
                     int64_t halfTall, DoubleArray& x, DoubleArray& y, DoubleArray& v) {
    // Room for every dot at once: the vectors reach a million values, and
    // growing them by doubling would copy each several times.
    const size_t cellCount = cells.raHalfDeg.size();
    // A half height of 2 gives 1 + 2 * 2 = 5 dots for a cell. The clamp bounds only the
    // reservation, not the number of dots added below.
    const size_t copies = size_t(1 + 2 * std::clamp<int64_t>(halfTall, 0, kMostHalfTall));
    const size_t total = (fill ? size_t(360 * 720) : 0) + cellCount * copies;
    for (DoubleArray* a : {&x, &y, &v}) {
        a->clear();
        a->reserve(total);
    }
    if (fill) {
        // A fill of one value under the data, covering the whole picture.
        const double e = maskValue == kMaskValueMinimum ? nanPropagatingMin(values) : maskValue;
        for (int r = 0; r < 360; ++r)
            for (int c = 0; c < 720; ++c) {
                x.push_back(c * kPixelsPerCell);
                y.push_back(r * kPixelsPerCell);
                v.push_back(e);
            }
    }
    DoubleArray xs, ys;
    gridCellsToPlotVectors(cells, xs, ys);
    x.insert(x.end(), xs.begin(), xs.end());
    y.insert(y.end(), ys.begin(), ys.end());
    v.insert(v.end(), values.begin(), values.end());
    // Each cell becomes a vertical bar of 2 h + 1 dots, half a degree apart.
    for (int64_t h = halfTall; h >= 1; --h)
        for (double sign : {-1.0, 1.0})
            for (size_t i = 0; i < xs.size(); ++i) {
                x.push_back(xs[i]);
                // y grows downward, so sign -1 gives the dot above. For a half height of 2 the
                // order is 2 up, 2 down, 1 up, 1 down, with the dots nearest the cell last.
                y.push_back(ys[i] + sign * double(h) * kPixelsPerCell);
                v.push_back(values[i]);
            }
}

double verticalOffsetGain(double gain, double maximum, double average, double minimum) {
    if (maximum == minimum) return 0.0;
    // For maximum 10, average 4 and minimum 1 the upper side is 6 and the lower 3. Dividing by 6
    // makes the largest offset equal to gain; dividing by 3 would double it.
    if (maximum - average > average - minimum) return gain / (maximum - average);
    return gain / (average - minimum);
}

// Relies on the list being ordered by rising declination, so that the backward walk goes down row
// by row and one open band is enough. An empty list gives an empty result.
std::vector<BandMaximum> bandMaxima(const RadecCells& cells) {
    std::vector<BandMaximum> out;
    int64_t band = 9999;
    int64_t rightCell = kNoCell, leftCell = kNoCell;
    double rightValue = kNoCellValue, leftValue = kNoCellValue;
    auto report = [&](bool left, bool last) {
        const int64_t cell = left ? leftCell : rightCell;
        if (cell != kNoCell) out.push_back({left, cell, last});
    };
    for (int64_t i = int64_t(cells.radecPower.size()) - 1; i >= 0; --i) {
        const double row = cells.decHalfDeg[size_t(i)];
        // With rows 200, 199, 198 the first opens a band, 199 is not below 199 and stays in it,
        // and 198 opens the next. After a gap the next row found starts a band.
        if (row < double(band) - 1.0) {
            // A band holds the row that opened it and the one below.
            report(true, false);
            report(false, false);
            // Both sides start over, or a side without cells in the new band would report the old
            // band's cell again.
            rightCell = leftCell = kNoCell;
            rightValue = leftValue = kNoCellValue;
            band = qv::truncToInt64(row);
        }
        const double power = cells.radecPower[size_t(i)];
        if (cells.raHalfDeg[size_t(i)] < kTwelveHoursIndex) {
            // Strictly greater, so among equal powers the cell met first, the one later in the
            // list, wins, and a NaN power is not taken.
            if (power > rightValue) {
                rightCell = i;
                rightValue = power;
            }
        } else if (power > leftValue) {
            leftCell = i;
            leftValue = power;
        }
    }
    // The last band has no following row to close it, so it is reported here.
    report(false, true);
    report(true, true);
    return out;
}

void plotRaDecDots(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots) {
    plotAzEl(settings, state, plots);
    plotVerticalOffset(settings, state, plots);
    plotLocalMaxima(settings, state, plots);
    const String column = mapLabelOf(state);
    const String& label = state.inputLabel;
    // The four flags are colourByCount, tall, pointings and forcePicture. Plots 306 to 309 show
    // counts, so their names carry no input label.
    const ColorDotPlot colourPlots[] = {
        {300, "qvTalv300RB_" + label + ".png", column + " Color in RaDec Coordinates", false, false, false, true},
        {301, "qvTalv301RBT_" + label + ".png", column + " Color Tall in RaDec Coordinates", false, true, false,
         false},
        {306, "qvTalv306RBP.png", "Pointings in RaDec Coordinates", true, false, true, true},
        {307, "qvTalv307RBPT.png", "Pointings Tall in RaDec Coordinates", true, true, true, true},
        {308, "qvTalv308RBCS.png", "Count Color Short in RaDec Coordinates", true, false, false, true},
        {309, "qvTalv309RBCT.png", "Count Color Tall in RaDec Coordinates", true, true, false, true},
    };
    for (const ColorDotPlot& p : colourPlots) plotRaDecColor(settings, state, plots, p);
}

}  // namespace qvtalv
