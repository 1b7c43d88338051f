/*
 * Builds the figures of averaged spectra and of spectra counts against galactic latitude, and
 * gives plots their file names, latitude ticks and save step. Each plot asks the gate first, names
 * its file, prints its lines, fills one figure and moves it to saveLumiFigure as its last act. The
 * data set is only read here, so readDataDir must have averaged it and plotPrep must have set the
 * velocity axis and span beforehand.
 */
#include "glon/plot_gate.h"
#include "glon/plots.h"

#include <cmath>

#include "explorer_common/explorer_containers.h"
#include "explorer_common/explorer_output.h"
#include "explorer_common/velocity_image.h"
#include "runtime/ascii.h"
#include "runtime/text.h"

namespace qvlumi {

namespace {

// "P%05.1f" or "N%05.1f" of a value, with the bytes a file name may not hold
// replaced by "_".
String signedNamePart(double value) {
    // NaN fails this test and takes the N form. The field is five characters wide with leading
    // zeros, so 70 gives P070.0 and -5.5 gives N005.5.
    const bool positive = value >= 0.0;
    return qv::fileNamePart(
        qv::formatString(positive ? "P%05.1f" : "N%05.1f", qv::cleanNan(positive ? value : -value)));
}

}  // namespace

String plotFileName(const String& name, double gLonCenter, double near) {
    return name + signedNamePart(gLonCenter) + signedNamePart(near) + ".png";
}

void setGLatAxis(qv::Axes& axes) {
    // Only the ticks: the limits are set by each plot.
    axes.xTicks = {-90.0, -45.0, 0.0, 45.0, 90.0};
    axes.xTickLabels = {"-90", "-45", "0", "45", "90"};
    axes.xTicksSet = true;
    axes.xLabel = "Galactic Latitude (degrees)";
}

void saveLumiFigure(qv::PlotContext& plots, qv::Figure figure, const RunState& run) {
    // This reads figure.fileName, so it must come before the move below.
    qv::refuseInputAsOutput(figure.fileName, run.archivePaths);
    qv::saveFigure(plots, std::move(figure));
}

void runningValueRange(const DoubleArray& values, double& smallest, double& largest) {
    // The inverted start lets the first ordinary value replace both ends; an empty array leaves
    // 1e300 and -1e300.
    smallest = 1e300;
    largest = -1e300;
    for (double v : values) {
        // The negated comparison is true for NaN on either side: 3, NaN, 5 leaves both ends at 5.
        if (!(smallest < v)) smallest = v;
        if (!(largest > v)) largest = v;
    }
}


void plotVelGLat(const Settings& settings, const GLonDataSet& data, RunState& run, qv::PlotContext& plots) {
    if (!plotGate(settings, data, run, 510)) return;
    const String fileName = plotFileName("qvLumi510velGLat", data.gLonCenter, settings.qvLumiGalCrossingGLonNear);
    printPlottingLine(run, fileName);
    double smallest = 0.0, largest = 0.0;
    runningValueRange(data.velGLatP90, smallest, largest);
    const int64_t count = int64_t(data.velGLatP90.size());
    // An empty matrix gives NaN instead of a division by zero. Unlike the range above, the mean
    // becomes NaN as soon as one value is NaN.
    const double mean = count > 0 ? qv::pairwiseSumContiguous(data.velGLatP90.data(), count) / double(count) : NAN;
    qv::printOut("                         velGLatP90CountNonzero = %lld of 181\n\n"
                 "                         np.nanmax(velGLatP90) = %s\n"
                 "                         np.mean(velGLatP90) = %s\n"
                 "                         np.nanmin(velGLatP90) = %s\n",
                 (long long)data.velGLatP90CountNonzero, qv::formatFloatRepr(largest).c_str(),
                 qv::formatFloatRepr(mean).c_str(), qv::formatFloatRepr(smallest).c_str());

    qv::Figure figure = qv::newFigure(plots, fileName);
    qv::Axes& axes = figure.axes;
    qv::ContourSet set =
        qv::velocityImageGrid(data.velGLatP90, data.velocityAxis, data.fileFreqBinQty, kLatColumns, -90.0);
    set.levels = qv::filledLevels(smallest, largest, 101);
    // Kept as a copy because the set is moved away on the next line and the colour bar needs the
    // same levels.
    const DoubleArray levels = set.levels;
    qv::addContourSet(axes, std::move(set));

    const qv::ColorRgb white{1.0f, 1.0f, 1.0f};
    qv::addAxisLine(axes, true, 0.0, white, kReferenceLineWidthPx);
    for (double x : {-45.0, 0.0, 45.0}) qv::addAxisLine(axes, false, x, white, kReferenceLineWidthPx);

    qv::setLevelColorBar(axes, levels);
    axes.xMin = -90.0;
    axes.xMax = 90.0;
    axes.xLimitsSet = true;
    setGLatAxis(axes);
    // The velocity limits are symmetric about the zero line drawn above.
    axes.yMin = -data.velocitySpanMax;
    axes.yMax = data.velocitySpanMax;
    axes.yLimitsSet = true;
    axes.yLabel = "Interpolated Velocity (km/s) by Galactic Latitude\nVelocity Count: Sum=" +
                  qv::formatThousands(data.velGLatP90CountSum) +
                  qv::formatString(" Nonzero=%lld of 181", (long long)data.velGLatP90CountNonzero);
    saveLumiFigure(plots, std::move(figure), run);
}

void plotVelGLatCount(const Settings& settings, const GLonDataSet& data, RunState& run, qv::PlotContext& plots) {
    if (!plotGate(settings, data, run, 511)) return;
    const String fileName =
        plotFileName("qvLumi511velGLatCount", data.gLonCenter, settings.qvLumiGalCrossingGLonNear);
    printPlottingLine(run, fileName);
    qv::Figure figure = qv::newFigure(plots, fileName);
    qv::Axes& axes = figure.axes;
    DoubleArray x(static_cast<size_t>(kLatColumns)), y(static_cast<size_t>(kLatColumns));
    for (int64_t c = 0; c < kLatColumns; ++c) {
        // Column 0 is latitude -90, column 90 is 0 and column 180 is 90.
        x[size_t(c)] = double(c - 90);
        y[size_t(c)] = double(data.velGLatP90Count[size_t(c)]);
    }
    qv::addLineSeries(axes, qv::newLineSeriesXY(x, y, "C0", 1.5));
    // Two degrees wider than the data on each side, so the end points at -90 and 90 stay off the
    // frame.
    axes.xMin = -92.0;
    axes.xMax = 92.0;
    axes.xLimitsSet = true;
    setGLatAxis(axes);
    qv::printOut("                         velGLatP90CountNonzero = %lld of 181\n\n",
                 (long long)data.velGLatP90CountNonzero);
    axes.yLabel = "Velocity Data Counts by Galactic Latitude\nVelocity Count: Sum=" +
                  qv::formatThousands(data.velGLatP90CountSum) +
                  qv::formatString(" Nonzero = %lld of 181", (long long)data.velGLatP90CountNonzero);
    saveLumiFigure(plots, std::move(figure), run);
}

}  // namespace qvlumi
