/*
 * Places each velocity bin of the observed longitudes at its far and near kinematic distance and
 * draws the result as two maps. Both walk the longitudes 0..240, find the data through armColumn
 * and skip columns without spectra. The polar map hands its series straight to the renderer and
 * keeps rejected bins as NaN. The map centred on the Galaxy drops them, stores the remaining
 * points in the figure's own record, and leaves the interpolation to the drawing callback, so its
 * image and colour range exist only once the figure is drawn.
 */
#include "galaxy/arm_maps.h"

#include <any>
#include <cmath>
#include <memory>

#include "explorer_common/explorer_output.h"
#include "explorer_common/triangle_fill.h"
#include "galaxy/plot_gate.h"
#include "galaxy/plot_items.h"
#include "runtime/text.h"

namespace qvbrin {

namespace {

constexpr int64_t kImageSide = 401;
// Number of steps along a boundary ray; the loop includes both ends, so a ray has 371 points.
constexpr int64_t kRaySteps = 370;

// The Sun sits at (0, -R0), longitude 0 points up and longitude 90 to the left. A distance of 10
// kpc at longitude 90 therefore lands near (-10, -7.97).
void addArmPoint(ArmPoints& points, double distanceKpc, double s, double c, double value) {
    points.x.push_back(-distanceKpc * s);
    points.y.push_back(distanceKpc * c - qv::kSunRadiusKpc);
    points.values.push_back(value);
}

// What the figure of plot 580 carries in its own record: the points its
// image is interpolated from, and where its title goes.
struct ArmsGCRecord {
    // Shared, so that copying the record or its figure copies a pointer and not the point arrays.
    std::shared_ptr<const ArmPoints> points;
    qv::TitlePlacement placement = qv::TitlePlacement::AboveBox;
};

// Draws plot 580: its image is interpolated here (on a writer thread when
// the context draws on writers) and added, with the colour bar's range, to
// a copy of the figure.
void drawArmsGCFigure(qv::Canvas& canvas, const qv::Figure& figure) {
    // The pointer form of any_cast yields null for any other type, so this callback may only be
    // given figures whose record is an ArmsGCRecord. The copy keeps the points alive after the
    // record of the drawn figure is reset.
    const ArmsGCRecord record = *std::any_cast<ArmsGCRecord>(&figure.ownRecord);
    qv::Figure drawn = figure;
    drawn.ownRecord.reset();
    DoubleArray grid = galArmsGCImage(*record.points);
    // Nodes outside the triangulation are NaN and fail both comparisons, so only covered nodes set
    // the range.
    double lo = 1e300, hi = -1e300;
    for (double v : grid) {
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
    qv::Axes& axes = drawn.axes;
    qv::addHeatImage(axes, qv::newHeatImage(int32_t(kImageSide), int32_t(kImageSide), std::move(grid), -0.5, 400.5,
                                            -0.5, 400.5, lo, hi));
    axes.colorBarMin = lo;
    axes.colorBarMax = hi;
    qv::drawFigure(canvas, drawn, record.placement);
}

}  // namespace

// Longitude 0 maps to column 180 and 179 to 359; 180 wraps to column 0 and 240 to column 60.
int64_t armColumn(int64_t g) { return g < 180 ? g + 180 : g - 180; }

std::vector<qv::PolarSeries> galArmsSunSeries(const GalDataSet& data) {
    std::vector<qv::PolarSeries> list;
    const int64_t bins = data.fileFreqBinQty;
    for (int64_t g = 0; g <= 240; ++g) {
        const int64_t column = armColumn(g);
        if (data.velGLonP180Count[size_t(column)] <= 0) continue;
        const double angle = double(g) * qv::kArmRadiansPerDegree;
        const qv::SightLine line = qv::sightLine(double(g), qv::SineSquareOrder::ScaleTwice);
        // The order matters beyond drawing: galArmsSunBarRange reads the last series, which is the
        // near side of the last longitude with spectra.
        for (const bool farSide : {true, false}) {
            qv::PolarSeries series;
            series.color = qv::ColorRgb{0.0f, 0.0f, 0.0f};
            series.markerSize = 2.5 * 300.0 / 72.0;
            series.alpha = 0.75;
            double lo = INFINITY, hi = -INFINITY;
            for (int64_t i = 0; i < bins; ++i) {
                // The bounds of the Sun map: 0 <= R <= 3 R0, q^2 >= 0, d >= 0;
                // a point that fails one keeps its place with a NaN radius.
                const qv::KinematicDistances k = qv::kinematicDistances(line, data.velocityAxis[size_t(i)]);
                const double d0 = farSide ? k.farKm : k.nearKm;
                // A NaN radius or distance fails these comparisons too, so a bin with no solution
                // is treated like one outside the map.
                const bool inside = k.radius >= 0.0 && k.radius <= qv::kSunMapRimKm && k.q2 >= 0.0 && d0 >= 0.0;
                const double d = inside ? d0 : NAN;
                // The matrix is stored by velocity row, so stepping one bin moves kLonColumns
                // values ahead.
                const double value = data.velGLonP180[size_t(i * kLonColumns + column)];
                series.angle.push_back(angle);
                series.radius.push_back(d);
                series.values.push_back(value);
                // Values without a place on the map must not stretch the colour range of the
                // series.
                if (!std::isnan(d)) {
                    if (value < lo) lo = value;
                    if (value > hi) hi = value;
                }
            }
            // lo and hi start at opposite infinities, so lo <= hi holds only after a value was
            // taken; a single point gives lo equal to hi and still counts.
            const bool any = lo <= hi;
            series.vMin = any ? lo : 0.0;
            series.vMax = any ? hi : 0.0;
            list.push_back(std::move(series));
        }
    }
    return list;
}

void galArmsSunBarRange(const std::vector<qv::PolarSeries>& series, double& lo, double& hi) {
    // Only the last series decides the range; the earlier ones keep their own vMin and vMax.
    lo = series.empty() ? 0.0 : series.back().vMin;
    hi = series.empty() ? 0.0 : series.back().vMax;
    if (hi > lo) return;
    // A flat range at zero has no magnitude to scale a margin from, so it gets a fixed one.
    // Otherwise the margin is a tenth of the value: 5..5 becomes 4.5..5.5, and -2..-2 becomes
    // -2.2..-1.8.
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
    // The smallest value of the whole matrix, including columns the walk below never visits. NaN
    // values fail the comparison and are passed over.
    double vMin = 1e300;
    for (double v : data.velGLonP180)
        if (v < vMin) vMin = v;
    const int64_t bins = data.fileFreqBinQty;
    for (int64_t g = -1; g <= 241; ++g) {
        const double angle = double(g) * qv::kArmRadiansPerDegree;
        const double s = std::sin(angle);
        const double c = std::cos(angle);
        if (g == -1 || g == 241) {
            // A boundary ray 0 .. 37 kpc from the Sun, whatever the data.
            for (int64_t k = 0; k <= kRaySteps; ++k) addArmPoint(points, double(k) * 37.0 / 370.0, s, c, vMin);
            continue;
        }
        const int64_t column = armColumn(g);
        if (data.velGLonP180Count[size_t(column)] <= 0) continue;
        const qv::SightLine line = qv::sightLine(double(g), qv::SineSquareOrder::ScaleTwice);
        for (const bool farSide : {true, false}) {
            for (int64_t i = 0; i < bins; ++i) {
                const qv::KinematicDistances k = qv::kinematicDistances(line, data.velocityAxis[size_t(i)]);
                // A NaN radius passes this test, but its q2 is NaN as well and the next one drops
                // the bin.
                if (k.radius < 0.0 || k.radius > kArmCentreMapRadiusKm) continue;
                if (!(k.q2 >= 0.0)) continue;
                const double distanceKpc = (farSide ? k.farKm : k.nearKm) * qv::kKpcPerKm;
                // Gas farther from the centre than the Sun has q greater than R0 |c|, which makes
                // its near distance negative, so only the far point remains.
                if (!(distanceKpc >= 0.0)) continue;
                addArmPoint(points, distanceKpc, s, c, data.velGLonP180[size_t(i * kLonColumns + column)]);
            }
        }
    }
    return points;
}

// Converts kpc to pixels at 10 per kpc, with y flipped so that +20 kpc is row 0. The galactic
// centre lands at (200, 200) and the Sun at (200, 279.71). Points beyond 20 kpc fall off the image
// but still shape the triangles that reach into it.
DoubleArray galArmsGCImage(const ArmPoints& points) {
    DoubleArray px(points.x.size()), py(points.y.size());
    for (size_t k = 0; k < px.size(); ++k) {
        px[k] = (points.x[k] + 20.0) * 10.0;
        py[k] = (20.0 - points.y[k]) * 10.0;
    }
    return qv::interpolateLinearOnGrid(px, py, points.values, qv::GridShape{kImageSide, kImageSide, 0.0});
}

void plotGalArmsSun(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots) {
    // When the gate declines, nothing is printed or drawn.
    if (!plotGate(settings, data, run, 570)) return;
    const String name = "qvBrin570galArmsSun.png";
    printPlottingLine(run, name, kRuleLong);
    qv::PolarFigure figure;
    qv::initPolarFigure(figure);
    figure.fileName = name;
    figure.title = run.plotTitleText;
    figure.rMin = 0.0;
    figure.rMax = qv::kSunMapRimKm;
    // Angle 0 (towards the galactic centre) up; longitude 90 to the left.
    figure.angleZeroUp = true;
    figure.discRed = figure.discGreen = figure.discBlue = 0.0f;
    figure.series = galArmsSunSeries(data);
    // Has to follow the assignment of the series, because the range is read from them.
    galArmsSunBarRange(figure.series, figure.colourBarMin, figure.colourBarMax);
    figure.colourBarAlpha = 0.75;
    const qv::ColorRgb black{0.0f, 0.0f, 0.0f};
    // Black dots a little larger than the coloured ones leave a dark ring.
    qv::addPointMarker(figure, 0.0, black, 120.0, 0.75);
    qv::addPointMarker(figure, 0.0, qv::ColorRgb{1.0f, 1.0f, 0.0f}, 100.0, 1.0);  // the Sun
    qv::addPointMarker(figure, qv::kSunRadiusKm, black, 120.0, 0.75);
    qv::addPointMarker(figure, qv::kSunRadiusKm, qv::ColorRgb{0.0f, float(128.0 / 255.0), 0.0f}, 100.0,
                       1.0);  // the galactic centre
    figure.rings = {qv::kSunMapRimKm};
    figure.spokes = {0.0, 90.0, 180.0, 270.0};
    figure.spokeLabels = {"0", "90", String(31, ' ') + "180 and -180 Galactic Longitude", "-90"};
    const qv::ColorRgb red{1.0f, 0.0f, 0.0f};
    // 1.4 times the rim radius of 7.3788e17 km, which puts the quadrant names outside the disc.
    const double textRadius = 1.033032e18;
    // The angles are in radians: 0.9 is about 52 degrees and 2.25 about 129, each inside its
    // quadrant, and the negative ones mirror them on the other side.
    const struct {
        double angle;
        const char* text;
        qv::TextAlignH hAlign;
    } quadrants[] = {{0.9, "Quadrant 1", qv::TextAlignH::Left},
                     {2.25, "Quadrant 2", qv::TextAlignH::Left},
                     {-2.25, "Quadrant 3", qv::TextAlignH::Right},
                     {-0.9, "Quadrant 4", qv::TextAlignH::Right}};
    for (const auto& q : quadrants) {
        qv::PolarText text;
        text.angle = q.angle;
        text.radius = textRadius;
        text.text = q.text;
        text.color = red;
        text.hAlign = q.hAlign;
        text.vAlign = qv::TextAlignV::Middle;
        figure.texts.push_back(std::move(text));
    }
    figure.sideLabel = "Possible Galactic Atomic Hydrogen\n\nSun = Yellow Dot, Galactic Center = Green Dot\n\n";
    // Comes before the rendering, since a clash with an input archive would be noticed too late
    // once the picture is written.
    qv::refuseInputAsOutput(figure.fileName, data.archivePaths);
    qv::renderPolarFigure(plots, figure);
    qv::freePolarFigure(figure);
}

void plotGalArmsGC(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots) {
    if (!plotGate(settings, data, run, 580)) return;
    const String name = "qvBrin580galArmsGC.png";
    printPlottingLine(run, name, kRuleLong);
    qv::printOut("                         galSunRadiusKpc = %s\n", qv::formatFloatRepr(qv::kSunRadiusKpc).c_str());
    qv::Figure figure = qv::newFigure(plots, name);
    qv::Axes& axes = figure.axes;
    axes.faceColor = qv::ColorRgb{0.0f, 0.0f, 0.0f};
    axes.fillFace = true;
    // The image and the colour bar's range come with the drawing (drawArmsGCFigure).
    axes.colorBar = true;
    axes.colorBarLevels = 0;
    axes.colorBarPad = 0.1;
    // Pixel centres lie at 0..400, so half a pixel more on each side shows the border pixels
    // whole. These limits match the extent given to the image in drawArmsGCFigure.
    axes.xMin = -0.5;
    axes.xMax = 400.5;
    axes.xLimitsSet = true;
    // Row 0 (+20 kpc) at the top.
    axes.yMin = 400.5;
    axes.yMax = -0.5;
    axes.yLimitsSet = true;
    const qv::ColorRgb black{0.0f, 0.0f, 0.0f};
    const qv::ColorRgb green{0.0f, float(128.0 / 255.0), 0.0f};
    const qv::ColorRgb yellow{1.0f, 1.0f, 0.0f};
    addPointScatter(axes, 200.0, black, 120.0);
    addPointScatter(axes, 200.0, green, 100.0);  // the galactic centre
    // The Sun's row: (20 + 7.971022488) x 10, the same mapping as in galArmsGCImage.
    addPointScatter(axes, 279.71022488, black, 120.0);
    addPointScatter(axes, 279.71022488, yellow, 100.0);  // the Sun
    static const char* const kTickLabels[] = {"-20", "-15", "-10", "-5", "0", "5", "10", "15", "20"};
    axes.xTicks.clear();
    axes.yTicks.clear();
    axes.xTickLabels.clear();
    axes.yTickLabels.clear();
    for (int k = 0; k <= 8; ++k) {
        axes.xTicks.push_back(50.0 * k);
        // Rows count downwards, so the label -20 belongs to pixel 400 and 20 to pixel 0, while the
        // x ticks run the other way.
        axes.yTicks.push_back(400.0 - 50.0 * k);
        axes.xTickLabels.push_back(kTickLabels[k]);
        axes.yTickLabels.push_back(kTickLabels[k]);
    }
    axes.xTicksSet = true;
    axes.yTicksSet = true;
    axes.xLabel = "Distance (kiloparsecs)";
    axes.yLabel = "Possible Galactic Atomic Hydrogen\n\nGalactic Center = Green Dot, Sun = Yellow Dot";
    axes.grid = false;
    qv::refuseInputAsOutput(figure.fileName, data.archivePaths);
    // The points are gathered now, so the later drawing needs neither the data set nor the plot
    // context; the title placement is copied along for the same reason.
    figure.ownRecord = ArmsGCRecord{std::make_shared<const ArmPoints>(galArmsGCPoints(data)), plots.titlePlacement};
    // The figure is moved away here, so its file name had to be checked beforehand.
    qv::saveFigureDrawnBy(plots, std::move(figure), drawArmsGCFigure);
}

}  // namespace qvbrin
