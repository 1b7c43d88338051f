/*
 * Draws the averaged spectra, the columns of velGLonP180, in three forms: panel grids (601 to
 * 605), cascades of offset curves (610 to 614) and one figure per longitude (710). Column c stands
 * for longitude c - 180 throughout, and small helpers map quadrants, panels and cascade rows to
 * columns. Each plot function first tests its range and the presence of data, then computes limits
 * or a scale once, so the figures of a block can be compared with one another.
 */
#include "galaxy/longitude_spectra.h"

#include "explorer_common/explorer_output.h"
#include "galaxy/plot_gate.h"
#include "galaxy/plot_items.h"
#include "galaxy/spectra_grid.h"
#include "runtime/text.h"

namespace qvbrin {

namespace {

bool rangeCovers(const Settings& settings, int64_t number) {
    return settings.qvBrinPlotRangeL[0] <= number && number <= settings.qvBrinPlotRangeL[1];
}

bool hasData(const GalDataSet& data) { return data.velGLonP180CountSum != 0; }

// Checks the output name against the archive paths before rendering. The panels are moved out, so
// the caller's vector is spent afterwards.
void saveGrid(qv::PlotContext& plots, const GalDataSet& data, const String& name, int32_t rows,
              std::vector<qv::Axes>& panels, const String& title) {
    qv::refuseInputAsOutput(name, data.archivePaths);
    renderSpectraGrid(plots, name, rows, std::move(panels), title);
}

}  // namespace

// In each row the first column minus 180 equals the top longitude, and spectra are taken downward
// from there: 611 starts at column 269 (longitude 89) and ends at 180 (longitude 0). Keep the two
// in step when editing, or curves sit at the wrong longitude. Column 360 is in no cascade.
const CascadeTable kCascadeTables[5] = {
    {610, 359, 360, 179, -186.0, 6.0, 0}, {611, 269, 90, 89, -2.0, 2.0, 1},   {612, 359, 90, 179, 88.0, 2.0, 2},
    {613, 89, 90, -91, -182.0, 2.0, 3},   {614, 179, 90, -1, -92.0, 2.0, 4},
};

// Quadrants 1 to 4 start at longitudes 0, 90, -180 and -90. The mask keeps the index inside the
// table for any argument.
int64_t quadrantFirstColumn(int32_t quadrant) {
    static const int64_t kFirst[4] = {180, 270, 0, 90};
    return kFirst[(quadrant - 1) & 3];
}

// Longitudes 4, 8, ... 240 with a wrap after 180: k = 44 gives column 360 (180 degrees), k = 45
// gives column 4 (-176, the same as 184) and k = 59 gives column 60 (-120, or 240).
int64_t every4Column(int32_t k) { return k < 45 ? 184 + 4 * int64_t(k) : 4 * int64_t(k) - 176; }

// Chosen so that the grid's largest value, once multiplied, equals gain in degrees of the cascade
// axis: a maximum of 2 with gain 10 gives a scale of 5.
double cascadeScale(const GalDataSet& data, double gain) {
    double maxAll = -1e300;
    for (double v : data.velGLonP180)
        if (v > maxAll) maxAll = v;
    return gain / maxAll;
}

CascadeCurves cascadeCurves(const GalDataSet& data, const CascadeTable& table, double scale) {
    CascadeCurves result;
    // Starting at the top longitude keeps yTop from falling below the first baseline when the
    // curves stay under it.
    result.yTop = double(table.topLongitude);
    const int64_t rows = data.fileFreqBinQty;
    for (int64_t k = 0; k < table.spectra; ++k) {
        const int64_t column = table.firstColumn - k;
        const double baseline = double(table.topLongitude - k);
        DoubleArray curve(static_cast<size_t>(rows));
        for (int64_t i = 0; i < rows; ++i) {
            // Equals (value - 1) * scale + baseline, so a value of 1 lies exactly on its
            // longitude. With scale 50 and baseline 30, a value of 1.2 is drawn at 40.
            const double value = data.velGLonP180[size_t(i * kLonColumns + column)] * scale - scale + baseline;
            curve[size_t(i)] = value;
            if (value > result.yTop) result.yTop = value;
        }
        result.curves.push_back(std::move(curve));
    }
    return result;
}

void plotGLonSpectraQuadrants(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots) {
    // Tests for overlap, not containment: a range of [590, 602] enters and plotGate then picks 601
    // and 602. Returning here skips the four countdown steps as well.
    if (!(settings.qvBrinPlotRangeL[0] <= 604 && settings.qvBrinPlotRangeL[1] >= 601 && hasData(data))) return;
    // Taken once over the data, so the four quadrant figures share one y scale.
    const SpectraLimits limits = spectraYLimits(data);
    for (int32_t q = 1; q <= 4; ++q) {
        if (!plotGate(settings, data, run, 600 + q)) continue;
        const String name = qv::formatString("qvBrin%dgLonSpectra.png", 600 + q);
        printPlottingLine(run, name, kRuleShort);
        std::vector<qv::Axes> panels;
        const int64_t first = quadrantFirstColumn(q);
        for (int64_t column = first; column < first + 90; ++column)
            panels.push_back(newGLonSpectrumPanel(data, column, limits.yMin, limits.yMax));
        const String title = run.plotTitleText + "\nAverage " + data.antXTVTName + " Velocity Spectra for" +
                             qv::formatString(" Galactic Longitudes (Galactic Quadrant %d)", q);
        saveGrid(plots, data, name, 9, panels, title);
    }
}

void plotGLonSpectraEvery4(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots) {
    if (!(rangeCovers(settings, 605) && hasData(data))) return;
    const SpectraLimits limits = spectraYLimits(data);
    // This plot does not go through plotGate, so it takes its step itself, and only once it is
    // certain to be drawn.
    run.plotCountdown -= 1;
    const String name = "qvBrin605gLonSpectra.png";
    printPlottingLine(run, name, kRuleShort);
    std::vector<qv::Axes> panels;
    for (int32_t k = 0; k < 60; ++k)
        panels.push_back(newGLonSpectrumPanel(data, every4Column(k), limits.yMin, limits.yMax));
    const String title =
        run.plotTitleText + "\nAverage " + data.antXTVTName + " Spectra for Galactic Longitudes 4 to 240";
    saveGrid(plots, data, name, 6, panels, title);
}

void plotGLonSpectraCascades(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots) {
    if (!(settings.qvBrinPlotRangeL[0] <= 614 && settings.qvBrinPlotRangeL[1] >= 610 && hasData(data))) return;
    spectraYLimits(data);  // only its lines: the cascades have their own y axis
    // One scale serves the five cascades, so equal values rise equally in 610 and in the quadrant
    // figures.
    const double scale = cascadeScale(data, settings.qvBrin61XGain);
    for (const CascadeTable& table : kCascadeTables) {
        if (!plotGate(settings, data, run, table.plotNumber)) continue;
        const String name = qv::formatString("qvBrin%dgLonSpectraCascade.png", table.plotNumber);
        printPlottingLine(run, name, kRuleShort);
        CascadeCurves curves = cascadeCurves(data, table, scale);
        CascadeSpectra cascade;
        cascade.spectra = std::move(curves.curves);
        cascade.velocities = data.velocityAxis;
        cascade.bandScale = scale;
        qv::Figure figure = qv::newFigure(plots, name);
        qv::Axes& axes = figure.axes;
        axes.xLabel = "Velocity (km/s)";
        axes.xMin = -data.velocitySpanMax;
        axes.xMax = data.velocitySpanMax;
        axes.xLimitsSet = true;
        axes.yLabel = table.quadrant == 0 ? String("Galactic Longitudes   (-180 thru +179 degrees)")
                                          : qv::formatString("Galactic Quadrant %d", table.quadrant);
        axes.yMin = table.yFrom;
        // The upper limit follows the highest point actually drawn, since a strong spectrum near
        // the top can rise well above its longitude; the lower limit is fixed by the table.
        axes.yMax = curves.yTop + table.topMargin;
        axes.yLimitsSet = true;
        qv::refuseInputAsOutput(figure.fileName, data.archivePaths);
        saveCascadeFigure(plots, std::move(figure), std::move(cascade));
    }
}

void plotGLonSpectrumEach(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots) {
    if (!(rangeCovers(settings, 710) && hasData(data))) return;
    qv::printOut("                         velGLonP180CountNonzero = %lld of 361\n",
                 (long long)data.velGLonP180CountNonzero);
    // Replaces the count left by the earlier plots, because this block makes one figure per
    // longitude that has spectra.
    run.plotCountdown = data.velGLonP180CountNonzero;
    // The extremes cover the whole grid, including columns skipped below, so the figures share one
    // y range: 1.0 and 2.0 give limits of 0.95 and 2.1.
    double lo = 1e300, hi = -1e300;
    for (double v : data.velGLonP180) {
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
    const double yMin = 0.95 * lo, yMax = 1.05 * hi;
    qv::printOut("                         yLimMin = %s\n                         yLimMax = %s\n",
                 qv::formatFloatRepr(yMin).c_str(), qv::formatFloatRepr(yMax).c_str());
    const int64_t rows = data.fileFreqBinQty;
    for (int64_t g = 0; g < kLonColumns; ++g) {
        const int64_t count = data.velGLonP180Count[size_t(g)];
        // A longitude without spectra gets no file and no countdown step.
        if (count == 0) continue;
        // The number in the name is the column, not the longitude: 010 is -170 degrees.
        const String name = qv::formatString("qvBrin710gLonDegP180_%03dByFreqBinAvg.png", int(g));
        printPlottingLine(run, name, kRuleShort);
        qv::printOut("                         gLonP180 = %d\n                         gLonP180 - 180 = %d\n"
                     "                         velGLonP180Count[gLonP180] = %lld\n",
                     int(g), int(g - 180), (long long)count);
        // Lowered after printPlottingLine, so that call still sees this figure counted; plots that
        // use plotGate take the step before it.
        run.plotCountdown -= 1;
        qv::Figure figure = qv::newFigure(plots, name);
        qv::Axes& axes = figure.axes;
        axes.grid = settings.qvBrinDispGrid != 0;
        DoubleArray y(static_cast<size_t>(rows));
        for (int64_t i = 0; i < rows; ++i) y[size_t(i)] = data.velGLonP180[size_t(i * kLonColumns + g)];
        qv::addLineSeries(axes, qv::newLineSeriesXY(data.velocityAxis, y, "C0", 1.5));
        axes.xLabel = "Velocity (km/s)";
        axes.xMin = -data.velocitySpanMax;
        axes.xMax = data.velocitySpanMax;
        axes.xLimitsSet = true;
        axes.yMin = yMin;
        axes.yMax = yMax;
        axes.yLimitsSet = true;
        axes.yLabel = data.antXTVTName + " Average Velocity Spectrum\n\nGalactic Longitude = " +
                      spectrumLongitudeText(g) + " degrees";
        saveGalaxyFigure(plots, std::move(figure), data);
    }
}

}  // namespace qvbrin
