/*
 * Draws the plots that run against sample number: four views of the time column, then a
 * table-driven pass over the other plotted columns. A plot asks the gate first, and its y values
 * are prepared after the gate lets it through. Columns come from the derived data in the run
 * state, so the first request may build them and later plots share the result. Statistics are
 * printed before the figure is drawn.
 */
#include "plotter/plots_by_sample.h"

#include <cmath>

#include "explorer_common/explorer_containers.h"
#include "plotter/plot_common.h"
#include "plotter/plot_gate.h"
#include "runtime/sorting.h"
#include "runtime/text.h"

namespace qvvesk {

namespace {

constexpr double kSecondsPerDay = 86400.0;
// Plot 003 fixes its y axis to 0 .. this when the gaps span more seconds.
constexpr double kGapAxisSeconds = 400.0;

// One row of the column plot table.
struct ColumnPlotSpec {
    int32_t plotNumber;
    const char* fileName;
    int32_t column;
    double yMin;
    double yMax;
    // When false the two limits above are not used as an axis; the table then holds 0, 0 in their
    // place.
    bool fixedY;
    const char* colour;
    const char* yLabel;
    const char* shortName;
};

// Column 6 (Count) has no plot.
const ColumnPlotSpec kColumnPlots[] = {
    {10, "qvVesk010raH.png", 1, 0, 24, true, "green", "Right Ascension (hours)", "raH"},
    {20, "qvVesk020decDeg.png", 2, -90, 90, true, "green", "Declination (degrees)", "decDeg"},
    {30, "qvVesk030gLatDeg.png", 3, -90, 90, true, "green", "Galactic Latitude (degrees)", "gLatDeg"},
    {40, "qvVesk040gLonDeg.png", 4, -180, 180, true, "green", "Galactic Longitude (degrees)", "gLonDeg"},
    {50, "qvVesk050vLSR.png", 5, 0, 0, false, "green", "Velocity from Local Standard of Rest (km/s)", "vlsr"},
    {70, "qvVesk070azimuthDeg.png", 7, 0, 0, false, "green", "Azimuth (Degrees)", "azimuthDeg"},
    {80, "qvVesk080elevationDeg.png", 8, 0, 0, false, "green", "Elevation (Degrees)", "elevationDeg"},
    {90, "qvVesk090antXTVTCmDop.png", 9, 0, 0, false, "green", "AntXTVT Center of Mass of Doppler (MHz)",
     "antXTVTCmDop"},
    {100, "qvVesk100ant.png", 10, 0, 0, false, "blue", "Ant Antenna Spectrum Average", "antAvg"},
    {110, "qvVesk110antMax.png", 11, 0, 0, false, "blue", "Ant Antenna Spectrum Maximum", "antMax"},
    {120, "qvVesk120ref.png", 12, 0, 0, false, "violet", "Ref Reference Spectrum Average", "refAvg"},
    {130, "qvVesk130refMax.png", 13, 0, 0, false, "violet", "Ref Reference Spectrum Maximum", "refMax"},
    {140, "qvVesk140antB.png", 14, 0, 0, false, "red", "AntB Spectrum Average", "antBAvg"},
    {150, "qvVesk150antBMax.png", 15, 0, 0, false, "red", "AntB Spectrum Maximum", "antBMax"},
    {160, "qvVesk160antRB.png", 16, 0, 0, false, "orange", "AntRB Spectrum Average", "antRBAvg"},
    {170, "qvVesk170antRBMax.png", 17, 0, 0, false, "orange", "AntRB Spectrum Maximum", "antRBMax"},
    {180, "qvVesk180antXTVT.png", 18, 0, 0, false, "green", "AntXTVT Spectrum Average", "AntXTVTAvg"},
    {190, "qvVesk190antXTVTMax.png", 19, 0, 0, false, "green", "AntXTVT Spectrum Maximum", "AntXTVTMax"},
};

// Must be called for skipped plots too, because the call itself lowers the countdown shown with
// later plots.
bool gate(PlotterRun& run, int64_t number, const String& fileName) {
    return plotGate(run.state.plotCountdown, run.settings.qvVeskPlotRangeL, run.state.fileNameLast, number,
                    fileName);
}

// UTC hour of day of a TimeUtcMjd value, 0 <= h < 24 (NaN stays NaN).
double utcHourOf(double t) {
    // fmod keeps the sign of its first argument, so a time of -0.25 gives -0.25; adding 1 turns it
    // into 0.75, which is 18 hours.
    double f = std::fmod(t, 1.0);
    if (f < 0.0) f += 1.0;
    return f * 24.0;
}

// The whole day number of a time as a double; NaN when the time has none.
double wholeDayOf(double t) {
    // INT64_MIN is taken as the mark of a time without a whole number; converting it to a double
    // would put a huge false day into the axis arithmetic.
    const int64_t day = qv::truncToInt64(t);
    return day == INT64_MIN ? NAN : double(day);
}

// "\n\nMinimum = <date time>\n\nMaximum = <date time>" of the time range.
String timeRangeText(const ValueRange& range) {
    return "\n\nMinimum = " + mjdDateTimeText(range.min) + "\n\nMaximum = " + mjdDateTimeText(range.max);
}

// Whole seconds of a gap statistic, rounded half up; "nan" when it has none
// (a missing time), rather than a meaningless integer.
String roundedSecondsText(double seconds) {
    // Adding a half before truncating does the rounding for the non-negative gaps used here: 2.4
    // becomes 2 and 2.5 becomes 3.
    const int64_t whole = qv::truncToInt64(seconds + 0.5);
    return whole == INT64_MIN ? String("nan") : qv::formatString("%lld", (long long)whole);
}

}  // namespace

// Takes its argument by value, so sorting leaves the caller's array in sample order; the gap plot
// still needs that order after asking for the median.
double medianOf(DoubleArray values) {
    // Without this test an empty array would reach the even branch, where n / 2 - 1 wraps around.
    if (values.empty()) return NAN;
    qv::sortDoubles(values);
    const size_t n = values.size();
    // For 1, 2, 4, 9 the middle pair is at indexes 1 and 2, giving (2 + 4) / 2 = 3.
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

void plotTimeColumn(PlotterRun& run) {
    const SampleTable& table = run.state.table;
    const int64_t n = table.antLen;
    const DoubleArray& t = columnOf(table, run.state.derived, kColTimeUtcMjd);
    // One time that is not a number makes both ends NaN, and with them both day numbers, so the
    // relative times of plots 000 and 001 become NaN throughout.
    const ValueRange range = nanPropagatingRange(t.data(), n);
    const double dayMin = wholeDayOf(range.min);
    const double dayMax = wholeDayOf(range.max);

    String name = "qvVesk000timeUtcMjdSorted.png";
    if (gate(run, 0, name)) {
        printValueStatistics("timeUtcMjd", t);
        // The order has to exist before the loop below indexes through it; a later caller finds it
        // already built.
        buildTimeOrder(table, run.state.derived);
        DoubleArray y(static_cast<size_t>(n));
        // Subtracting the first whole day keeps the day fraction: with an earliest time of
        // 60000.75, a time of 60001.25 is drawn at 1.25.
        for (int64_t k = 0; k < n; ++k) y[size_t(k)] = t[size_t(run.state.derived.timeOrder[size_t(k)])] - dayMin;
        qvVeskPlotColumnBySample(run, name, y, qv::formatThousands(n) + " Samples, sorted Chronologically", 0.0,
                                 0.0, false, "red",
                                 "UTC Time in Relative Modified Julian Days - Chronological" + timeRangeText(range));
    }

    name = "qvVesk001timeUtcMjdUnsorted.png";
    if (gate(run, 1, name)) {
        printValueStatistics("timeUtcMjd", t);
        DoubleArray y(static_cast<size_t>(n));
        for (int64_t k = 0; k < n; ++k) y[size_t(k)] = t[size_t(k)] - dayMin;
        // A time range without whole days leaves the y axis automatic.
        const double top = dayMax - dayMin + 1.0;
        // The added day leaves room for the whole last day: days 60000 to 60002 give an axis of 0
        // to 3.
        qvVeskPlotColumnBySample(run, name, y, String(), 0.0, top, std::isfinite(top), "green",
                                 "UTC Time in Relative Modified Julian Days" + timeRangeText(range));
    }

    name = "qvVesk002timeUtcMjd24hours.png";
    if (gate(run, 2, name)) {
        DoubleArray y(static_cast<size_t>(n));
        for (int64_t k = 0; k < n; ++k) y[size_t(k)] = utcHourOf(t[size_t(k)]);
        printValueStatistics("qvVesk002timeUtcMjd24hours", y);
        qvVeskPlotColumnBySample(run, name, y, String(), 0.0, 24.0, true, "green",
                                 "UTC Hours Since Start of UTC Day" + timeRangeText(range));
    }

    name = "qvVesk003timeUtcMjdBetween.png";
    if (gate(run, 3, name)) {
        // The test keeps the size from going negative when there are no samples.
        DoubleArray gaps(size_t(n > 1 ? n - 1 : 0));
        // Neighbours are taken in table order, where time may step backwards between files, hence
        // the absolute value. The gap before sample k is stored at k - 1, so the plot has one
        // point fewer than there are samples.
        for (int64_t k = 1; k < n; ++k) gaps[size_t(k - 1)] = std::fabs(t[size_t(k)] - t[size_t(k - 1)]) * kSecondsPerDay;
        printValueStatistics("timeUtcMjdBetween", gaps);
        const ValueRange gapRange = nanPropagatingRange(gaps.data(), int64_t(gaps.size()));
        const double span = gapRange.max - gapRange.min;
        const double mean = qv::pairwiseSumContiguous(gaps.data(), int64_t(gaps.size())) / double(gaps.size());
        const double median = medianOf(gaps);
        const String yLabel = "Seconds Between " + qv::formatThousands(n) + " Samples" + "\n\nMedian=" +
                              roundedSecondsText(median) + "  Mean=" + roundedSecondsText(mean) +
                              "  Span=" + roundedSecondsText(span);
        // A span of 900 seconds fixes the axis at 0 to 400, while one of 300 leaves it automatic.
        // A NaN span, or the -inf span of an empty gap list, fails the comparison and also leaves
        // it automatic.
        qvVeskPlotColumnBySample(run, name, gaps, String(), 0.0, kGapAxisSeconds, span > kGapAxisSeconds, "green",
                                 yLabel);
    }
}

void plotColumnsBySample(PlotterRun& run) {
    for (const ColumnPlotSpec& plot : kColumnPlots) {
        // Asking before fetching the column means that a run with none of these plots in range
        // does not build columns here.
        if (!gate(run, plot.plotNumber, plot.fileName)) continue;
        const DoubleArray& y = columnOf(run.state.table, run.state.derived, plot.column);
        printValueStatistics(plot.shortName, y);
        qvVeskPlotColumnBySample(run, plot.fileName, y, String(), plot.yMin, plot.yMax, plot.fixedY,
                                 plot.colour, plot.yLabel);
    }
}

}  // namespace qvvesk
