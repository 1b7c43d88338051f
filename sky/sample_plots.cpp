/*
 * Plots the sample columns against sample number or, sorted, against rank, and prints their
 * extremes. plotPrep first stores the last sample index and the footer, which the drawing code
 * needs, and then goes through the table of candidates and the chosen input column. Each wanted
 * candidate becomes a ColumnPlot that qvTalvPlotColumnBySample draws as a line or as dots. The
 * plots share one set of sample ticks, built at first use and kept in the state, so the samples
 * must be complete before this stage begins.
 */
#include "sky/sample_plots.h"

#include <cmath>
#include <limits>

#include "plot/plot_context.h"
#include "plot/ticks.h"
#include "runtime/sorting.h"
#include "runtime/text.h"
#include "sky/plot_gate.h"
#include "sky/texts.h"

namespace qvtalv {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Dot markers of the sorted plots: (1 + 1.5) pt across.
constexpr double kSortedDotSize = 2.5 * qv::kPxPerPt;
// At 300 px to the inch this is 1.5 pt, and the marker size below is 6 pt.
constexpr double kLineWidth = 6.25;
constexpr double kLineMarkerSize = 25.0;

// Sorts a copy because the sample columns are parallel: sorting one in place would part its values
// from the other columns.
DoubleArray sortedCopy(const DoubleArray& column) {
    DoubleArray copy = column;
    qv::sortDoubles(copy);
    return copy;
}

// The sample-column candidates in their order.
enum class Form { Line, LineHorizontal, Sorted, Crossing };
struct Candidate {
    int64_t number;
    const char* fileName;
    // A pointer to member names the column without a state object, so the table can be constant;
    // runCandidate applies it to state.samples.
    DoubleArray SkySamples::*column;
    const char* statName;
    bool withAverage;
    const char* yLabel;
    // When false, yMin and yMax are not used.
    bool fixedRange;
    double yMin, yMax;
    const char* colour;
    Form form;
    bool latitudeCrossing;  // crossing form: latitude (else longitude) settings
};

// Table order is plotting order. The crossing entries leave the y label empty because runCandidate
// builds it from the width setting.
const Candidate kCandidates[] = {
    {10, "qvTalv010raH.png", &SkySamples::raH, "raH", true, "Right Ascension (hours)", true, 0, 24, "green",
     Form::Line, false},
    {20, "qvTalv020decDeg.png", &SkySamples::decDeg, "decDeg", true, "Declination (degrees)", true, -90, 90,
     "green", Form::Line, false},
    {21, "qvTalv021decDegHoriz.png", &SkySamples::decDeg, "decDeg", true, "Declination (degrees)", true, -90, 90,
     "green", Form::LineHorizontal, false},
    {30, "qvTalv030gLatDeg.png", &SkySamples::gLatDeg, "gLatDeg", true, "Galactic Latitude (degrees)", true, -90,
     90, "green", Form::Line, false},
    {31, "qvTalv031gLatDegSorted.png", &SkySamples::gLatDeg, "gLatDeg", true, "Sorted Galactic Latitude (degrees)",
     true, -90, 90, "green", Form::Sorted, false},
    {32, "qvTalv032gLatDegSortedCross.png", &SkySamples::gLatDeg, "gLatDeg", true, "", true, -90, 90, "green",
     Form::Crossing, true},
    {40, "qvTalv040gLonDeg.png", &SkySamples::gLonDeg, "gLonDeg", true, "Galactic Longitude (degrees)", true, -180,
     180, "green", Form::Line, false},
    {41, "qvTalv041gLonDegSorted.png", &SkySamples::gLonDeg, "gLonDeg", true, "Sorted Galactic Longitude (degrees)",
     true, -180, 180, "green", Form::Sorted, false},
    {42, "qvTalv042gLonDegSortedCross.png", &SkySamples::gLonDeg, "gLonDeg", true, "", true, -180, 180, "green",
     Form::Crossing, false},
    {70, "qvTalv070azDeg.png", &SkySamples::azDeg, "azDeg", true, "Azimuth (degrees)", true, 0, 360, "green",
     Form::Line, false},
    {80, "qvTalv080elDeg.png", &SkySamples::elDeg, "elDeg", true, "Elevation (degrees)", true, -95, 195, "green",
     Form::Line, false},
    {90, "qvTalv090fileIndex.png", &SkySamples::fileIndex, "fileIndex", false, "Data File Index", false, 0, 0,
     "blue", Form::Line, false},
};

void runCandidate(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots, const Candidate& c) {
    if (!plotInRange(settings, state, c.number)) return;
    const DoubleArray& column = state.samples.*c.column;
    ColumnPlot plot;
    plot.fileName = c.fileName;
    plot.fixedYRange = c.fixedRange;
    plot.yMin = c.yMin;
    plot.yMax = c.yMax;
    plot.colourName = c.colour;
    plot.yLabel = c.yLabel;
    plot.column = &column;
    // Declared outside the branches because plot.column may point to it, and it has to live until
    // the drawing call at the end.
    DoubleArray values;
    if (c.form == Form::Crossing) {
        const double centre =
            c.latitudeCrossing ? settings.qvTalvGalCrossingGLatCenter : settings.qvTalvGalCrossingGLonCenter;
        const double near =
            c.latitudeCrossing ? settings.qvTalvGalCrossingGLatNear : settings.qvTalvGalCrossingGLonNear;
        if (near == 0.0) return;  // no crossing asked for: nothing at all is printed
        printPlottingLine(state, plot.fileName);
        // The printed figures describe the whole column, not just the samples near the crossing.
        qv::printText(maxAvgMinText(c.statName, column, c.withAverage));
        values = sortedCopy(column);
        int64_t kept = 0;
        // Values outside the window become NaN instead of being removed, so the rest keep their
        // rank as x position. With centre 0 and near 5, both -5 and 5 stay and 5.1 is blanked. A
        // value that is already NaN passes the first test and is left out of the count by the
        // second.
        for (double& v : values) {
            if (v < centre - near || v > centre + near)
                v = kNaN;
            else if (!std::isnan(v))
                ++kept;
        }
        plot.yLabel = String(c.latitudeCrossing ? "Sorted Galactic Latitude (degrees)\nqvTalvGalCrossingGLatNear = "
                                                : "Sorted Galactic Longitude (degrees)\nqvTalvGalCrossingGLonNear = ") +
                      qv::formatFloatRepr(near);
        // Besides naming the axis, a label that is not empty makes qvTalvPlotColumnBySample draw
        // dots instead of a line.
        plot.xLabel = qv::formatThousands(kept) + " Galactic Crossing Samples Sorted by Value";
        plot.column = &values;
    } else {
        printPlottingLine(state, plot.fileName);
        qv::printText(maxAvgMinText(c.statName, column, c.withAverage));
        if (c.form == Form::Sorted) {
            values = sortedCopy(column);
            plot.column = &values;
            plot.xLabel = qv::formatThousands(state.samples.count) + " Samples Sorted by Value";
        }
        plot.horizontalLines = c.form == Form::LineHorizontal;
    }
    qvTalvPlotColumnBySample(settings, state, plots, plot);
}

void plotSampleColumns(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots) {
    for (const Candidate& c : kCandidates) runCandidate(settings, state, plots, c);
    // Plot 100 stands outside the table because its file name, label and colour depend on the
    // input column chosen for the run.
    const String fileName = "qvTalv100input_" + state.inputLabel + ".png";
    if (!plotGate(settings, state, 100, fileName)) return;
    // The label starts with the two-digit column number, so "09abc" gives "abc"; a label with no
    // word after the number gives an empty name.
    const String columnName = state.inputLabel.size() > 2 ? state.inputLabel.substr(2) : String();
    qv::printText(maxAvgMinText(columnName.c_str(), state.samples.power, true));
    ColumnPlot plot;
    plot.fileName = fileName;
    plot.column = &state.samples.power;
    plot.colourName = inputColorName(settings.qvTalvInput);
    plot.yLabel = columnName;
    qvTalvPlotColumnBySample(settings, state, plots, plot);
}

}  // namespace

String plotFooterText(const String& fileNameLast, const String& observatoryName) {
    return qv::plotTitleText(fileNameLast, observatoryName, kFooterRevisionTag);
}

void plotPrep(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots) {
    qv::printOut("\n  plotPrep ===============\n");
    state.lastSampleIndex = state.samples.count - 1;
    state.plotFooter = plotFooterText(state.fileNameLast, state.observatoryName);
    // Set before any plotting, since the figures are made from plots.
    plots.titleText = state.plotFooter;
    plotSampleColumns(settings, state, plots);
}

String maxAvgMinText(const char* name, const DoubleArray& column, bool withAverage) {
    const String pad(25, ' ');
    String text = pad + qv::formatString("%sMax = %s\n", name, qv::formatFloatRepr(nanPropagatingMax(column)).c_str());
    if (withAverage)
        text += pad + qv::formatString("%sAvg = %s\n", name, qv::formatFloatRepr(columnAverage(column)).c_str());
    text += pad + qv::formatString("%sMin = %s\n", name, qv::formatFloatRepr(nanPropagatingMin(column)).c_str());
    return text;
}

SampleAxis buildSampleAxis(int64_t count) {
    SampleAxis axis;
    axis.built = true;
    // Span for fewer than two samples, where the margins computed below would have no width.
    double lo = -0.055, hi = 0.055;
    if (count >= 2) {
        // A margin of 5 % of the index range at each end: 101 samples give -5 to 105.
        lo = -0.05 * double(count - 1);
        hi = 1.05 * double(count - 1);
    }
    for (double t : qv::niceTicks(lo, hi))
        if (t >= lo && t <= hi) axis.ticks.push_back(t);
    // The format is worked out from the full set of ticks, before any are erased below.
    const qv::TickFormat format = qv::tickOffsetAndPower(axis.ticks, lo, hi);
    for (double t : axis.ticks) axis.labels.push_back(qv::formatTickLabel(t, format));
    if (axis.ticks.size() > 1) {
        // The last tick keeps its ordinary label and is never removed.
        for (int64_t i = int64_t(axis.ticks.size()) - 2; i >= 0; --i) {
            const int64_t t = qv::truncToInt64(axis.ticks[size_t(i)]);
            if (t < 0 || t > count) {
                // Walking from the back keeps the indices still to be visited valid after an
                // erase. Tick and label go together, so the two lists stay matched.
                axis.ticks.erase(axis.ticks.begin() + i);
                axis.labels.erase(axis.labels.begin() + i);
            } else {
                axis.labels[size_t(i)] = qv::formatThousands(t);
            }
        }
    }
    return axis;
}

void qvTalvPlotColumnBySample(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots,
                              const ColumnPlot& plot) {
    qv::Figure fig = qv::newFigure(plots, plot.fileName);
    qv::Axes& axes = fig.axes;
    axes.grid = settings.qvTalvDispGrid != 0;
    const DoubleArray& column = *plot.column;
    const qv::ColorRgb colour = qv::colorByName(plot.colourName);
    if (plot.xLabel.empty()) {
        qv::LineSeries line;
        line.y = column;
        line.color = colour;
        line.lineWidth = kLineWidth;
        line.markerSize = kLineMarkerSize;
        qv::addLineSeries(axes, std::move(line));
        axes.xLabel = "Sample Number (last=" + qv::formatThousands(state.lastSampleIndex) + ")";
    } else {
        qv::ScatterSeries dots;
        dots.x.resize(column.size());
        // The position in the column is the x value, which for a sorted column is the rank.
        for (size_t i = 0; i < column.size(); ++i) dots.x[i] = double(i);
        dots.y = column;
        dots.color = colour;
        dots.cMin = 0.0;
        dots.cMax = 1.0;
        dots.markerKind = 1;
        dots.markerSize = kSortedDotSize;
        dots.barWidth = kLineWidth;
        qv::addScatterSeries(axes, std::move(dots));
        axes.xLabel = plot.xLabel;
    }
    if (plot.horizontalLines) {
        // One red line across the whole sample range at each distinct value.
        const DoubleArray sorted = sortedCopy(column);
        qv::LineSeries lines;
        lines.color = qv::colorByName("red");
        lines.lineWidth = kLineWidth;
        lines.markerSize = kLineMarkerSize;
        for (size_t i = 0; i < sorted.size(); ++i) {
            const double v = sorted[i];
            // Equal values are neighbours after sorting, so 10, 10, 12 gives two lines. NaN is
            // skipped, as it has no height to draw at.
            if (std::isnan(v) || (i > 0 && v == sorted[i - 1])) continue;
            // Three points for a value: start, end and a NaN that breaks the line, so one series
            // can hold the separate lines. Values 10 and 12 give y = 10, 10, NaN, 12, 12, NaN.
            const double xs[3] = {0.0, double(state.lastSampleIndex), kNaN};
            const double ys[3] = {v, v, kNaN};
            lines.x.insert(lines.x.end(), xs, xs + 3);
            lines.y.insert(lines.y.end(), ys, ys + 3);
        }
        qv::addLineSeries(axes, std::move(lines));
    }
    // Built once and reused by later plots, so a change in the sample count after the first plot
    // would not reach the ticks.
    if (!state.sampleAxis.built) state.sampleAxis = buildSampleAxis(state.samples.count);
    axes.xTicks = state.sampleAxis.ticks;
    axes.xTickLabels = state.sampleAxis.labels;
    axes.xTicksSet = true;
    axes.xTickRotation = 45.0;
    axes.xTickLabelsRightAligned = true;
    axes.xMin = 0.0;
    // With a single sample the last index is 0, and the limit of 1 keeps the axis from having no
    // width.
    axes.xMax = double(state.lastSampleIndex > 1 ? state.lastSampleIndex : 1);
    axes.xLimitsSet = true;
    axes.yLabel = plot.yLabel;
    if (plot.fixedYRange) {
        axes.yMin = plot.yMin;
        axes.yMax = plot.yMax;
        axes.yLimitsSet = true;
    }
    qv::saveFigure(plots, std::move(fig));
}

}  // namespace qvtalv
