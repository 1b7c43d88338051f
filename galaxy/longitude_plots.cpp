/*
 * Reduces the longitude-velocity grid to one number per longitude and draws the numbers as stems.
 * velGLonAvgMaxValues reads the grid column by column and blanks the lowest columns with NaN;
 * plotVelGLonAvgMax skips those and joins the remaining stems into one series separated by NaN.
 */
#include "galaxy/longitude_plots.h"

#include <cmath>

#include "galaxy/plot_gate.h"
#include "galaxy/plot_items.h"
#include "runtime/text.h"

namespace qvbrin {

DoubleArray velGLonAvgMaxValues(const GalDataSet& data, bool useMaximum, double& smallest) {
    const int64_t rows = data.fileFreqBinQty;
    DoubleArray values(static_cast<size_t>(kLonColumns));
    for (int64_t c = 0; c < kLonColumns; ++c) {
        double value = useMaximum ? -1e300 : 0.0;
        for (int64_t r = 0; r < rows; ++r) {
            // The grid is stored row by row, one row per velocity bin, so a column is read with a
            // stride of kLonColumns.
            const double v = data.velGLonP180[size_t(r * kLonColumns + c)];
            if (useMaximum) {
                if (v > value) value = v;
            } else {
                value += v;
            }
        }
        values[size_t(c)] = useMaximum ? value : value / double(rows);
    }
    smallest = 1e300;
    for (double v : values)
        if (v < smallest) smallest = v;
    // The minimum is complete before this pass starts. Averages {0, 0, 1.2} become {NaN, NaN, 1.2}
    // with smallest 0; if all columns are equal, no stem is left.
    for (double& v : values)
        if (v <= smallest) v = NAN;
    return values;
}

void plotVelGLonAvgMax(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots,
                       uint32_t plotNumber, bool useMaximum) {
    // Called first because it also takes the countdown step, which a skipped plot needs too.
    if (!plotGate(settings, data, run, plotNumber)) return;
    const String name = useMaximum ? "qvBrin517velGLonMax.png" : "qvBrin516velGLonAvg.png";
    printPlottingLine(run, name, kRuleLong);
    double smallest = 0.0;
    const DoubleArray values = velGLonAvgMaxValues(data, useMaximum, smallest);
    qv::LineSeries stems;
    stems.color = qv::ColorRgb{0.0f, 0.0f, 1.0f};
    stems.lineWidth = 6.25;
    stems.markerSize = 25.0;
    stems.markerKind = 0;
    stems.showLine = true;
    for (int64_t c = 0; c < kLonColumns; ++c) {
        const double v = values[size_t(c)];
        if (std::isnan(v)) continue;
        const double lon = double(c - 180);
        // Top scaled, bottom at the unscaled smallest value, then a break.
        stems.x.insert(stems.x.end(), {lon, lon, NAN});
        stems.y.insert(stems.y.end(), {v * kStemTopScale, smallest, NAN});
    }
    qv::Figure figure = qv::newFigure(plots, name);
    qv::Axes& axes = figure.axes;
    qv::addLineSeries(axes, std::move(stems));
    // Two degrees beyond the data at both ends, so the stems at +180 and -180 stay clear of the
    // frame.
    axes.xMin = 182.0;
    axes.xMax = -182.0;
    axes.xLimitsSet = true;
    setGLonAxis(axes);
    qv::printOut("                         velGLonP180CountNonzero = %lld of 361\n",
                 (long long)data.velGLonP180CountNonzero);
    axes.yLabel = String(useMaximum ? "Maximum Velocity (km/s) by Galactic Longitude"
                                    : "Average Velocity (km/s) by Galactic Longitude") +
                  velocityCountSumLabel(data, " = ");
    saveGalaxyFigure(plots, std::move(figure), data);
}

}  // namespace qvbrin
