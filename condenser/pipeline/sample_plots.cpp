/*
 * Draws per-sample quantities as line plots, with tableColumn copying the values out of qvMerkOut.
 * perSamplePlotsStage treats the time column on its own, because it is shown relative to a day,
 * and takes the other columns from one table of plot settings. signalProgressionPlot saves the
 * figure built by newSignalProgressionFigure, which stacks traces at fixed heights above a scaled
 * galactic latitude. The averages and maxima of Ant, Ref, AntB and AntRB reach the table through
 * createAntXTV, so that has to run first.
 */
#include "condenser/pipeline/sample_plots.h"

#include <algorithm>
#include <cmath>

#include "condenser/core/plot_catalogue.h"
#include "condenser/input/sample_table.h"
#include "condenser/plots/plot_axes.h"
#include "condenser/plots/plot_gate.h"
#include "condenser/plots/plot_sample.h"
#include "plot/canvas.h"
#include "runtime/text.h"

namespace qvmerk {

namespace {

constexpr int64_t kPlot100 = 100;
constexpr int64_t kPlot191 = 191;
// Neighbouring traces stand 200 apart, so a reach of 93 keeps the latitude below the halfway
// height of 100.
constexpr double kTraceReach = 93.0;
// This is also the limit for drawing: a list of 20 entries may have been cut short, and the figure
// then shows no crossing lines at all.
constexpr size_t kMostCrossings = 20;
constexpr double kRefLineWidthPx = 2.0833333333333335;  // 0.5 pt at 300 dpi
constexpr double kSigProgYMin = -150.0;
constexpr double kSigProgYMax = 3350.0;

String signalName(const CondenserState& state, size_t entry) {
    return entry < state.signalNames.size() ? state.signalNames[entry] : String();
}

// The copy ends at the shorter of antLen and the table, so no row outside either is read, and a
// negative count becomes an empty list.
DoubleArray tableColumn(const CondenserState& state, int64_t column) {
    const int64_t rows = std::min(state.antLen, wholeMatrixRows(state.qvMerkOut));
    DoubleArray values(size_t(std::max<int64_t>(rows, 0)));
    for (int64_t r = 0; r < rows; ++r) values[size_t(r)] = state.qvMerkOut.row(r)[column];
    return values;
}

void plotTimeColumn(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    if (!plotGate(state, kPlot100)) return;
    DoubleArray values = tableColumn(state, kColTimeUtcMjd);
    double smallest = INFINITY, largest = -INFINITY;
    for (double v : values) {
        // std::min and std::max called as below would ignore a NaN, so it is tested by hand and
        // makes both limits NaN.
        if (std::isnan(v)) {
            smallest = largest = NAN;
            break;
        }
        smallest = std::min(smallest, v);
        largest = std::max(largest, v);
    }
    // Days since midnight UTC of the first sample's day.
    const double base = values.empty() ? 0.0 : std::trunc(values[0]);
    // Whole Modified Julian Dates begin at midnight: with a first value of 60000.75 the base is
    // 60000, and 60001.25 is drawn as 1.25. The limits were taken before this step, so the label
    // still shows full dates.
    for (double& v : values) v -= base;
    const String label = "Relative UTC Time in Modified Julian Day\n\nMinimum = " + mjdDateTimeText(smallest) +
                         "\n\nMaximum = " + mjdDateTimeText(largest);
    plotBySample(settings, state, plots, plotFileName(state, kPlot100), values, DoubleArray{}, "green", label);
}

}  // namespace

void perSamplePlotsStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    plotTimeColumn(settings, state, plots);
    struct ColumnPlot {
        int64_t number;
        int64_t column;
        const char* colour;
        const char* label;  // for 118 and 119 the tail after the AntX name
        double yMin, yMax;
    };
    // The columns of plots 110 to 117 are filled by createAntXTV, which leaves NaN where a list
    // had no value for the sample.
    const ColumnPlot table[] = {
        {101, kColRaH, "green", "Right Ascension (hours)", 0.0, 24.0},
        {102, kColDecDeg, "green", "Declination (degrees)", -90.0, 90.0},
        {103, kColGLatDeg, "green", "Galactic Latitude (degrees)", -90.0, 90.0},
        {104, kColGLonDeg, "green", "Galactic Longitude (degrees)", -180.0, 180.0},
        {105, kColVlsr, "green", "receding Velocity of Local Standard of Rest (VLSR) (km/s)", 0.0, 0.0},
        {107, kColAzimuthDeg, "green", "Azimuth (Degrees)", 0.0, 0.0},
        {108, kColElevationDeg, "green", "Elevation (Degrees)", 0.0, 0.0},
        {109, kColAntXTVTCmDop, "green", "AntXTVT Center of Mass of Doppler (MHz)", 0.0, 0.0},
        {110, kColAntAvg, "blue", "Ant Antenna Spectrum Average", 0.0, 0.0},
        {111, kColAntMax, "blue", "Ant Antenna Spectrum Maximum", 0.0, 0.0},
        {112, kColRefAvg, "violet", "Reference Spectrum Average", 0.0, 0.0},
        {113, kColRefMax, "violet", "Reference Spectrum Maximum", 0.0, 0.0},
        {114, kColAntBAvg, "red", "AntB Spectrum Average", 0.0, 0.0},
        {115, kColAntBMax, "red", "AntB Spectrum Maximum", 0.0, 0.0},
        {116, kColAntRBAvg, "orange", "AntRB Spectrum Average", 0.0, 0.0},
        {117, kColAntRBMax, "orange", "AntRB Spectrum Maximum", 0.0, 0.0},
        {118, kColAntXTVTAvg, "green", "TVT Spectrum Average", 0.0, 0.0},
        {119, kColAntXTVTMax, "green", "TVT Spectrum Maximum", 0.0, 0.0},
    };
    for (const ColumnPlot& p : table) {
        const String label = p.number >= 118 ? signalName(state, 1) + p.label : String(p.label);
        plotBySampleIfRequested(settings, state, plots, p.number, plotFileName(state, p.number),
                                tableColumn(state, p.column), p.colour, label, p.yMin, p.yMax);
    }
}

DoubleArray scaledLatitudeTrace(std::span<const double> latitudes) {
    double gMax = -INFINITY, gMin = INFINITY;
    for (double g : latitudes) {
        if (std::isnan(g)) {
            gMax = gMin = NAN;
            break;
        }
        gMax = std::max(gMax, g);
        gMin = std::min(gMin, g);
    }
    // Latitudes from -30 to 60 are scaled by 93 / 60 = 1.55 and run from -46.5 to 93; from -80 to
    // 20 the factor is 93 / 80. Testing for equal limits first also keeps a list of zeros from
    // dividing by zero. With NaN limits both comparisons fail and the factor becomes NaN.
    const double scale = gMax == gMin ? 0.0 : gMax > -gMin ? kTraceReach / gMax : kTraceReach / -gMin;
    DoubleArray trace(latitudes.begin(), latitudes.end());
    for (double& v : trace) v *= scale;
    return trace;
}

Int64Array planeCrossings(std::span<const double> trace) {
    Int64Array crossings;
    // A trace of 5, -1, 0, 2 gives 0 and 2, since zero counts as not positive. The bound is
    // written as w + 1 because size() - 1 would wrap around for an empty trace.
    for (size_t w = 0; w + 1 < trace.size() && crossings.size() < kMostCrossings; ++w)
        if ((trace[w] > 0.0) != (trace[w + 1] > 0.0)) crossings.push_back(int64_t(w));
    return crossings;
}

qv::Figure newSignalProgressionFigure(const Settings& settings, CondenserState& state, const qv::PlotContext& plots) {
    qv::Figure figure = qv::newFigure(plots, plotFileName(state, kPlot191));
    qv::Axes& axes = figure.axes;
    const DoubleArray trace = scaledLatitudeTrace(tableColumn(state, kColGLatDeg));
    const qv::ColorRgb black = qv::colorByName("black");
    qv::addAxisLine(axes, true, 0.0, black, kRefLineWidthPx);
    const Int64Array crossings = planeCrossings(trace);
    if (crossings.size() < kMostCrossings)
        for (int64_t w : crossings) qv::addAxisLine(axes, false, double(w), black, kRefLineWidthPx);
    qv::addLineSeries(axes, qv::newLineSeries(trace, "red"));

    const String n1 = signalName(state, 1);
    struct Trace {
        DoubleArray values;
        const char* colour;
        String label;
    };
    // The order of the entries fixes their height in the figure, the first one standing lowest.
    const Trace traces[] = {
        {state.antRawAvg, "blue", "AntRaw"},
        {tableColumn(state, kColAntAvg), "blue", "Ant"},
        {tableColumn(state, kColAntMax), "blue", "AntMax"},
        {state.antBaseline, "red", "AntBas"},
        {tableColumn(state, kColAntBAvg), "red", "AntB"},
        {tableColumn(state, kColAntBMax), "red", "AntBMax"},
        {state.refRawAvg, "violet", "RefRaw"},
        {tableColumn(state, kColRefAvg), "violet", "Ref"},
        {tableColumn(state, kColRefMax), "violet", "RefMax"},
        {state.antRAAvg, "orange", "AntRA"},
        {state.antRABaseline, "orange", "AntRABas"},
        {tableColumn(state, kColAntRBAvg), "orange", "AntRB"},
        {tableColumn(state, kColAntRBMax), "orange", "AntRBMax"},
        {state.antXTVAvgBySample, "green", n1 + "TV"},
        {tableColumn(state, kColAntXTVTAvg), "green", n1 + "TVT"},
        {tableColumn(state, kColAntXTVTMax), "green", n1 + "TVTMax"},
    };
    // The lines run from 200 up to 3200 for the last entry, and the y limits leave 150 below 0 and
    // above 3200. One more trace would need kSigProgYMax raised by 200.
    double offset = 200.0;
    for (const Trace& t : traces) {
        addSigProgTrace(axes, t.values, offset, t.colour);
        axes.yTicks.push_back(offset);
        axes.yTickLabels.push_back(t.label);
        offset += 200.0;
    }
    // The latitude trace already swings around 0, so it was drawn without an offset and only its
    // tick is added here.
    axes.yTicks.push_back(0.0);
    axes.yTickLabels.push_back("GLat");
    axes.yTicksSet = true;
    antSampleAxisTicks(settings, state, axes);
    axes.yLabel = "Signal Computation Progression\nfrom AntRaw to " + n1 + "TVTMax";
    axes.yMin = kSigProgYMin;
    axes.yMax = kSigProgYMax;
    axes.yLimitsSet = true;
    return figure;
}

void signalProgressionPlot(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    // With the gate first, the columns are copied and the figure is built only when the plot is
    // wanted.
    if (!plotGate(state, kPlot191)) return;
    printPlottingLine(state, plotFileName(state, kPlot191));
    qv::saveFigure(plots, newSignalProgressionFigure(settings, state, plots));
}

}  // namespace qvmerk
