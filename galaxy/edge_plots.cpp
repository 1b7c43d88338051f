/*
 * Turns the velocity edges in run.edges into dot plots and into curves of speed, radius and
 * enclosed mass. Edge lists are indexed by longitude + 180, and the upper half of that index range
 * feeds galacticRotation, whose result 550 and 560 each compute for themselves. A plot function
 * takes its countdown step, tests its gate, prints its line, fills a figure and hands it to
 * saveGalaxyFigure. The edges must therefore be found before these plots run; 559 alone draws from
 * a fixed table and needs none.
 */
#include "galaxy/edge_plots.h"

#include <cmath>

#include "galaxy/plot_gate.h"
#include "galaxy/plot_items.h"
#include "galaxy/velocity_edges.h"
#include "plot/polar_figure.h"
#include "runtime/text.h"
#include "runtime/units.h"

namespace qvbrin {

namespace {

constexpr double kKmPerAu = 149597870.7;
// 0.5 * 300 / 72, the same points-to-pixels scale that sizes the markers of 559.
constexpr double kBlackLineWidthPx = 2.0833333333333335;  // 0.5 pt

// -180, -179, ..., 180.
DoubleArray longitudeAxis() {
    DoubleArray x(static_cast<size_t>(kLonColumns));
    for (int64_t i = 0; i < kLonColumns; ++i) x[size_t(i)] = double(i - 180);
    return x;
}

// The first 361 values of an edge list (NaN for missing ones), one per point
// of the longitude axis.
DoubleArray edgesByLongitude(const DoubleArray& edges) {
    // Starting from NaN keeps y as long as longitudeAxis() even when the edge list is short or
    // empty, so x and y always pair up index by index; values past the last column are dropped.
    DoubleArray y(size_t(kLonColumns), NAN);
    for (size_t i = 0; i < y.size() && i < edges.size(); ++i) y[i] = edges[i];
    return y;
}

// The largest value, NaN as soon as one value is NaN.
double maximumWithNan(const DoubleArray& values) {
    double m = -INFINITY;
    for (double v : values) {
        // A NaN fails every comparison, so without this test it would be skipped silently, as
        // firstMaximum does on purpose. An empty list returns -infinity.
        if (std::isnan(v)) return NAN;
        if (v > m) m = v;
    }
    return m;
}

// Prints nan when a single radius is missing, because it uses maximumWithNan; the maxima reported
// by 550 and 560 come from firstMaximum and ignore NaN.
void printRadiusMaximum(const RotationCurve& curve) {
    qv::printOut("                         galGasRadiusKpc.max() = %s\n",
                 qv::formatFloatRepr(maximumWithNan(curve.radiusKpc)).c_str());
}

// The gate of 541, 550 and 560: range and edge values.
bool edgePlotGate(const Settings& settings, const RunState& run, int64_t number) {
    // Both ends of the range count: [541, 550] admits 541 and 550 but not 560. The countdown is
    // not touched here, so callers lower it themselves before asking.
    return settings.qvBrinPlotRangeL[0] <= number && number <= settings.qvBrinPlotRangeL[1] &&
           edgesHaveValues(run.edges);
}

// Callers pass x and y between 0 and 1 whatever the axis limits are, unlike the planet labels of
// 559, which are placed in data units.
void addNote(qv::Axes& axes, double x, double y, const String& text, qv::TextAlignH hAlign = qv::TextAlignH::Left) {
    axes.texts.push_back(qv::newTextAnnotation(x, y, text, hAlign, 0));
}

void addEdgeDots(qv::Axes& axes, const VelGLonEdges& edges) {
    const DoubleArray x = longitudeAxis();
    qv::addLineSeries(axes, newDotSeriesXY(x, edgesByLongitude(edges.upper), "r"));
    qv::addLineSeries(axes, newDotSeriesXY(x, edgesByLongitude(edges.lower), "b"));
}

}  // namespace

// Ordered outward from the Sun; plotPlanetRot adds its points in this order, so a new row belongs
// at its place by radius.
const std::array<PlanetOrbit, 9> planetOrbitTable = {{
    {"Mercury", 0.39, 0.24},
    {"Venus", 0.72, 0.62},
    {"Earth", 1.0, 1.0},
    {"Mars", 1.52, 1.88},
    {"Jupiter", 5.2, 11.86},
    {"Saturn", 9.54, 29.45},
    {"Uranus", 19.19, 84.02},
    {"Neptune", 30.07, 164.79},
    {"Pluto", 39.42, 247.9},
}};

// The period is turned into seconds with a 365.25-day year. Earth: 149597870.7 * 2 pi km over
// 31557600 s gives about 29.8 km/s; Pluto comes out near 4.7 km/s.
double planetSpeedKmS(const PlanetOrbit& planet) {
    return (planet.radiusAu * kKmPerAu * 2.0 * qv::kPi) / (planet.periodYears * 365.25 * 24.0 * 60.0 * 60.0);
}

// Only upper[180] to upper[270] are read. Example: at l = 30, sin l is 0.5; if U is half of V0,
// the speed is V0 and the radius half of R0. With U = 0 the radius is R0 at any longitude above 0.
RotationCurve galacticRotation(const DoubleArray& upper) {
    RotationCurve curve;
    curve.speedKmS.resize(91);
    curve.radiusKpc.resize(91);
    curve.massSolar.resize(91);
    for (int64_t l = 0; l <= 90; ++l) {
        const double s = std::sin(double(l) * qv::kPi / 180.0);
        const size_t i = size_t(l + 180);
        // A list too short for this longitude gives NaN, which carries on into speed, radius and
        // mass, so the three arrays keep their 91 entries.
        const double u = i < upper.size() ? upper[i] : NAN;
        const double speed = u + qv::kCircularVelocityKmS * s;
        // At l = 0 the sine is 0, so the radius is 0 for a nonzero edge, but 0 / 0 = NaN when the
        // edge is exactly 0.
        const double radiusKm = (s * qv::kSunRadiusTimesVelocity) / speed;
        curve.speedKmS[size_t(l)] = speed;
        curve.radiusKpc[size_t(l)] = radiusKm / kKmPerKpc;
        // Speed and radius in metres, divided by G and then by the solar mass.
        curve.massSolar[size_t(l)] =
            (1000.0 * speed) * (1000.0 * speed) * (1000.0 * radiusKm) / kGravitationalConstant / kSolarMassKg;
    }
    return curve;
}

// Finds the value first, then searches for its first occurrence: {NaN, 5, 7, 7} gives 7 at index
// 2. NaN never wins a comparison, so a list of NaN alone keeps the starting value and index. For
// the rotation curve the index is the longitude in degrees.
FirstMaximum firstMaximum(const DoubleArray& values) {
    FirstMaximum found;
    for (double v : values)
        if (v > found.value) found.value = v;
    for (size_t k = 0; k < values.size(); ++k)
        if (values[k] == found.value) {
            found.index = int64_t(k);
            break;
        }
    return found;
}

// The lower list is not consulted: an upper list of zeros counts as no edges even if the lower one
// has values.
bool edgesHaveValues(const VelGLonEdges& edges) {
    if (!edges.ready || edges.upper.empty()) return false;
    for (double v : edges.upper)
        if (!(v == 0.0)) return true;
    return false;
}

void plotVelGLonEdgesB(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots) {
    // plotGate takes the countdown step, so there is no decrement here. It is not given the edges,
    // and edgesHaveValues is not asked, so this plot does not depend on that test as 541 does.
    if (!plotGate(settings, data, run, 540)) return;
    // The first edge level is part of the name: level 1.5 gives "_1.5000". Levels that agree to
    // four decimals share a file name.
    const String name = qv::formatString("qvBrin540velGLonEdgesB_%0.4f.png", settings.qvBrinVelGLonEdgeLevelL[0]);
    printPlottingLine(run, name, kRuleLong);
    qv::Figure figure = qv::newFigure(plots, name);
    qv::Axes& axes = figure.axes;
    addVelGLonBackground(axes, data);
    addEdgeDots(axes, run.edges);
    axes.yLabel = "Velocity Edges: Upper (Red) and Lower (Blue) (km/s)\n" + levelLabelLine(settings);
    reportUEdgeQ1Max(run.edges.upper);
    saveGalaxyFigure(plots, std::move(figure), data);
}

void plotVelGLonEdges(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots) {
    // Lowered before the gate, so a skipped plot is counted too and the countdown stays in step
    // whatever range was asked for.
    run.plotCountdown -= 1;
    if (!edgePlotGate(settings, run, 541)) return;
    const String name = qv::formatString("qvBrin541velGLonEdges_%0.4f.png", settings.qvBrinVelGLonEdgeLevelL[0]);
    printPlottingLine(run, name, kRuleLong);
    qv::Figure figure = qv::newFigure(plots, name);
    qv::Axes& axes = figure.axes;
    const qv::ColorRgb black{0.0f, 0.0f, 0.0f};
    qv::addAxisLine(axes, true, 0.0, black, kBlackLineWidthPx);
    // Marks the borders between the galactic quadrants.
    for (double x : {90.0, 0.0, -90.0}) qv::addAxisLine(axes, false, x, black, kBlackLineWidthPx);
    addEdgeDots(axes, run.edges);
    // The limits are reversed: longitude falls from +180 to -180 along the axis.
    axes.xMin = 180.0;
    axes.xMax = -180.0;
    axes.xLimitsSet = true;
    setGLonAxis(axes);
    axes.yLabel = "Velocity Upper Edge (Red) and Lower Edge (Blue)  (km/s)\n" + levelLabelLine(settings);
    // Fixed limits, not taken from the data: an edge beyond 270 km/s lies outside the plot.
    axes.yMin = -270.0;
    axes.yMax = 270.0;
    axes.yLimitsSet = true;
    reportUEdgeQ1Max(run.edges.upper);
    saveGalaxyFigure(plots, std::move(figure), data);
}

void plotGalRot(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots) {
    run.plotCountdown -= 1;
    if (!edgePlotGate(settings, run, 550)) return;
    const String name = qv::formatString("qvBrin550galRot_%0.4f.png", settings.qvBrinVelGLonEdgeLevelL[0]);
    printPlottingLine(run, name, kRuleLong);
    // Computed after the gate, so a run that skips 550 neither computes the curve nor prints its
    // maximum.
    const RotationCurve curve = galacticRotation(run.edges.upper);
    printRadiusMaximum(curve);
    qv::Figure figure = qv::newFigure(plots, name);
    qv::Axes& axes = figure.axes;
    axes.grid = settings.qvBrinDispGrid != 0;
    qv::addLineSeries(axes, newDotSeriesXY(curve.radiusKpc, curve.speedKmS, "g"));
    axes.xLabel = "Gas Radius from Galactic Center (kiloparsecs)  (Sun = 8 kpc)";
    axes.xMin = -0.2;
    // A U of zero or more keeps the radius at or below R0, about 8 kpc, which leaves a margin
    // here; a negative U pushes a dot further out.
    axes.xMax = 8.5;
    axes.xLimitsSet = true;
    axes.yLabel = "Gas Max Velocity around Galactic Center (km/s)\n" + levelLabelLine(settings);
    addNote(axes, 0.02, 0.95, "(reference: the Sun's orbital speed is \"about 220 km/s\")");
    const FirstMaximum top = firstMaximum(curve.speedKmS);
    axes.yMin = 0.0;
    // Ten percent of headroom above the highest dot, so firstMaximum has to run before the limits
    // are set.
    axes.yMax = 1.1 * top.value;
    axes.yLimitsSet = true;
    reportUEdgeQ1Max(run.edges.upper);
    qv::printOut("                         galGasVelMaxKmQ1Max = %s at glon = %lld\n",
                 qv::formatFloatRepr(top.value).c_str(), (long long)top.index);
    // Both numbers are cut toward zero, not rounded: 231.9 is shown as 231. The percentage is
    // relative to kCircularVelocityKmS.
    addNote(axes, 0.02, 0.89,
            qv::formatString("maximum = %lld = %lld%%", (long long)qv::truncToInt64(top.value),
                             (long long)qv::truncToInt64(top.value * 100.0 / qv::kCircularVelocityKmS)));
    saveGalaxyFigure(plots, std::move(figure), data);
}

void plotPlanetRot(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots) {
    // The planets need no data: the range alone decides.
    run.plotCountdown -= 1;
    // Neither edges nor spectra are tested, so 559 is drawn even when 541, 550 and 560 are skipped
    // for lack of edges.
    if (!(settings.qvBrinPlotRangeL[0] <= 559 && 559 <= settings.qvBrinPlotRangeL[1])) return;
    const String name = "qvBrin559planetRot.png";
    printPlottingLine(run, name, kRuleLong);
    qv::Figure figure = qv::newFigure(plots, name);
    qv::Axes& axes = figure.axes;
    qv::LineSeries series;
    series.color = qv::ColorRgb{0.0f, 0.0f, 1.0f};
    series.lineWidth = 6.25;
    series.markerKind = 1;
    // 7 points become about 29.2 pixels; on the same scale the line width of 6.25 is 1.5 points.
    series.markerSize = 7.0 * 300.0 / 72.0;
    for (const PlanetOrbit& planet : planetOrbitTable) {
        const double speed = planetSpeedKmS(planet);
        series.x.push_back(planet.radiusAu);
        series.y.push_back(speed);
        qv::TextLabel label;
        // One AU to the right of the marker, in data units. Pluto's label starts at 40.42, which
        // is why the x axis runs on to 45.
        label.x = planet.radiusAu + 1.0;
        label.y = speed;
        label.text = planet.name;
        label.font = 4;
        axes.texts.push_back(std::move(label));
    }
    qv::addLineSeries(axes, std::move(series));
    axes.xLabel = "Radius from Sun (AU)";
    axes.xMin = -1.0;
    axes.xMax = 45.0;
    axes.xLimitsSet = true;
    axes.yLabel = "Velocity around Sun (km/sec)";
    addNote(axes, 0.95, 0.95, "(a table of the planets' orbits)",
            qv::TextAlignH::Right);
    addNote(axes, 0.52, 0.75, "\"Keplerian Rotation\"");
    saveGalaxyFigure(plots, std::move(figure), data);
}

void plotGalMass(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots) {
    run.plotCountdown -= 1;
    if (!edgePlotGate(settings, run, 560)) return;
    const String name = qv::formatString("qvBrin560galMass_%0.4f.png", settings.qvBrinVelGLonEdgeLevelL[0]);
    printPlottingLine(run, name, kRuleLong);
    // Worked out again rather than taken from 550, which may have been skipped by its own range
    // test.
    const RotationCurve curve = galacticRotation(run.edges.upper);
    printRadiusMaximum(curve);
    const FirstMaximum top = firstMaximum(curve.massSolar);
    // massSolar is already in solar masses, so it is multiplied back to get the kilogram figure,
    // while the second line prints it as it stands.
    qv::printOut("                         np.nanmax(galMassKg) = %s kg\n"
                 "                         np.nanmax(galMassKg) / 1.98e30 = %.4g solar masses\n",
                 qv::formatFloatRepr(top.value * kSolarMassKg).c_str(), top.value);
    qv::Figure figure = qv::newFigure(plots, name);
    qv::Axes& axes = figure.axes;
    axes.grid = settings.qvBrinDispGrid != 0;
    qv::addLineSeries(axes, newDotSeriesXY(curve.radiusKpc, curve.massSolar, "b"));
    axes.xLabel = "Radius from Galactic Center (kiloparsecs)  (Sun = 8 kpc)";
    axes.xMin = -0.2;
    axes.xMax = 8.5;
    axes.xLimitsSet = true;
    axes.yLabel = "Enclosed Mass (Solar Masses)\n" + levelLabelLine(settings);
    addNote(axes, 0.02, 0.95, "(reference: Milky Way mass 1.15e+12 solar masses)");
    addNote(axes, 0.02, 0.89, "(an estimate published in 2017: 1e+11 solar masses)");
    axes.yMin = 0.0;
    axes.yMax = 1.1 * top.value;
    axes.yLimitsSet = true;
    reportUEdgeQ1Max(run.edges.upper);
    qv::printOut("                         galMassSolarMassesQ1Max = %s at glon = %lld\n",
                 qv::formatFloatRepr(top.value).c_str(), (long long)top.index);
    addNote(axes, 0.02, 0.83, "measured maximum = " + qv::formatString("%0.2e", top.value));
    addNote(axes, 0.02, 0.77, "the mass beyond Sun radius is not measured");
    addNote(axes, 0.98, 0.15, "(a reference description of the Milky Way says", qv::TextAlignH::Right);
    addNote(axes, 0.97, 0.09, "(about 90%) ... of the Milky Way", qv::TextAlignH::Right);
    addNote(axes, 0.99, 0.03, "is invisible ... termed \"dark matter\" )", qv::TextAlignH::Right);
    saveGalaxyFigure(plots, std::move(figure), data);
}

}  // namespace qvbrin
