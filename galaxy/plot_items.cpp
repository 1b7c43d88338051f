/*
 * Supplies the parts from which the plots are put together and hands a finished figure to the
 * writers. The background goes from the averaged matrix to a contour set with its levels, then to
 * colour bar, image, path lines and both axis ranges. The other helpers fill one series, label or
 * axis and leave the rest to their caller.
 */
#include "galaxy/plot_items.h"

#include <cmath>

#include "explorer_common/explorer_output.h"
#include "explorer_common/velocity_image.h"
#include "runtime/text.h"

namespace qvbrin {

namespace {

constexpr double kPathLineWidthPx = 2.0833333333333335;  // 0.5 pt at 300 dpi

// The smallest and largest value, NaN skipped (starting at 1e300 and -1e300).
void valueRange(const DoubleArray& values, double& lo, double& hi) {
    lo = 1e300;
    hi = -1e300;
    // A NaN fails both comparisons and so changes nothing. The two tests are independent because
    // the first number has to set both ends; without any number lo stays above hi.
    for (double v : values) {
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
}

}  // namespace

void setGLonAxis(qv::Axes& axes) {
    const DoubleArray positions = {180.0, 90.0, 0.0, -90.0, -180.0};
    const StringList labels = {"180", "90", "0", "-90", "-180"};
    // Only the ticks: setTicks would widen limits the caller has not set yet.
    axes.xTicks = positions;
    axes.xTickLabels = labels;
    // Set by hand, since the tick list is assigned directly instead of through setTicks.
    axes.xTicksSet = true;
    axes.xLabel = "Galactic Longitude (degrees)";
}

void addVerticalPath(qv::Axes& axes, double y) {
    const qv::ColorRgb white{1.0f, 1.0f, 1.0f};
    qv::addAxisLine(axes, true, y, white, kPathLineWidthPx);
    for (double x : {90.0, 0.0, -90.0}) qv::addAxisLine(axes, false, x, white, kPathLineWidthPx);
}

String velocityCountSumLabel(const GalDataSet& data, const char* separator) {
    return "\nVelocity Count: Sum=" + qv::formatThousands(data.velGLonP180CountSum) + " Nonzero" + separator +
           qv::formatString("%lld", (long long)data.velGLonP180CountNonzero) + " of 361";
}

qv::ContourSet newVelGLonImage(const GalDataSet& data) {
    qv::ContourSet set =
        qv::velocityImageGrid(data.velGLonP180, data.velocityAxis, data.fileFreqBinQty, kLonColumns, -180.0);
    double lo = 0.0, hi = 0.0;
    valueRange(data.velGLonP180, lo, hi);
    set.levels = qv::filledLevels(lo, hi, 101);
    return set;
}

void saveGalaxyFigure(qv::PlotContext& plots, qv::Figure figure, const GalDataSet& data) {
    // The name is checked while the figure is still whole, because the next line moves it away.
    qv::refuseInputAsOutput(figure.fileName, data.archivePaths);
    qv::saveFigure(plots, std::move(figure));
}

void addVelGLonBackground(qv::Axes& axes, const GalDataSet& data) {
    qv::ContourSet image = newVelGLonImage(data);
    // The bar takes its levels before the image is moved into the axes.
    qv::setLevelColorBar(axes, image.levels);
    qv::addContourSet(axes, std::move(image));
    addVerticalPath(axes, 0.0);
    // The limits run backward, so longitude falls from left to right.
    axes.xMin = 180.0;
    axes.xMax = -180.0;
    axes.xLimitsSet = true;
    setGLonAxis(axes);
    axes.yMin = -data.velocitySpanMax;
    axes.yMax = data.velocitySpanMax;
    axes.yLimitsSet = true;
}

qv::LineSeries newDotSeriesXY(const DoubleArray& x, const DoubleArray& y, const char* colorName) {
    qv::LineSeries series;
    series.x = x;
    series.y = y;
    series.color = qv::colorByName(colorName);
    series.showLine = false;
    series.markerKind = 2;
    // Points to pixels at 300 dpi: 8 pt become 33.3 pixels.
    series.markerSize = 8.0 * 300.0 / 72.0;
    return series;
}

String levelLabelLine(const Settings& settings) {
    const double* levels = settings.qvBrinVelGLonEdgeLevelL;
    // The levels are doubles, so the last two are converted for the integer format: 1.01, 20.0 and
    // 160.0 show as 1.010, 20 and 160.
    return qv::formatString("qvBrinVelGLonEdgeLevelL = %0.3f  %lld  %lld", levels[0],
                            (long long)qv::truncToInt64(levels[1]), (long long)qv::truncToInt64(levels[2]));
}

void addPointScatter(qv::Axes& axes, double y, qv::ColorRgb color, double areaPt2) {
    qv::ScatterSeries point;
    point.x = {200.0};
    point.y = {y};
    point.color = color;
    point.markerKind = 1;
    // The root of the area gives a width in points: an area of 36 gives (6 + 1.5) x 300 / 72 =
    // 31.25 pixels.
    point.markerSize = (std::sqrt(areaPt2) + 1.5) * 300.0 / 72.0;
    point.barWidth = 6.25;
    qv::addScatterSeries(axes, std::move(point));
}

}  // namespace qvbrin
