/*
 * Draws the velocity plots of the last galactic crossing from its table of mean spectra by
 * galactic longitude, and writes a count list and a marker file beside them. plotVelGLon is the
 * way in: it returns early when nothing was counted, summarizes the table once, and hands that
 * summary to the builders that need common ranges. The velocity edges are derived from the summary
 * and shared by plots 541 and 550. Row j of the table stands for longitude j - 180, while the flat
 * longitude axis has positive longitudes on the left, so code drawing on that axis mirrors the
 * rows. Builders return figures unsaved; printing and saving happen in the callers.
 */
#include "condenser/plots/plot_velglon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "condenser/core/plot_catalogue.h"
#include "condenser/core/fatal.h"
#include "condenser/plots/plot_gate.h"
#include "plot/fonts.h"
#include "plot/png_writers.h"
#include "plot/polar_figure.h"
#include "plot/render.h"
#include "runtime/files.h"
#include "runtime/text.h"
#include "runtime/units.h"

namespace qvmerk {

namespace {

constexpr double kRefLineWidth = 2.0833333333333335;  // 0.5 pt, black
// In points, unlike kRefLineWidth above, which is already in pixels.
constexpr double kSeriesWidthPt = 1.5;
constexpr int32_t kDotOnlyMarker = 2;  // a disc of half the marker size, no line
constexpr double kDotMarkerSize = 25.0;
constexpr double kHeatBarPad = 0.06;
// Colour steps of the heat images; each figure gives the same number to its image and its colour
// bar so that the two agree.
constexpr int32_t kVelGLonLevels = 100;
constexpr int32_t kGalDecLevels = 20;
// Longitudes with this many spectra or fewer go on the observing to-do list.
constexpr int64_t kCountTrigger = 15;
// Longest bar of the count text: a count of 200 still prints 80 marks, with the true number beside
// them.
constexpr int64_t kCountBarMax = 80;
// Plot 541's fixed velocity range, km/s.
constexpr double kEdgeVelocityLimit = 270.0;
// The tangent-point relation of plot 550: the Sun's distance from the
// galactic centre (light years) and its orbital speed (km/s).
constexpr double kSunRadiusLy = 26000.0;
constexpr double kSunSpeedKmS = 218.0;
constexpr int64_t kRotationLongitudes = 91;  // longitudes 0 .. 90
// The written-out point of the count text; a file of this size never reaches it.
constexpr size_t kCountTextFlushBytes = 1048577;

// The velocity polar figures' lines (0.8 pt) and their text gaps beyond the
// rim, in pixels.
constexpr double kPolarLineWidth = 3.333333333333334;
constexpr double kPolarSpokeLabelGap = 36.66666666666667;
constexpr double kPolarBottomLabelGap = 50.00000000000001 + 40.0;
constexpr double kPolarSideLabelGap = 30.0;

constexpr const char kCountFileName[] = "qvMerk519velGLonCount.txt";

const qv::ColorRgb kBlack{0.0f, 0.0f, 0.0f};

const GalCrossingVelocities& crossingOf(const CondenserState& state) { return state.lastGalCrossing; }

// Rows beyond the stored counts read as 0, so a short or empty list looks like longitudes without
// data.
int64_t countAt(const GalCrossingVelocities& crossing, int64_t j) {
    return size_t(j) < crossing.velGLonP180Count.size() ? crossing.velGLonP180Count[size_t(j)] : 0;
}

// Value of bin k of longitude row j; 0 outside the stored rows.
double meanAt(const GalCrossingVelocities& crossing, int64_t j, int64_t k) {
    // Rows lie one after another: with rowLength 256, row 2 and bin 5 are at index 517. Only the
    // end of the whole table is checked, so k has to be below rowLength or it reads from the next
    // row.
    const size_t index = size_t(j * crossing.velGLonP180.rowLength + k);
    return index < crossing.velGLonP180.values.size() ? crossing.velGLonP180.values[index] : 0.0;
}

void addBlackLine(qv::Axes& axes, bool horizontal, double value) {
    qv::addAxisLine(axes, horizontal, value, kBlack, kRefLineWidth);
}

// x of longitude index i on the longitude axis: the negated longitude.
DoubleArray negatedLongitudes() {
    // Row 0, longitude -180, gets x = 180 and row 360 gets x = -180, which matches the reversed
    // labels of setGLonAxis.
    DoubleArray x(static_cast<size_t>(kGLonRows));
    for (int64_t i = 0; i < kGLonRows; ++i) x[size_t(i)] = double(180 - i);
    return x;
}

// Points without a joining line, so a longitude whose edge is NaN does not get bridged by its
// neighbours.
qv::LineSeries dotSeries(const DoubleArray& x, const DoubleArray& y, const char* colorName) {
    qv::LineSeries series = qv::newLineSeriesXY(x, y, colorName, kSeriesWidthPt);
    series.markerKind = kDotOnlyMarker;
    series.markerSize = kDotMarkerSize;
    series.showLine = false;
    return series;
}

String countSumText(const GalCrossingVelocities& crossing) {
    return qv::formatThousands(crossing.velGLonP180CountSum);
}

void printAndSave(const CondenserState& state, qv::PlotContext& plots, qv::Figure figure) {
    // The name is read here, before the figure is moved away in the next line.
    printPlottingLine(state, figure.fileName);
    qv::saveFigure(plots, std::move(figure));
}

// The marker file: one line feed, written like every output (never over an
// input, never through a link); skipped silently when it can not be written
// (it only flags the strongest value by its name).
void writeVelPowerMaxFile(const CondenserState& state, double powerMax) {
    const String name = velPowerMaxFileName(state.qvbFileName, powerMax);
    // Meeting an input file is fatal, whereas a failure to open the marker file below is passed
    // over.
    if (qv::outputIsAnInput(name, state.dataFilesRead))
        fatalError("Can not write " + qv::echoWord(name) + " over an input file");
    qv::OutputFile out;
    if (!qv::openOutputFile(out, name)) return;
    qv::writeOutput(out, "\n");
    qv::finishOutputFile(out);
}

// Unlike the marker file, this list has to be written: failing to open it or to finish it is
// fatal.
void writeVelGLonCountFile(const GalCrossingVelocities& crossing) {
    qv::OutputFile out;
    if (!qv::openOutputFile(out, kCountFileName)) fatalError(String("Can not open ") + kCountFileName);
    const String text = velGLonCountText(crossing);
    for (size_t at = 0; at < text.size(); at += kCountTextFlushBytes)
        qv::writeOutput(out, text.data() + at, std::min(kCountTextFlushBytes, text.size() - at));
    if (!qv::finishOutputFile(out)) fatalError(String("Can not write ") + kCountFileName);
}

}  // namespace

// Collects what several figures share: the bin count, the number of longitudes with data, the
// power range and the velocity at the end of the axis. The power range covers all stored values,
// also those of rows whose count is 0.
VelGLonSummary summarizeVelGLon(const GalCrossingVelocities& crossing, double freqCenter, double dopplerSpanD2) {
    VelGLonSummary summary;
    summary.bins = crossing.velGLonP180.rowLength;
    for (int64_t count : crossing.velGLonP180Count)
        if (count != 0) ++summary.nonZero;
    // Starting from the infinities lets the first ordinary value set both ends. A NaN fails both
    // comparisons and is left out; a table without values leaves the infinities in place.
    summary.powerMax = -std::numeric_limits<double>::infinity();
    summary.powerMin = std::numeric_limits<double>::infinity();
    for (double v : crossing.velGLonP180.values) {
        if (v > summary.powerMax) summary.powerMax = v;
        if (v < summary.powerMin) summary.powerMin = v;
    }
    // Doppler relation: speed of light in m/s times the frequency offset over the centre
    // frequency, divided by 1000 for km/s. Both frequencies are in MHz, so their units cancel: a
    // centre of 1420 and a half span of 1.2 give about 253.3 km/s.
    summary.velocitySpan = qv::kLightMS / freqCenter * dopplerSpanD2 / 1000.0;
    return summary;
}

// Finds, for each longitude with data, the outermost bins whose mean power reaches the threshold
// and turns them into velocities. Bins below the threshold between those two make no difference.
VelocityEdges velGLonEdges(const Settings& settings, const GalCrossingVelocities& crossing,
                           const VelGLonSummary& summary, double freqCenter, double freqStep) {
    VelocityEdges edges;
    const double level = settings.qvMerkVelGLonEdgeLevel;
    const double fraction = settings.qvMerkVelGLonEdgeFrac;
    // A NaN level counts as given, like any level other than 0.
    const bool levelGiven = level != 0.0;
    // A level of 0 means that the fraction decides: powers from 1.0 to 1.5 with a fraction of 0.2
    // give a threshold of 1.1.
    edges.threshold = levelGiven ? level : summary.powerMin + (summary.powerMax - summary.powerMin) * fraction;
    // Velocity width of one bin in km/s, from the same relation as velocitySpan: a step of 0.01
    // MHz at 1420 MHz is about 2.11 km/s.
    const double velPerBin = qv::kLightMS / freqCenter * freqStep / 1000.0;
    const double half = double(int64_t(double(summary.bins) * 0.5));  // the bin of velocity 0
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN marks a longitude without an edge, since 0 would read as a real velocity. Both lists are
    // filled to full length, which lets newGalRotFigure index them without a check.
    edges.upper.assign(size_t(kGLonRows), nan);
    edges.lower.assign(size_t(kGLonRows), nan);
    for (int64_t j = 0; j < kGLonRows; ++j) {
        if (countAt(crossing, j) == 0) continue;
        int64_t first = -1, last = -1;
        for (int64_t k = 0; k < summary.bins; ++k) {
            // Written as a negated comparison so that a NaN mean, or a NaN threshold, does not
            // qualify.
            if (!(meanAt(crossing, j, k) >= edges.threshold)) continue;
            if (first < 0) first = k;
            last = k;
        }
        // A row whose only qualifying bin is bin 0 has no edges.
        if (first < 0 || last <= 0) continue;
        // With 256 bins, velocity 0 at bin 128 and 2 km/s per bin, first = 100 and last = 150 give
        // a lower edge of -56 and an upper edge of 44.
        edges.upper[size_t(j)] = (double(last) - half) * velPerBin;
        edges.lower[size_t(j)] = (double(first) - half) * velPerBin;
    }
    // A NaN level or fraction reads "nan" in the y labels of plots 541 and 550.
    edges.caption = levelGiven ? qv::formatString("\nqvMerkVelGLonEdgeLevel = %0.4f", qv::cleanNan(level))
                               : qv::formatString("\nqvMerkVelGLonEdge: Frac=%0.4f Level=%0.4f",
                                                  qv::cleanNan(fraction), qv::cleanNan(edges.threshold));
    return edges;
}

// The longitude axis shared by the flat plots. Positions rise from left to right while their
// labels fall, so whatever is drawn on it must use the negated longitude as x; otherwise it would
// appear mirrored against the labels.
void setGLonAxis(qv::Axes& axes) {
    axes.xMin = -180.0;
    axes.xMax = 180.0;
    axes.xLimitsSet = true;
    axes.xTicksSet = true;
    // Positions and labels are paired by index, so both lists need the same length and order.
    const double positions[] = {-180.0, -90.0, 0.0, 90.0, 180.0};
    const char* const labels[] = {"180", "90", "0", "-90", "-180"};
    for (double p : positions) axes.xTicks.push_back(p);
    for (const char* label : labels) {
        String text = label;
        qv::pushStringMove(axes.xTickLabels, text);
    }
    axes.xLabel = "Galactic Longitude (degrees)";
}

// The sign is given as a letter and the number follows with its own minus: "run.qvb" gives
// "run_p1.250000.velPowerMax" for 1.25 and "run_n-0.500000.velPowerMax" for -0.5.
String velPowerMaxFileName(const String& qvbFileName, double powerMax) {
    // Cuts the last four characters whatever they are; a name shorter than four leaves an empty
    // stem.
    const String stem = qvbFileName.substr(0, qvbFileName.size() >= 4 ? qvbFileName.size() - 4 : 0);
    return stem + (powerMax < 0.0 ? "_n" : "_p") + qv::formatString("%06f", powerMax) + ".velPowerMax";
}

// Builds the text in two passes over the longitudes: first a table with a bar of marks for each
// count, then a command list holding the longitudes that still have few spectra.
String velGLonCountText(const GalCrossingVelocities& crossing) {
    String text = "\ngLonDeg   velGLonCount   gLonDegForHaystackSrt.cmd        (RtoL)\n\n";
    for (int64_t i = 0; i < kGLonRows; ++i) {
        const int64_t count = countAt(crossing, i);
        // The third column gives the longitude without a sign: row 10 is -170 and prints 190.
        // Longitude 0 has its own branch because it is written as 0000.
        if (i < 180)
            text += qv::formatString("%4lld  %5lld  %4lld  ", (long long)(i - 180), (long long)count,
                                     (long long)(i + 180));
        else if (i == 180)
            text += qv::formatString("0000  %5lld  0000  ", (long long)count);
        else
            text += qv::formatString("%4lld  %5lld  %4lld  ", (long long)(i - 180), (long long)count,
                                     (long long)(i - 180));
        // The lower limit of 0 matters as well as the upper one: a negative count cast to size_t
        // would ask for an enormous bar.
        text.append(size_t(std::clamp<int64_t>(count, 0, kCountBarMax)), '#');
        text += "\n";
    }
    text += "\n\n\n\n\n* velGLonCount Things-To-Do for Haystack srt.cmd command file    (RtoL)";
    // The 15 is written out in this text, so it has to change together with kCountTrigger.
    text += "\n* velGLonCountTrigger = 15";
    text += "\n\n:5              * short pause of 5 seconds";
    text += "\n: record";
    text += "\n* later, do not forget at the end,       : roff\n\n";
    text += "\n* 600 + 240 + 060 = 900 seconds = 10 + 4 + 1 minutes = 15 min data collection\n\n";
    // Negative longitudes first (as 180..359), then 0..180.
    for (int64_t i = 0; i < kGLonRows; ++i) {
        const int64_t count = countAt(crossing, i);
        if (count > kCountTrigger) continue;
        // Row 0 gives 180, row 179 gives 359, row 180 gives 0 and row 360 gives 180 again: the two
        // end rows are the same direction, each judged by its own count.
        const int64_t srtLongitude = i < 180 ? i + 180 : i - 180;
        text += qv::formatString(": G%03lld    * have %5lld\n:600\n:240\n:060\n*\n", (long long)srtLongitude,
                                 (long long)count);
    }
    return text;
}

// A sign and three digits: row 0 gives "-180", row 180 gives "+000" and row 195 gives "+015".
String velGLonSpectrumTag(int64_t j) {
    return j < 180 ? qv::formatString("-%03lld", (long long)(180 - j)) : qv::formatString("+%03lld", (long long)(j - 180));
}

String velGLonSpectrumFileName(int64_t j) {
    // The sign is dropped because the letter M or P in the file name carries it: row 170 gives
    // "qvMerk690_170gLonDegM010ByFreqAvg.png".
    const String digits = velGLonSpectrumTag(j).substr(1);
    return qv::formatString(j < 180 ? "qvMerk690_%03lldgLonDegM%sByFreqAvg.png" : "qvMerk690_%03lldgLonDegP%sByFreqAvg.png",
                            (long long)j, digits.c_str());
}

// Plot 510: mean power as a heat image, longitude across and velocity up.
qv::Figure newVelGLonFigure(const CondenserState& state, const qv::PlotContext& plots,
                            const VelGLonSummary& summary) {
    const GalCrossingVelocities& crossing = crossingOf(state);
    qv::Figure figure = qv::newFigure(plots, plotFileName(state, 510));
    qv::Axes& axes = figure.axes;
    axes.grid = false;
    const int64_t bins = summary.bins;
    // The image is the table turned on its side: velocity bins become its rows and longitudes its
    // columns, so 256 bins need 361 * 256 = 92416 values.
    DoubleArray values(size_t(kGLonRows * bins));
    // Column c shows longitude 180 - c, row r velocity bin r.
    for (int64_t r = 0; r < bins; ++r)
        for (int64_t c = 0; c < kGLonRows; ++c) values[size_t(r * kGLonRows + c)] = meanAt(crossing, 360 - c, r);
    qv::HeatImage image = qv::newHeatImage(int32_t(kGLonRows), int32_t(bins), std::move(values), -180.0, 180.0,
                                           -summary.velocitySpan, summary.velocitySpan, summary.powerMin,
                                           summary.powerMax);
    image.interpolate = true;
    image.levels = kVelGLonLevels;
    qv::addHeatImage(axes, std::move(image));
    // The bar repeats the range and levels of the image; were they to differ, its colours would
    // stand for other powers than those drawn.
    axes.colorBar = true;
    axes.colorBarMin = summary.powerMin;
    axes.colorBarMax = summary.powerMax;
    axes.colorBarLevels = kVelGLonLevels;
    axes.colorBarPad = kHeatBarPad;
    addBlackLine(axes, true, 0.0);
    addBlackLine(axes, false, 90.0);
    addBlackLine(axes, false, 0.0);
    addBlackLine(axes, false, -90.0);
    setGLonAxis(axes);
    axes.yMin = -summary.velocitySpan;
    axes.yMax = summary.velocitySpan;
    axes.yLimitsSet = true;
    axes.yLabel = "Interpolated Velocity (km/s) by Galactic Longitude\nVelocity Count: Sum=" +
                  countSumText(crossing) +
                  qv::formatString(" Nonzero = %lld of %lld", (long long)summary.nonZero,
                                   (long long)crossing.velGLonP180Count.size());
    return figure;
}

// Plot 519: the number of spectra behind each longitude as a line. The counts stay in table order
// and the mirroring lies in the x values alone.
qv::Figure newVelGLonCountFigure(const CondenserState& state, const qv::PlotContext& plots,
                                 const VelGLonSummary& summary) {
    const GalCrossingVelocities& crossing = crossingOf(state);
    qv::Figure figure = qv::newFigure(plots, plotFileName(state, 519));
    qv::Axes& axes = figure.axes;
    axes.grid = false;
    DoubleArray y(static_cast<size_t>(kGLonRows));
    for (int64_t i = 0; i < kGLonRows; ++i) y[size_t(i)] = double(countAt(crossing, i));
    qv::addLineSeries(axes, qv::newLineSeriesXY(negatedLongitudes(), y, "C0", kSeriesWidthPt));
    setGLonAxis(axes);
    axes.yLabel = "Velocity Data Counts by Galactic Longitude\nVelocity Count: Sum=" + countSumText(crossing) +
                  qv::formatString(" Nonzero=%lld of %lld", (long long)summary.nonZero,
                                   (long long)crossing.velGLonP180Count.size());
    return figure;
}

// Plot 530: counts by galactic declination and longitude as a heat image. It takes its colour
// range from its own counts and so needs no VelGLonSummary.
qv::Figure newGalDecGLonFigure(const CondenserState& state, const qv::PlotContext& plots) {
    const GalCrossingVelocities& crossing = crossingOf(state);
    qv::Figure figure = qv::newFigure(plots, plotFileName(state, 530));
    qv::Axes& axes = figure.axes;
    axes.grid = false;
    const Int64Array& counts = crossing.galDecP90GLonP180Count;
    DoubleArray values(size_t(kGalDecRows * kGLonRows));
    int64_t largest = 0;
    for (int64_t r = 0; r < kGalDecRows; ++r)
        for (int64_t c = 0; c < kGLonRows; ++c) {
            // Mirrors the column: c = 0 reads stored column 360, longitude +180, for the left
            // edge. Cells beyond the stored counts become 0.
            const size_t from = size_t(r * kGLonRows + (360 - c));
            const int64_t count = from < counts.size() ? counts[from] : 0;
            largest = std::max(largest, count);
            values[size_t(r * kGLonRows + c)] = double(count);
        }
    // Without any count the range would be 0 to 0; an upper end of 1 keeps it usable.
    const double vMax = largest > 0 ? double(largest) : 1.0;
    qv::HeatImage image = qv::newHeatImage(int32_t(kGLonRows), int32_t(kGalDecRows), std::move(values), -180.0,
                                           180.0, 0.0, 180.0, 0.0, vMax);
    image.interpolate = true;
    image.levels = kGalDecLevels;
    qv::addHeatImage(axes, std::move(image));
    axes.colorBar = true;
    axes.colorBarMin = 0.0;
    axes.colorBarMax = vMax;
    axes.colorBarLevels = kGalDecLevels;
    axes.colorBarPad = kHeatBarPad;
    addBlackLine(axes, true, 90.0);
    addBlackLine(axes, false, 90.0);
    addBlackLine(axes, false, 0.0);
    addBlackLine(axes, false, -90.0);
    setGLonAxis(axes);
    axes.yMin = 0.0;
    axes.yMax = 180.0;
    axes.yLimitsSet = true;
    axes.yTicksSet = true;
    // Positions are in table rows, and the labels subtract 90: position 120 is declination 30.
    axes.yTicks = {0.0, 30.0, 60.0, 90.0, 120.0, 150.0, 180.0};
    axes.yTickLabels = {"-90", "-60", "-30", "0", "30", "60", "90"};
    axes.yLabel = "Velocity Counts on Declination by Galactic Longitude\nVelocity Count Sum = " +
                  countSumText(crossing);
    return figure;
}

qv::Figure newVelGLonEdgesFigure(const qv::PlotContext& plots, const VelocityEdges& edges) {
    qv::Figure figure = qv::newFigure(plots, "qvMerk541velGLonEdges.png");
    qv::Axes& axes = figure.axes;
    axes.grid = false;
    const DoubleArray x = negatedLongitudes();
    qv::addLineSeries(axes, dotSeries(x, edges.upper, "r"));
    qv::addLineSeries(axes, dotSeries(x, edges.lower, "b"));
    setGLonAxis(axes);
    // The range is the same for every data set, so that plots can be compared; an edge beyond 270
    // km/s lies outside it.
    axes.yMin = -kEdgeVelocityLimit;
    axes.yMax = kEdgeVelocityLimit;
    axes.yLimitsSet = true;
    axes.yLabel = "Velocity Edge: Upper (Red) and Lower (Blue) (km/s)" + edges.caption;
    return figure;
}

qv::Figure newGalRotFigure(const qv::PlotContext& plots, const VelocityEdges& edges) {
    qv::Figure figure = qv::newFigure(plots, "qvMerk550galRot.png");
    qv::Axes& axes = figure.axes;
    // Only longitudes 0 to 90 are used, where the sine takes the radius from the centre out to the
    // Sun's distance.
    DoubleArray x(static_cast<size_t>(kRotationLongitudes)), y(static_cast<size_t>(kRotationLongitudes));
    // The gas at the tangent point of longitude l circles the centre at
    // radius R0 sin l, with the upper edge plus the Sun's share of the speed.
    for (int64_t l = 0; l < kRotationLongitudes; ++l) {
        // The sine needs radians, hence the factor of pi over 180.
        const double s = std::sin(double(l) * qv::kPi / 180.0);
        x[size_t(l)] = kSunRadiusLy * s;
        // Row 180 + l is longitude l. At l = 30 the sine is 0.5, so the radius is 13000 light
        // years and an upper edge of 100 km/s becomes 100 + 109 = 209. A NaN edge stays NaN.
        y[size_t(l)] = edges.upper[size_t(180 + l)] + kSunSpeedKmS * s;
    }
    qv::addLineSeries(axes, dotSeries(x, y, "g"));
    axes.xLabel = "Gas Radius from Galactic Center (Light Years)";
    axes.xMin = 0.0;
    axes.xMax = kSunRadiusLy;
    axes.xLimitsSet = true;
    axes.xTicksSet = true;
    axes.xTicks = {0.0, 5000.0, 10000.0, 15000.0, 20000.0, 25000.0};
    axes.xTickLabels = {"0", "5,000", "10,000", "15,000", "20,000", "25,000"};
    axes.yLabel = "Gas Max Velocity around Galactic Center (km/s)" + edges.caption;
    return figure;
}

qv::Figure newVelGLonSpectrumFigure(const CondenserState& state, const qv::PlotContext& plots,
                                    const VelGLonSummary& summary, int64_t j) {
    const GalCrossingVelocities& crossing = crossingOf(state);
    qv::Figure figure = qv::newFigure(plots, velGLonSpectrumFileName(j));
    qv::Axes& axes = figure.axes;
    DoubleArray x(size_t(summary.bins)), y(size_t(summary.bins));
    // Bin 0, the highest frequency, sits at the right end.
    for (int64_t k = 0; k < summary.bins; ++k) {
        // The sign of the axis is turned so that x grows with velocity and not with frequency.
        // Bins without a stored axis value are placed at 0.
        x[size_t(k)] = size_t(k) < state.dopplerAxis.size() ? -state.dopplerAxis[size_t(k)] : 0.0;
        y[size_t(k)] = meanAt(crossing, j, k);
    }
    qv::addLineSeries(axes, qv::newLineSeriesXY(x, y, "C0", kSeriesWidthPt));
    axes.xLabel = "Doppler MHz from " + qv::formatString("%.3f", state.freqCenter) + " MHz";
    axes.xMin = -state.dopplerSpanD2;
    axes.xMax = state.dopplerSpanD2;
    axes.xLimitsSet = true;
    // One y range for every longitude (a negative powerMin is raised by it).
    const double lowY = summary.powerMin * 0.95, highY = summary.powerMax * 1.05;
    // A NaN in either limit leaves the y range unset. For powers from 1.0 to 1.5 the fixed range
    // is 0.95 to 1.575.
    if (!std::isnan(lowY) && !std::isnan(highY)) {
        axes.yMin = lowY;
        axes.yMax = highY;
        axes.yLimitsSet = true;
    }
    const String signal = state.signalNames.size() > 1 ? state.signalNames[1] : String();
    axes.yLabel = "Average " + signal + "TV Spectrum\n\nGalactic Longitude = " + velGLonSpectrumTag(j) + " degrees";
    return figure;
}

// The layout of the velocity polar figures: the disc fills the left three
// quarters of a default figure's axes box, the colour bar stands at 85 % of
// its width, one twentieth of its height wide.
qv::PolarLayout velGLonPolarLayout() {
    const qv::Figure frame;
    const double W = frame.width, H = frame.height;
    const double aL = frame.left * W + qv::kFigureOriginX, aR = frame.right * W + qv::kFigureOriginX;
    // The frame's top and bottom are fractions measured upwards from the lower edge, whereas
    // layout pixels count downwards, hence the 1 minus.
    const double aT = H * (1.0 - frame.top) + qv::kFigureOriginY;
    const double aB = (1.0 - frame.bottom) * H + qv::kFigureOriginY;
    const double aH = aB - aT;
    // Right end of the disc's area. For an axes box from 100 to 1100, 800 high, this is 850: the
    // disc is centred at x = 475 and the colour bar starts at 950 and is 40 wide.
    const double dR = aL + 0.75 * (aR - aL);
    qv::PolarLayout layout;
    // The origin offset is added twice to leave the same margin on both sides of the default
    // figure.
    layout.canvasWidth = frame.width + 2 * qv::kFigureOriginX;
    layout.canvasHeight = frame.height + 2 * qv::kFigureOriginY;
    layout.centreX = (aL + dR) / 2.0;
    layout.centreY = (aT + aB) / 2.0;
    // The smaller side decides, so the disc fits both ways: 750 by 800 gives a radius of 375.
    layout.rimRadius = std::min(dR - aL, aH) / 2.0;
    layout.barLeft = aL + 0.85 * (aR - aL);
    layout.barTop = aT;
    layout.barRight = layout.barLeft + aH / 20.0;
    layout.barBottom = aB;
    return layout;
}

// Plot 520 (mean power) or 529 (counts): longitude as the angle (row k of the
// 361 rows at k degrees from straight down, anticlockwise, -180 at the
// bottom), velocity bin as the radius from the centre.
qv::PolarFigure newVelGLonPolarFigure(const CondenserState& state, const qv::PlotContext& plots,
                                      const VelGLonSummary& summary, const String& fileName, bool counts) {
    const GalCrossingVelocities& crossing = crossingOf(state);
    qv::PolarFigure figure;
    figure.layout = velGLonPolarLayout();
    figure.fileName = fileName;
    figure.title = plots.titleText;
    figure.angleCount = int32_t(kGLonRows);
    figure.radialCount = int32_t(summary.bins);
    figure.rowZeroAtAngleZero = true;  // rows 0 and 360 are longitudes -180 and +180
    // Velocity bin b at radius b, the last bin on the rim; the grey ring halves
    // the radius. A single bin fills the disc: its axis then runs from -0.5
    // to 0.5.
    const bool singleBin = summary.bins == 1;
    // With 256 bins the radius runs from 0 to 255 and the ring lies at 127.5. A single bin would
    // give a range of 0 to 0, hence its own limits.
    figure.rMin = singleBin ? -0.5 : 0.0;
    figure.rMax = singleBin ? 0.5 : double(summary.bins - 1);
    figure.rings = {singleBin ? 0.0 : double(summary.bins - 1) / 2.0};
    figure.values.resize(size_t(kGLonRows * summary.bins));
    double lo = std::numeric_limits<double>::infinity(), hi = -std::numeric_limits<double>::infinity();
    for (int64_t k = 0; k < kGLonRows; ++k)
        for (int64_t l = 0; l < summary.bins; ++l) {
            // For counts each bin of a longitude gets the same number, so the spoke has one colour
            // from centre to rim.
            const double v = counts ? double(countAt(crossing, k)) : meanAt(crossing, k, l);
            figure.values[size_t(k * summary.bins + l)] = v;
            // A NaN replaces both ends, and the next value replaces the NaN.
            if (!(lo < v)) lo = v;
            if (!(hi > v)) hi = v;
        }
    // The image holds the colour-map fractions over lo .. hi (an empty range
    // spans 1); a value that is NaN, or whose fraction is, stays unpainted.
    const double span = hi - lo > 0.0 ? hi - lo : 1.0;
    // With lo = 1.0 and hi = 1.5 a value of 1.25 becomes 0.5. This has to wait until the loop
    // above has seen every value.
    for (double& v : figure.values) v = (v - lo) / span;
    figure.vMin = 0.0;
    figure.vMax = 1.0;
    // The bar keeps the real ends lo and hi for its labels, although the image values now run from
    // 0 to 1.
    figure.colourBarMin = lo;
    figure.colourBarMax = hi;
    // A spoke's angle is the longitude plus 180, so 90 is longitude -90, and 360 is the bottom,
    // where both ends of the range meet.
    figure.spokes = {90.0, 180.0, 270.0, 360.0};
    figure.spokeLabels = {"-90", "0", "90", "180 and -180"};
    figure.lineWidth = kPolarLineWidth;
    figure.rimUnderSpokes = true;
    figure.textPlacement = qv::PolarTextPlacement::FixedGaps;
    figure.spokeLabelGap = kPolarSpokeLabelGap;
    figure.titleBottom = figure.layout.barTop - qv::kTitleGap - 40.0;
    figure.bottomLabelGap = kPolarBottomLabelGap;
    figure.sideLabelGap = kPolarSideLabelGap;
    figure.bottomLabel = "Galactic Longitude (degrees) of Spectra";
    figure.sideLabel =
        counts ? "Velocity Data Counts by Galactic Longitude\nVelocity Count: Sum=" + countSumText(crossing) +
                     qv::formatString(" Nonzero=%lld of %lld\n\n", (long long)summary.nonZero,
                                      (long long)crossing.velGLonP180Count.size())
               : "Radius Is Increasing \"Velocity\",\n\nRadius Is Increasing Receding,\n\nRadius Is Decreasing "
                 "Doppler\n\n";
    return figure;
}

void plotVelGLonPolar(const CondenserState& state, qv::PlotContext& plots, const VelGLonSummary& summary,
                      const String& fileName, bool counts) {
    printPlottingLine(state, fileName);
    // A polar figure has its own type and renderer, so it does not pass through printAndSave.
    qv::renderPolarFigure(plots, newVelGLonPolarFigure(state, plots, summary, fileName, counts));
}

// Makes the requested plots in the order of their numbers. The summary and edges computed here are
// shared, so each figure rests on the same power range and threshold.
void plotVelGLon(const Settings& settings, const CondenserState& state, qv::PlotContext& plots) {
    const GalCrossingVelocities& crossing = state.lastGalCrossing;
    // Without counts or bins there is nothing to scale, and the power range could be left at its
    // infinities; returning here also means that neither text file is written.
    if (crossing.velGLonP180CountSum == 0 || crossing.velGLonP180.rowLength == 0) return;
    const VelGLonSummary summary = summarizeVelGLon(crossing, state.freqCenter, state.dopplerSpanD2);

    if (plotRequested(state, 510)) {
        // The marker file belongs to plot 510 and is written only when that plot is requested.
        writeVelPowerMaxFile(state, summary.powerMax);
        printAndSave(state, plots, newVelGLonFigure(state, plots, summary));
    }
    if (plotRequested(state, 519)) {
        printAndSave(state, plots, newVelGLonCountFigure(state, plots, summary));
        // The count list likewise goes with plot 519.
        writeVelGLonCountFile(crossing);
    }
    if (plotRequested(state, 520)) plotVelGLonPolar(state, plots, summary, plotFileName(state, 520), false);
    if (plotRequested(state, 529)) plotVelGLonPolar(state, plots, summary, plotFileName(state, 529), true);
    if (plotRequested(state, 530)) printAndSave(state, plots, newGalDecGLonFigure(state, plots));

    // Computed whether or not plot 541 or 550 is requested, since either may need it.
    const VelocityEdges edges = velGLonEdges(settings, crossing, summary, state.freqCenter, state.freqStep);
    if (plotRequested(state, 541)) printAndSave(state, plots, newVelGLonEdgesFigure(plots, edges));
    if (plotRequested(state, 550)) printAndSave(state, plots, newGalRotFigure(plots, edges));
    // One figure for each longitude that has data, up to 361 files; rows with a count of 0 are
    // skipped.
    if (plotRequested(state, 690))
        for (int64_t j = 0; j < kGLonRows; ++j)
            if (countAt(crossing, j) != 0)
                printAndSave(state, plots, newVelGLonSpectrumFigure(state, plots, summary, j));
}

}  // namespace qvmerk
