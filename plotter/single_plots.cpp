/*
 * Draws two plots from the sample table: ten signal columns stacked above a latitude trace, and
 * one signal averaged over the phase of a day of set length. Both ask the gate first and return
 * without further work when it refuses; otherwise they turn table columns into arrays, hand these
 * to a figure and save it. The second must have the rows in time order before it can bin them. The
 * time order and the sample axis live in the run's derived state, not in this code.
 */
#include "plotter/single_plots.h"

#include <cmath>

#include "explorer_common/explorer_containers.h"
#include "plotter/plot_common.h"
#include "plotter/plot_gate.h"
#include "runtime/text.h"

namespace qvvesk {

namespace {

// Neighbouring offsets lie 200 apart and a trace moves at most 93 to either side, so at least 200
// - 2 x 93 = 14 units stay free between two traces.
constexpr double kTraceReach = 93.0;     // largest excursion of a trace from its offset
constexpr double kTraceSpacing = 200.0;  // offset between stacked traces
constexpr double kReferenceLinePx = 2.0833;  // 0.5 pt at 300 dpi

struct Trace {
    int64_t column;
    const char* colour;
    const char* name;
};
// Traces 1 .. 10 of plot 191, offsets 200 .. 2000.
const Trace kSignalTraces[10] = {
    {kColAntAvg, "blue", "Ant"},          {kColAntMax, "blue", "AntMax"},   {kColRefAvg, "violet", "Ref"},
    {kColRefMax, "violet", "RefMax"},     {kColAntBAvg, "red", "AntB"},     {kColAntBMax, "red", "AntBMax"},
    {kColAntRBAvg, "orange", "AntRB"},    {kColAntRBMax, "orange", "AntRBMax"},
    {kColAntXTVTAvg, "green", "AntXTVT"}, {kColAntXTVTMax, "green", "AntXTVTMax"},
};

bool gate(PlotterRun& run, int64_t number, const String& fileName) {
    return plotGate(run.state.plotCountdown, run.settings.qvVeskPlotRangeL, run.state.fileNameLast, number,
                    fileName);
}

void printDayRun(int64_t first, int64_t last) {
    qv::printOut("\r         plotting %s          ,       %s\n", qv::formatThousands(first).c_str(),
                 qv::formatThousands(last).c_str());
}

}  // namespace

// For -1, 2, 3, -4 the result is 0 and 2, the sample before each change of side; an exact 0 counts
// as not above. Testing i + 1 against the size keeps an empty list out of the loop, where size - 1
// would wrap around.
Int64Array planeCrossings(const DoubleArray& y) {
    Int64Array found;
    for (size_t i = 0; i + 1 < y.size() && int64_t(found.size()) < kMaxPlaneCrossings; ++i)
        if ((y[i] > 0.0) != (y[i + 1] > 0.0)) found.push_back(int64_t(i));
    return found;
}

DoubleArray latitudeTrace(DoubleArray glat) {
    const ValueRange g = finiteRange(glat.data(), int64_t(glat.size()));
    // The negated test also catches a range that is NaN. Otherwise the side farther from 0 sets
    // the scale: for -46.5 .. 31 it is 93 / 46.5 = 2, giving -93 .. 62. Nothing is shifted, so
    // latitude 0 stays on the reference line at 0.
    const double k0 = !(g.max > g.min) ? 0.0 : g.max > -g.min ? kTraceReach / g.max : kTraceReach / -g.min;
    for (double& v : glat) v *= k0;
    return glat;
}

// Phase 0 is the time of the first row in timeOrder, so that list must already be sorted. With a
// 24 hour day and res 2880, a sample 6 hours later falls in bin 6 x 120 + 0.5, truncated to 720.
// Adding 0.5 rounds to the nearest bin, so a phase of 23.999 hours lands in bin 2880 itself; that
// is why there are res + 1 bins. An empty order returns zero sums and counts.
PhaseBins phaseBinsOf(const SampleTable& table, const Int64Array& timeOrder, double dayHours, int64_t res) {
    PhaseBins bins;
    bins.sums.assign(size_t(res + 1), 0.0);
    bins.counts.assign(size_t(res + 1), 0);
    const int64_t n = int64_t(timeOrder.size());
    if (n == 0) return bins;
    const double t0 = table.at(timeOrder[0], kColTimeUtcMjd);
    const double day = dayHours / 24.0;
    const double perHour = double(res) / dayHours;
    auto addSample = [&](int64_t row) {
        const double t = table.at(row, kColTimeUtcMjd);
        double m = std::fmod(t - t0, day);
        // fmod keeps the sign of its first argument, so a time before t0 is moved up into 0 ..
        // day.
        if (m < 0.0) m += day;
        const int64_t bin = qv::truncToInt64(m * 24.0 * perHour + 0.5);
        if (bin < 0 || bin > res) return;  // also a time that is not finite
        bins.sums[size_t(bin)] += table.at(row, kColAntXTVTAvg);
        ++bins.counts[size_t(bin)];
    };
    // The day runs only shape the progress lines; every sample is binned once.
    int64_t start = 0;
    double dayStart = t0;
    for (int64_t k = 1; k < n; ++k) {
        // Written as a negation so that a NaN time stays in the current run instead of opening a
        // new one.
        if (!(table.at(timeOrder[size_t(k)], kColTimeUtcMjd) > dayStart + day)) continue;
        printDayRun(start, k - 1);
        start = k;
        dayStart += day;
    }
    // The loop prints a run only when the next one begins, so the last run is still due here; a
    // single sample prints no line.
    if (n >= 2) printDayRun(start, n - 1);
    for (int64_t k = 0; k < n; ++k) addSample(timeOrder[size_t(k)]);
    return bins;
}

// Everything is drawn against one y scale: latitude around 0 and signal j around 200 x j. The
// signals are centred on their mean, whereas the latitude keeps its own zero so that the crossings
// match the line drawn there.
void plotSignalProgression(PlotterRun& run) {
    const String fileName = "qvVesk191sigProg.png";
    if (!gate(run, 191, fileName)) return;
    const SampleTable& table = run.state.table;
    const int64_t n = table.antLen;
    qv::Figure figure = newFileFigure(run.plots, fileName);
    qv::Axes& axes = figure.axes;
    const qv::ColorRgb black = qv::colorByName("black");

    const DoubleArray y = latitudeTrace(columnOf(table, run.state.derived, kColGLatDeg));
    qv::addAxisLine(axes, true, 0.0, black, kReferenceLinePx);
    const Int64Array crossings = planeCrossings(y);
    // A full list can not tell 20 crossings from more, since the search stops there; 19 crossings
    // draw 19 lines, a full list draws none.
    if (int64_t(crossings.size()) < kMaxPlaneCrossings)
        for (int64_t i : crossings) qv::addAxisLine(axes, false, double(i), black, kReferenceLinePx);
    qv::addLineSeries(axes, qv::newLineSeriesXY(DoubleArray(), y, "red", kLineWidthPt));

    DoubleArray ticks;
    StringList labels;
    for (int j = 1; j <= 10; ++j) {
        const Trace& trace = kSignalTraces[j - 1];
        DoubleArray v = columnOf(table, run.state.derived, trace.column);
        // Divides by the row count, so the table must not be empty. One NaN in the column makes
        // the mean NaN and with it the whole trace, unlike the latitude, where only the NaN
        // samples drop out.
        const double mean = qv::pairwiseSumContiguous(v.data(), n) / double(n);
        const ValueRange r = nanPropagatingRange(v.data(), n);
        // The larger distance from the mean is stretched to 93. Values 2, 3, 10 have mean 5 and
        // distances 3 and 5, so k is 18.6 and the trace at offset 200 runs from 144.2 to 293. A
        // flat column gets 0, which avoids dividing by zero and draws a straight line at its
        // offset.
        const double k = r.max == r.min                   ? 0.0
                         : r.max - mean > mean - r.min ? kTraceReach / (r.max - mean)
                                                          : kTraceReach / (mean - r.min);
        const double offset = kTraceSpacing * j;
        for (double& x : v) x = (x - mean) * k + offset;
        qv::addLineSeries(axes, qv::newLineSeriesXY(DoubleArray(), v, trace.colour, kLineWidthPt));
        ticks.push_back(offset);
        labels.push_back(trace.name);
    }
    ticks.push_back(0.0);
    labels.push_back("GLatDeg");

    SampleAxis& axis = run.state.derived.sampleAxis;
    buildSampleAxis(table, axis, " ");
    applySampleAxis(table, axis, axes);
    axes.yLabel = "Signal Computation Progression\nfrom Ant to AntXTVT";
    qv::setTicks(axes, false, ticks, labels);
    // The traces can reach from -93 to 2093, so these fixed limits leave 57 units free at both
    // ends.
    axes.yMin = -150.0;
    axes.yMax = 2150.0;
    axes.yLimitsSet = true;
    qv::saveFigure(run.plots, std::move(figure));
}

void plotDefinedDayAverage(PlotterRun& run) {
    const String fileName = "qvVesk481avgAntXTVT.png";
    if (!gate(run, 481, fileName)) return;
    PlotterState& state = run.state;
    // Must come before the binning, which takes its start time and its rows from this order.
    buildTimeOrder(state.table, state.derived);
    const double dayHours = run.settings.qvVesk481defDayH;
    const int64_t res = run.settings.qvVesk481res;
    const PhaseBins bins = phaseBinsOf(state.table, state.derived.timeOrder, dayHours, res);
    const double perHour = double(res) / dayHours;
    DoubleArray x(size_t(res + 1)), y(size_t(res + 1));
    for (int64_t k = 0; k <= res; ++k) {
        x[size_t(k)] = double(k) / perHour;
        // A bin without samples becomes NaN, not 0, so that it is not mistaken for a measured
        // average.
        y[size_t(k)] = bins.counts[size_t(k)] == 0 ? NAN : bins.sums[size_t(k)] / double(bins.counts[size_t(k)]);
    }
    qv::Figure figure = newFileFigure(run.plots, fileName);
    qv::Axes& axes = figure.axes;
    qv::addLineSeries(axes, qv::newLineSeriesXY(x, y, "green", kLineWidthPt));
    axes.xLabel = "Hours of " + qv::formatFloatRepr(dayHours) + " Hour Day  (" +
                  qv::formatThousands(state.table.antLen) + " Samples)";
    axes.yLabel = "Average of AntXTVT Spectrum Averages";
    qv::saveFigure(run.plots, std::move(figure));
}

}  // namespace qvvesk
