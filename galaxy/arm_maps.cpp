#include "galaxy/arm_maps.h"

#include <cmath>

#include "explorer_common/triangle_fill.h"
#include "galaxy/plot_items.h"
#include "runtime/text.h"

namespace qvbrin {

namespace {

constexpr int64_t kImageSide = 401;
constexpr int64_t kRaySteps = 370;

void addArmPoint(ArmPoints& points, double distanceKpc, double s, double c, double value) {
    points.x.push_back(-distanceKpc * s);
    points.y.push_back(distanceKpc * c - kSunRadiusKpc);
    points.values.push_back(value);
}

}  // namespace

KinematicDistances kinematicDistances(double lonDeg, double velocity) {
    const double angle = lonDeg * kArmDegree;
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    KinematicDistances d;
    d.radius = (s * kSunRadiusTimesSpeed) / (s * kSunSpeedKmS + velocity);
    d.q2 = d.radius * d.radius - kArmSunRadiusSquared * s * s;
    const double q = std::sqrt(d.q2);
    d.nearKm = kArmSunRadiusKm * c + q;
    d.farKm = kArmSunRadiusKm * c - q;
    return d;
}

int64_t armColumn(int64_t g) { return g < 180 ? g + 180 : g - 180; }

std::vector<ArmSeries> galArmsSunSeries(const GalDataSet& data) {
    std::vector<ArmSeries> list;
    const int64_t bins = data.fileFreqBinQty;
    for (int64_t g = 0; g <= 240; ++g) {
        const int64_t column = armColumn(g);
        if (data.velGLonP180Count[size_t(column)] <= 0) continue;
        const double angle = double(g) * kArmDegree;
        for (const bool nearSide : {true, false}) {
            ArmSeries series;
            double lo = INFINITY, hi = -INFINITY;
            for (int64_t i = 0; i < bins; ++i) {
                // The bounds of the Sun map: 0 <= R <= 3 R0, q^2 >= 0, d >= 0;
                // a point that fails one keeps its place with a NaN radius.
                const KinematicDistances k = kinematicDistances(double(g), data.velocityAxis[size_t(i)]);
                const double d0 = nearSide ? k.nearKm : k.farKm;
                const bool inside = k.radius >= 0.0 && k.radius <= kArmSunMapRimKm && k.q2 >= 0.0 && d0 >= 0.0;
                const double d = inside ? d0 : NAN;
                const double value = data.velGLonP180[size_t(i * kLonColumns + column)];
                series.angle.push_back(angle);
                series.radius.push_back(d);
                series.values.push_back(value);
                if (!std::isnan(d)) {
                    if (value < lo) lo = value;
                    if (value > hi) hi = value;
                }
            }
            const bool any = lo <= hi;
            series.cMin = any ? lo : 0.0;
            series.cMax = any ? hi : 0.0;
            list.push_back(std::move(series));
        }
    }
    return list;
}

void galArmsSunBarRange(const std::vector<ArmSeries>& series, double& lo, double& hi) {
    lo = series.empty() ? 0.0 : series.back().cMin;
    hi = series.empty() ? 0.0 : series.back().cMax;
    if (hi > lo) return;
    if (lo == 0.0) {
        lo = -0.1;
        hi = 0.1;
        return;
    }
    const double pad = 0.1 * std::fabs(lo);
    lo -= pad;
    hi += pad;
}

ArmPoints galArmsGCPoints(const GalDataSet& data) {
    ArmPoints points;
    double vMin = 1e300;
    for (double v : data.velGLonP180)
        if (v < vMin) vMin = v;
    const int64_t bins = data.fileFreqBinQty;
    for (int64_t g = -1; g <= 241; ++g) {
        const double angle = double(g) * kArmDegree;
        const double s = std::sin(angle);
        const double c = std::cos(angle);
        if (g == -1 || g == 241) {
            // A boundary ray 0 .. 37 kpc from the Sun, whatever the data.
            for (int64_t k = 0; k <= kRaySteps; ++k) addArmPoint(points, double(k) * 37.0 / 370.0, s, c, vMin);
            continue;
        }
        const int64_t column = armColumn(g);
        if (data.velGLonP180Count[size_t(column)] <= 0) continue;
        for (const double sign : {1.0, -1.0}) {
            for (int64_t i = 0; i < bins; ++i) {
                const KinematicDistances k = kinematicDistances(double(g), data.velocityAxis[size_t(i)]);
                if (k.radius < 0.0 || k.radius > kArmCentreMapRadiusKm) continue;
                if (!(k.q2 >= 0.0)) continue;
                const double distanceKpc = (sign > 0.0 ? k.nearKm : k.farKm) * kKpcPerKm;
                if (!(distanceKpc >= 0.0)) continue;
                addArmPoint(points, distanceKpc, s, c, data.velGLonP180[size_t(i * kLonColumns + column)]);
            }
        }
    }
    return points;
}

DoubleArray galArmsGCImage(const ArmPoints& points) {
    DoubleArray px(points.x.size()), py(points.y.size());
    for (size_t k = 0; k < px.size(); ++k) {
        px[k] = (points.x[k] + 20.0) * 10.0;
        py[k] = (20.0 - points.y[k]) * 10.0;
    }
    return qv::interpolateLinearOnGrid(px, py, points.values, qv::GridShape{kImageSide, kImageSide, 0.0});
}

void plotGalArmsGC(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots) {
    if (!plotGate(settings, data, run, 580)) return;
    const String name = "qvBrin580galArmsGC.png";
    printPlottingLine(run, name, kRuleLong);
    qv::printOut("                         galSunRadiusKpc = %s\n", qv::formatFloatRepr(kSunRadiusKpc).c_str());
    DoubleArray grid = galArmsGCImage(galArmsGCPoints(data));
    double lo = 1e300, hi = -1e300;
    for (double v : grid) {
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
    qv::Figure figure = qv::newFigure(plots, name);
    qv::Axes& axes = figure.axes;
    axes.faceColor = qv::ColorRgb{0.0f, 0.0f, 0.0f};
    axes.fillFace = 1;
    qv::addHeatImage(axes, qv::newHeatImage(int32_t(kImageSide), int32_t(kImageSide), std::move(grid), -0.5, 400.5,
                                            -0.5, 400.5, lo, hi));
    axes.colorBar = 1;
    axes.colorBarMin = lo;
    axes.colorBarMax = hi;
    axes.colorBarLevels = 0;
    axes.colorBarPad = 0.1;
    axes.xMin = -0.5;
    axes.xMax = 400.5;
    axes.xLimitsSet = 1;
    // Row 0 (+20 kpc) at the top.
    axes.yMin = 400.5;
    axes.yMax = -0.5;
    axes.yLimitsSet = 1;
    const qv::ColorRgb black{0.0f, 0.0f, 0.0f};
    const qv::ColorRgb green{0.0f, float(128.0 / 255.0), 0.0f};
    const qv::ColorRgb yellow{1.0f, 1.0f, 0.0f};
    addPointScatter(axes, 200.0, black, 120.0);
    addPointScatter(axes, 200.0, green, 100.0);  // the galactic centre
    addPointScatter(axes, 279.71022488, black, 120.0);
    addPointScatter(axes, 279.71022488, yellow, 100.0);  // the Sun
    static const char* const kTickLabels[] = {"-20", "-15", "-10", "-5", "0", "5", "10", "15", "20"};
    axes.xTicks.clear();
    axes.yTicks.clear();
    axes.xTickLabels.clear();
    axes.yTickLabels.clear();
    for (int k = 0; k <= 8; ++k) {
        axes.xTicks.push_back(50.0 * k);
        axes.yTicks.push_back(400.0 - 50.0 * k);
        axes.xTickLabels.push_back(kTickLabels[k]);
        axes.yTickLabels.push_back(kTickLabels[k]);
    }
    axes.xTicksSet = 1;
    axes.yTicksSet = 1;
    axes.xLabel = "Distance (kiloparsecs)";
    axes.yLabel = "Possible Galactic Atomic Hydrogen\n\nGalactic Center = Green Dot, Sun = Yellow Dot";
    axes.grid = 0;
    saveGalaxyFigure(plots, std::move(figure), data);
}

}  // namespace qvbrin
