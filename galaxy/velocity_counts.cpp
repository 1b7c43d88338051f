/*
 * Turns the per-longitude and per-declination spectrum counts into two plots and one text file.
 * Each plot first asks plotGate and does nothing when refused; otherwise it prints its progress
 * line, fills a new figure and hands it over for saving. The text file belongs to the stick plot
 * and is written right after it, so it appears only when that plot is made. Both plots run
 * longitude from positive on the left to negative on the right, while the text file lists it in
 * rising order.
 */
#include "galaxy/velocity_counts.h"

#include <cmath>

#include "explorer_common/explorer_output.h"
#include "explorer_common/velocity_image.h"
#include "galaxy/plot_gate.h"
#include "galaxy/plot_items.h"
#include "runtime/files.h"
#include "runtime/text.h"

namespace qvbrin {

namespace {

const char kCountPlotName[] = "qvBrin519velGLonCount.png";
const char kCountFileName[] = "qvBrin519velGLonCount.txt";
const char kDecPlotName[] = "qvBrin530galDecGLon.png";
constexpr int64_t kLongestBar = 80;

// The count table's line of longitude index i: longitude, count, the
// telescope's longitude (0 .. 359) and a bar of up to 80 "#".
String countLine(int64_t i, int64_t count) {
    String line;
    // Longitude 0 is spelled with four zeros, while the others are padded with blanks: i = 170
    // shows -10 and telescope longitude 350.
    if (i == 180)
        line = qv::formatString("0000  %5lld  0000  ", (long long)count);
    else
        line = qv::formatString("%4d  %5lld  %4d  ", int(i - 180), (long long)count,
                                int(i < 180 ? i + 180 : i - 180));
    // A negative count must become 0 here, since the conversion to size_t would turn it into a
    // huge length. A count of 95 draws 80 marks but is still printed as 95.
    const int64_t bar = count < 0 ? 0 : count > kLongestBar ? kLongestBar : count;
    line.append(size_t(bar), '#');
    line += "\n";
    return line;
}

// Expects the longitude already converted to the telescope's 0 .. 359; a longitude of 5 is written
// as G005.
String todoEntry(int64_t telescopeLon, int64_t count) {
    return qv::formatString(": G%03d    * have %5lld\n:600\n:240\n:060\n*\n", int(telescopeLon), (long long)count);
}

}  // namespace

// The counts must hold at least 361 values, as they are indexed unchecked.
String velGLonCountFileText(const Int64Array& counts) {
    String text = "\ngLonDeg (-180thru180)   velGLonCount   gLonDegForHaystackSrt.cmd (180thru359to0thru180)       (RtoL)\n\n";
    for (int64_t i = 0; i < kLonColumns; ++i) text += countLine(i, counts[size_t(i)]);
    text += "\n\n\n\n\n* velGLonCount Things-To-Do for Haystack srt.cmd command file    (RtoL)";
    text += qv::formatString("\n* velGLonCountTrigger = %lld", (long long)kVelGLonCountTrigger);
    text += "\n\n:5              * short pause of 5 seconds";
    text += "\n: record";
    text += "\n* later, do not forget at the end,       : roff\n\n";
    text += "\n* 600 + 240 + 060 = 900 seconds = 10 + 4 + 1 minutes = 15 min data collection\n\n";
    // Negative longitudes first (telescope 180 .. 359), then 0 .. 180.
    for (int64_t i = 0; i < kLonColumns; ++i) {
        const int64_t count = counts[size_t(i)];
        // The trigger is inclusive: a count of 15 is listed, 16 is not. Index 0 maps to 180, 179
        // to 359, 180 to 0 and 360 to 180, so telescope longitude 180 is listed twice when both
        // ends are low.
        if (count <= kVelGLonCountTrigger) text += todoEntry(i < 180 ? i + 180 : i - 180, count);
    }
    return text;
}

void writeVelGLonCountFile(const GalDataSet& data) {
    qv::OutputFile out;
    // The archive paths go along so that this output does not replace an archive that was read.
    qv::openExplorerOutput(out, kCountFileName, data.archivePaths,
                           String("Can not open \n ") + kCountFileName + "\n file to write out velGLonCount data");
    qv::writeOutput(out, velGLonCountFileText(data.velGLonP180Count));
    qv::finishExplorerOutput(out);
}

void plotVelGLonCount(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots) {
    if (!plotGate(settings, data, run, 519)) return;
    printPlottingLine(run, kCountPlotName, kRuleLong);
    qv::Figure figure = qv::newFigure(plots, kCountPlotName);
    qv::Axes& axes = figure.axes;
    // One series of sticks: (l, count), (l, 0) and a NaN point that breaks the line.
    DoubleArray x, y;
    for (int64_t i = 0; i < kLonColumns; ++i) {
        const double lon = double(i - 180);
        x.insert(x.end(), {lon, lon, NAN});
        y.insert(y.end(), {double(data.velGLonP180Count[size_t(i)]), 0.0, NAN});
    }
    qv::addLineSeries(axes, qv::newLineSeriesXY(x, y, "b", 1.5));
    qv::addLineSeries(axes, qv::newLineSeriesXY({-180.0, 180.0}, {0.0, 0.0}, "b", 1.5));
    // The larger value comes first to reverse the axis, and the extra 2 degrees keep the sticks at
    // -180 and 180 off the frame.
    axes.xMin = 182.0;
    axes.xMax = -182.0;
    axes.xLimitsSet = true;
    setGLonAxis(axes);
    qv::printOut("                         velGLonP180CountNonzero = %lld of 361\n\n",
                 (long long)data.velGLonP180CountNonzero);
    axes.yLabel = "Velocity Data Counts by Galactic Longitude" + velocityCountSumLabel(data, " = ");
    saveGalaxyFigure(plots, std::move(figure), data);
    writeVelGLonCountFile(data);
}

void plotGalDecGLon(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots) {
    if (!plotGate(settings, data, run, 530)) return;
    printPlottingLine(run, kDecPlotName, kRuleLong);
    qv::Figure figure = qv::newFigure(plots, kDecPlotName);
    qv::Axes& axes = figure.axes;
    qv::ContourSet set;
    set.nx = int32_t(kLonColumns);
    set.ny = int32_t(kDecRows);
    set.x.resize(size_t(kDecCells));
    set.y.resize(size_t(kDecCells));
    set.z.resize(size_t(kDecCells));
    // Gathered while the grid is filled, because the contour levels are spread over the actual
    // range of the counts.
    double smallest = 1e300, largest = -1e300;
    for (int64_t r = 0; r < kDecRows; ++r) {
        for (int64_t c = 0; c < kLonColumns; ++c) {
            const size_t k = size_t(r * kLonColumns + c);
            set.x[k] = double(c - 180);
            // The y coordinate is the row index, 0 .. 180, not the declination; the tick labels at
            // the end subtract the 90, so row 60 reads as -30.
            set.y[k] = double(r);
            set.z[k] = double(data.galDecP90GLonP180Count[k]);
            if (set.z[k] < smallest) smallest = set.z[k];
            if (set.z[k] > largest) largest = set.z[k];
        }
    }
    set.levels = qv::filledLevels(smallest, largest, 21);
    set.asLines = false;
    set.lineWidth = 0.83;
    // Must come before the set is moved into the axes, as it reads the set's levels.
    qv::setLevelColorBar(axes, set.levels);
    qv::addContourSet(axes, std::move(set));
    addVerticalPath(axes, 90.0);
    axes.xMin = 180.0;
    axes.xMax = -180.0;
    axes.xLimitsSet = true;
    setGLonAxis(axes);
    axes.yLabel = "Velocity Counts on Declination by Galactic Longitude\nVelocity Count Sum = " +
                  qv::formatThousands(data.velGLonP180CountSum);
    axes.yMin = 0.0;
    axes.yMax = 180.0;
    axes.yLimitsSet = true;
    qv::setTicks(axes, false, {0.0, 30.0, 60.0, 90.0, 120.0, 150.0, 180.0},
                 {"-90", "-60", "-30", "0", "30", "60", "90"});
    saveGalaxyFigure(plots, std::move(figure), data);
}

}  // namespace qvbrin
