/*
 * Turns the velocity bins of one centre longitude into distances from the Sun and draws the
 * spectra at those places. The polar plots use the distances from kinematicDistance directly, in
 * km. For the arm maps armMapGrid converts them to kpc points with pushArmPoints and interpolates
 * these onto a square grid. startArmMapGrids can compute the grids ahead on a helper thread that
 * writes data.armMapGrids, so finishArmMapGrids must return before anyone reads them.
 * plotGalArmsSunImage does that wait, computes a grid itself when none is ready, and passes the
 * same grid on to the CSV writers.
 */
#include "glon/arms.h"

#include <array>
#include <cmath>

#include "explorer_common/csv_numbers.h"
#include "explorer_common/explorer_output.h"
#include "plot/polar_figure.h"
#include "explorer_common/rotation_model.h"
#include "explorer_common/triangle_fill.h"
#include "glon/plot_gate.h"
#include "glon/plots.h"
#include "plot/polar_figure.h"
#include "runtime/fatal_exit.h"
#include "runtime/platform.h"
#include "runtime/text.h"
#include "runtime/units.h"
#include "runtime/work_pieces.h"

namespace qvlumi {

namespace {

// Arm-map grid: 401 x 401 cells of 0.1 kpc.
constexpr int64_t kGridSide = 401;
constexpr double kCellsPerKpc = 10.0;
// A polar marker of area 1 square point, in pixels.
constexpr double kPolarDataMarkerPx = 10.416666666666668;
// The fallback fan: 371 points per latitude from the Sun out to 37 kpc.
constexpr int32_t kFanSteps = 370;
constexpr double kFanLengthKpc = 37.0;

const char* const kTicks20[] = {"-20", "-15", "-10", "-5", "0", "5", "10", "15", "20"};
const char* const kTicks40[] = {"-40", "-35", "-30", "-25", "-20", "-15", "-10", "-5", "0"};
// Labels for an axis that spans -20 to 20 kpc on the grid but shows latitudes spread five times:
// 20 / 5 = 4.
const char* const kTicks4[] = {"  -4", "-3", "-2", "-1", "0", "1", "2", "3", "4"};
const char kArmsLabel[] = "Possible Galactic Atomic Hydrogen\n\nSun = Yellow Dot";
const char kArmsLabelMag5[] = "Possible Galactic Atomic Hydrogen\n\nSun = Yellow Dot, GLat Magnification = 5";

// What differs between the three arm maps.
struct ArmMapForm {
    // The strings and label tables are literals or static arrays, so the form may be copied and
    // kept freely.
    const char* name;
    int32_t farStart, farEnd;
    double farMagnification;
    int32_t nearStart, nearEnd;  // the near set keeps magnification 1
    double offset;               // kpc along the sight line at grid column 0
    // Equals offset * kCellsPerKpc, the column of distance 0: 20 kpc gives 200, 40 kpc gives 400.
    // Change the two together, or the Sun is drawn away from the origin of the points.
    double sunColumn;
    bool verticalLine;
    const char* const* xTickLabels;
    const char* const* yTickLabels;
    const char* yLabel;
};

// Plot 582 moves the Sun to the right edge, so the 401 columns cover 40 kpc in front of it instead
// of 20 kpc on either side. Any number other than 581 and 582 gets the form of plot 580.
ArmMapForm armMapForm(int32_t plotNumber) {
    switch (plotNumber) {
        case 581:
            return {"qvLumi581galArmsSunIMag5", -18, 18, 5.0, -18, 18, 20.0, 200.0, true, kTicks20, kTicks4,
                    kArmsLabelMag5};
        case 582:
            return {"qvLumi582galArmsSunRIMag5", -18, 18, 5.0, -90, 90, 40.0, 400.0, false, kTicks40, kTicks4,
                    kArmsLabelMag5};
        default:
            return {"qvLumi580galArmsSunI", -90, 90, 1.0, -90, 90, 20.0, 200.0, true, kTicks20, kTicks20, kArmsLabel};
    }
}

bool anyDistance(const DoubleArray& distances) {
    for (double d : distances)
        if (!std::isnan(d)) return true;
    return false;
}

// The smallest value, NaN skipped, starting from 1e300.
double smallestValue(const DoubleArray& values) {
    double m = 1e300;
    for (double v : values)
        if (v < m) m = v;
    return m;
}

// The plot's file name with its last three characters replaced by "csv".
String csvFileName(const String& pngName) { return pngName.substr(0, pngName.size() - 3) + "csv"; }

void openCsv(qv::OutputFile& out, const String& name, const RunState& run) {
    qv::openExplorerOutput(out, name, run.archivePaths, "Can not open " + qv::echoWord(name));
}

// Plot 580's report lines, threshold update and CSV file.
void write580Csv(const Settings& settings, const GLonDataSet& data, RunState& run, const DoubleArray& zi, double vMin,
                 double vMax, const String& pngName) {
    qv::printOut("================== qvLumi580CsvFrac = %s      qvLumi580Csv = %s\n"
                 "================== np.nanmax(zi) = %s\n================== np.nanmin(zi) = %s\n",
                 qv::formatFloatRepr(settings.qvLumi580CsvFrac).c_str(),
                 qv::formatFloatRepr(run.csv580Threshold).c_str(), qv::formatFloatRepr(vMax).c_str(),
                 qv::formatFloatRepr(vMin).c_str());
    // A fraction above -9999 replaces the threshold by a level within this grid's own range: with
    // vMin 1.0, vMax 1.8 and fraction 0.25 it becomes 1.2. The result stays in run, and is
    // computed anew from each grid while the fraction is in use.
    if (settings.qvLumi580CsvFrac > -9999.0) run.csv580Threshold = vMin + settings.qvLumi580CsvFrac * (vMax - vMin);
    qv::printOut("================== qvLumi580CsvFrac = %s      qvLumi580Csv = %s\n",
                 qv::formatFloatRepr(settings.qvLumi580CsvFrac).c_str(),
                 qv::formatFloatRepr(run.csv580Threshold).c_str());
    const double threshold = run.csv580Threshold;
    // Written as a negated comparison so that a NaN threshold also means no file.
    if (!(threshold > -9999.0)) return;
    double lo = 0.0, hi = 0.0;
    bool any = false;
    // A first pass finds the range of the passing cells, which the second pass needs to scale the
    // last CSV field to 0..1. A cell equal to the threshold passes in both.
    for (double cell : zi) {
        if (std::isnan(cell) || cell < threshold) continue;
        if (!any || cell < lo) lo = cell;
        if (!any || cell > hi) hi = cell;
        any = true;
    }
    qv::OutputFile csv;
    openCsv(csv, csvFileName(pngName), run);
    // Two opposite corners of the cube that holds every possible point, since grid offsets from
    // the Sun run from -200 to 200. They give the file the same extent whichever cells pass, and
    // are written even when none does.
    qv::writeCsvRow(csv, std::array{200.0, 200.0, 200.0, 0.0});
    qv::writeCsvRow(csv, std::array{-200.0, -200.0, -200.0, 0.0});
    const double L = data.gLonCenter * qv::kPi / 180.0;
    const double sinL = std::sin(L), cosL = std::cos(L);
    for (int64_t r = 0; r < kGridSide; ++r) {
        for (int64_t k = 0; k < kGridSide; ++k) {
            const double cell = zi[size_t(r * kGridSide + k)];
            if (std::isnan(cell) || cell < threshold) continue;
            // Rotates the map's sight line to its galactic longitude, in units of 0.1 kpc with the
            // Sun at the origin. At longitude 90, row 150 and column 100, a place 10 kpc out and 5
            // kpc above the plane, becomes about -100, 0, 50. With lo 1.2 and hi 1.8 a cell of 1.5
            // gets 0.5 as its last field.
            qv::writeCsvRow(csv, std::array{double(k - 200) * sinL, double(200 - k) * cosL, double(200 - r),
                                            (cell - lo) / (hi - lo)});
        }
    }
    qv::finishExplorerOutput(csv);
}

// Plot 582's CSV file: grid positions from the largest passing row and column.
void write582Csv(const Settings& settings, const RunState& run, const DoubleArray& zi, const String& pngName) {
    const double threshold = settings.qvLumi582Csv;
    if (!(threshold > -9999.0)) return;
    int64_t maxRow = -1, maxCol = -1;
    for (int64_t r = 0; r < kGridSide; ++r)
        for (int64_t k = 0; k < kGridSide; ++k) {
            const double cell = zi[size_t(r * kGridSide + k)];
            if (std::isnan(cell) || cell < threshold) continue;
            maxRow = std::max(maxRow, r);
            maxCol = std::max(maxCol, k);
        }
    // No passing cell means no file at all, unlike plot 580, which still writes its two corner
    // rows.
    if (maxRow < 0) return;
    qv::OutputFile csv;
    openCsv(csv, csvFileName(pngName), run);
    for (int64_t r = 0; r < kGridSide; ++r) {
        for (int64_t k = 0; k < kGridSide; ++k) {
            const double cell = zi[size_t(r * kGridSide + k)];
            if (std::isnan(cell) || cell < threshold) continue;
            // The first field counts columns back from the largest passing one, so it is never
            // negative; the second is measured from half the largest passing row. With maxCol 390
            // and maxRow 220, row 110 and column 290 give 100 and 0. The value is written
            // unscaled.
            qv::writeCsvRow(csv, std::array{double(maxCol - k), double(maxRow) * 0.5 - double(r), cell});
        }
    }
    qv::finishExplorerOutput(csv);
}

// One scatter point of the arm map at (x, 200): a disc of the marker area
// (square points) in one colour.
void addPointScatter(qv::Axes& axes, double x, qv::ColorRgb color, double area) {
    qv::ScatterSeries series;
    series.x = {x};
    // Row 200 is the galactic plane: (0 + 20) * kCellsPerKpc.
    series.y = {200.0};
    series.color = color;
    series.markerKind = 1;
    series.markerSize = qv::polarMarkerSize(area);
    qv::addScatterSeries(axes, std::move(series));
}

}  // namespace

// The result has one entry per velocity bin, in the order of velocityAxis, so callers use the same
// index j for the distance and the spectrum value. Each entry is either NaN or not negative. A bin
// count below zero is treated as zero and gives an empty list.
DoubleArray kinematicDistance(const GLonDataSet& data, int32_t farNear, double radiusCutFactor, bool inKpc) {
    const qv::SightLine line = qv::sightLine(data.gLonCenter, qv::SineSquareOrder::SquareFirst);
    const double radiusLimit = qv::kSunRadiusKm * radiusCutFactor;
    const int64_t bins = data.fileFreqBinQty > 0 ? data.fileFreqBinQty : 0;
    DoubleArray result(size_t(bins), 0.0);
    for (int64_t j = 0; j < bins; ++j) {
        const qv::KinematicDistances k = qv::kinematicDistances(line, data.velocityAxis[size_t(j)]);
        // A factor of 0 turns the cut off, as the polar plots do; the arm maps pass 4.0. The limit
        // is compared in km, before any change to kpc.
        const bool cut = radiusCutFactor > 0.0 && (k.radius > radiusLimit || k.radius < -radiusLimit);
        double d = farNear > 0 ? k.farKm : k.nearKm;
        if (cut || k.radius < 0.0 || k.q2 < 0.0) d = NAN;
        if (inKpc) d *= qv::kKpcPerKm;
        // NaN set above fails this comparison and passes through unchanged, so only negative
        // distances are newly dropped here.
        result[size_t(j)] = d < 0.0 ? NAN : d;
    }
    return result;
}

// distances must come from the same data set, with an entry for each of its bins. Points are
// appended to what the set already holds, which lets armMapGrid join the far and near sets.
void pushArmPoints(const GLonDataSet& data, ArmPointSet& set, const DoubleArray& distances, int32_t latStart,
                   int32_t latEnd, double magnification) {
    const int64_t bins = data.fileFreqBinQty;
    for (int32_t b = latStart; b <= latEnd; ++b) {
        if (!(data.velGLatP90Count[size_t(b + 90)] > 0)) continue;
        // The latitude limit of 18 for the magnified sets comes from here: 18 * 5 = 90 degrees, so
        // the spread points still lie in the half plane in front of the Sun.
        const double theta = (double(b) * qv::kArmRadiansPerDegree) * magnification;
        const double c = std::cos(theta), s = std::sin(theta);
        for (int64_t j = 0; j < bins; ++j) {
            const double d = distances[size_t(j)];
            if (std::isnan(d)) continue;
            // Positive latitudes get a negative x, because row 0 is the top of the map. Latitude
            // 30 at 10 kpc without magnification gives x = -5 and y = 8.66.
            set.x.push_back(-d * s);
            set.y.push_back(d * c);
            // Rows of velGLatP90 are velocity bins and columns are latitudes, with latitude -90 in
            // column 0.
            set.value.push_back(data.velGLatP90[size_t(j * kLatColumns + b + 90)]);
        }
    }
}

DoubleArray armMapGrid(const GLonDataSet& data, int32_t plotNumber) {
    const ArmMapForm form = armMapForm(plotNumber);
    const DoubleArray far = kinematicDistance(data, 1, 4.0, true);
    const DoubleArray near = kinematicDistance(data, -1, 4.0, true);
    ArmPointSet points;
    const bool farAny = anyDistance(far), nearAny = anyDistance(near);
    if (farAny) pushArmPoints(data, points, far, form.farStart, form.farEnd, form.farMagnification);
    if (nearAny) pushArmPoints(data, points, near, form.nearStart, form.nearEnd, 1.0);
    if ((!farAny && !nearAny) || data.fileFreqBinQty <= 0) {
        // No bin has a distance: a fan over the near set's latitudes, all at
        // the data minimum, so the map still shows where the sight lines run.
        const double minimum = smallestValue(data.velGLatP90);
        points = ArmPointSet{};
        for (int32_t b = form.nearStart; b <= form.nearEnd; ++b) {
            const double theta = double(b) * qv::kArmRadiansPerDegree;
            for (int32_t k = 0; k <= kFanSteps; ++k) {
                // t runs from 0 down to -37 in steps of 0.1; its sign and the minus before the
                // cosine cancel, so the fan has the same orientation as pushArmPoints.
                const double t = double(k) * kFanLengthKpc / -double(kFanSteps);
                points.x.push_back(std::sin(theta) * t);
                points.y.push_back(t * -std::cos(theta));
                points.value.push_back(minimum);
            }
        }
    }
    // Grid positions: column from the distance along the sight line, row
    // from the distance across the plane.
    DoubleArray us(points.x.size()), vs(points.x.size());
    for (size_t k = 0; k < points.x.size(); ++k) {
        // A point 10 kpc out lands in column 100 with offset 20 and in column 300 with offset 40;
        // x = -5 lands in row 150. Points may fall outside 0..400 and are passed on all the same.
        us[k] = (form.offset - points.y[k]) * kCellsPerKpc;
        vs[k] = (points.x[k] + 20.0) * kCellsPerKpc;
    }
    return qv::interpolateLinearOnGrid(us, vs, points.value, qv::GridShape{kGridSide, kGridSide, 0.0});
}

void computeArmMapGrids(const Settings& settings, GLonDataSet& data) {
    constexpr int32_t kFirstMap = 580, kMaps = 3;
    bool wanted[kMaps];
    for (int32_t k = 0; k < kMaps; ++k) {
        const int32_t number = kFirstMap + k;
        wanted[k] = settings.qvLumiPlotRangeL[0] <= number && number <= settings.qvLumiPlotRangeL[1] &&
                    data.velGLatP90CountSum != 0;
        // Emptied for every map, wanted or not: plotGalArmsSunImage takes an empty grid as not
        // computed, and a grid left from an earlier centre would be drawn as this one's.
        data.armMapGrids[k] = DoubleArray{};
    }
    const GLonDataSet& source = data;
    DoubleArray grids[kMaps];
    // Each piece writes only its own element of the local array and reads the data set through a
    // const reference, so the pieces need no lock. The data set is changed again only in the loop
    // after them.
    qv::runPieces(kMaps, std::min(kMaps, qv::helperThreadCount()), [&](int64_t k) {
        if (wanted[k]) grids[k] = armMapGrid(source, kFirstMap + int32_t(k));
    });
    for (int32_t k = 0; k < kMaps; ++k) data.armMapGrids[k] = std::move(grids[k]);
}

namespace {

// Leaves task.pending alone; that flag belongs to the thread that starts and finishes the task.
void* armMapGridsThread(void* arg) {
    ArmMapGridsTask& task = *static_cast<ArmMapGridsTask*>(arg);
    computeArmMapGrids(*task.settings, *task.data);
    return nullptr;
}

// A fatal exit on the main thread while the grids are computed waits for
// them, so that nothing still reads the data set while the program ends.
void joinArmMapGridsOnFatalExit(void* task) {
    ArmMapGridsTask& pending = *static_cast<ArmMapGridsTask*>(task);
    if (!pending.pending) return;
    qv::joinThread(pending.thread);
    // Cleared so that a later finishArmMapGrids does not join the same thread a second time.
    pending.pending = false;
}

}  // namespace

void startArmMapGrids(ArmMapGridsTask& task, const Settings& settings, GLonDataSet& data) {
    // The task has room for one thread, so an earlier computation must end before its handle and
    // pointers are overwritten.
    finishArmMapGrids(task);
    task.settings = &settings;
    task.data = &data;
    // The pointers are set before this call because the new thread may read them at once. The
    // task, settings and data set must all outlive the thread. When no thread starts, pending
    // stays false and the grids are complete on return.
    task.pending = qv::startThread(task.thread, armMapGridsThread, &task);
    if (task.pending)
        qv::registerFatalCleanup(joinArmMapGridsOnFatalExit, &task);
    else
        computeArmMapGrids(settings, data);
}

void finishArmMapGrids(ArmMapGridsTask& task) {
    if (!task.pending) return;
    // Has to name the same function and task as the registration, otherwise the cleanup list keeps
    // a pointer to a task that is already done.
    qv::unregisterFatalCleanup(joinArmMapGridsOnFatalExit, &task);
    qv::joinThread(task.thread);
    task.pending = false;
}

void plotGalArmsSunPolar(const Settings& settings, const GLonDataSet& data, RunState& run, qv::PlotContext& plots,
                         int32_t plotNumber) {
    if (!plotGate(settings, data, run, plotNumber)) return;
    const bool magnified = plotNumber == 571;
    const String fileName = plotFileName(magnified ? "qvLumi571galArmsSunMag5" : "qvLumi570galArmsSun",
                                         data.gLonCenter, settings.qvLumiGalCrossingGLonNear);
    printPlottingLine(run, fileName);

    qv::PolarFigure figure;
    qv::initPolarFigure(figure);
    figure.fileName = fileName;
    figure.title = data.plotTitle;
    figure.sideLabel = magnified
                           ? "Possible Galactic Atomic Hydrogen\n\nSun = Yellow Dot, GLat Magnification = 5\n\n"
                           : "Possible Galactic Atomic Hydrogen\n\nSun = Yellow Dot\n\n";
    figure.rMin = 0.0;
    figure.rMax = qv::kSunMapRimKm;
    figure.angleZeroLeft = true;
    figure.discRed = figure.discGreen = figure.discBlue = 0.0f;
    figure.colourBarGradient = true;
    figure.colourBarMin = 0.0;
    figure.colourBarMax = 1.0;
    figure.rings = {qv::kSunMapRimKm};
    // Angles grow with falling latitude, see the minus sign below, so the spoke at 90 degrees
    // carries the lowest latitude and the one at 270 the highest.
    figure.spokes = {0.0, 90.0, 180.0, 270.0};
    figure.spokeLabels = {"0",
                          magnified ? "                           -18 Galactic Latitude"
                                    : "                           -90 Galactic Latitude",
                          "", magnified ? "18" : "90"};

    const int32_t latLimit = magnified ? 18 : 90;
    const double magnification = magnified ? 5.0 : 1.0;
    const int64_t bins = data.fileFreqBinQty;
    for (int32_t farNear : {1, -1}) {
        // No radius cut and km, unlike the arm maps, to match the rim, which is also in km.
        const DoubleArray distances = kinematicDistance(data, farNear, 0.0, false);
        for (int32_t b = -latLimit; b <= latLimit; ++b) {
            if (!(data.velGLatP90Count[size_t(b + 90)] > 0)) continue;
            qv::printOut("============== gLatDeg = %d\n", b);
            qv::PolarSeries series;
            series.color = qv::ColorRgb{0.0f, 0.0f, 0.0f};
            series.markerSize = kPolarDataMarkerPx;
            series.alpha = 0.75;
            const double angle = (double(b) * -qv::kArmRadiansPerDegree) * magnification;
            bool any = false;
            double lo = 0.0, hi = 0.0;
            for (int64_t j = 0; j < bins; ++j) {
                const double value = data.velGLatP90[size_t(j * kLatColumns + b + 90)];
                // Bins without a distance are pushed too, with a NaN radius, so that the three
                // lists stay the same length and in step.
                series.angle.push_back(angle);
                series.radius.push_back(distances[size_t(j)]);
                series.values.push_back(value);
                // The colour range: bins with a distance; a NaN value is left out.
                if (std::isnan(distances[size_t(j)]) || std::isnan(value)) continue;
                if (!any) {
                    lo = hi = value;
                    any = true;
                }
                if (value < lo) lo = value;
                if (value > hi) hi = value;
            }
            // The range covers this latitude and this far or near set alone, so equal colours in
            // two series need not mean equal values. It stays 0 to 0 when no bin counts.
            series.vMin = lo;
            series.vMax = hi;
            figure.series.push_back(std::move(series));
        }
    }
    // The larger black disc goes in before the yellow one, to leave a dark rim around the Sun.
    qv::addPointMarker(figure, qv::ColorRgb{0.0f, 0.0f, 0.0f}, 120.0, 0.75);
    qv::addPointMarker(figure, qv::ColorRgb{1.0f, 1.0f, 0.0f}, 100.0, 1.0);
    qv::refuseInputAsOutput(fileName, run.archivePaths);
    qv::renderPolarFigure(plots, std::move(figure));
}

void plotGalArmsSunImage(const Settings& settings, const GLonDataSet& data, RunState& run, qv::PlotContext& plots,
                         int32_t plotNumber) {
    if (!plotGate(settings, data, run, plotNumber)) return;
    const ArmMapForm form = armMapForm(plotNumber);
    const String fileName = plotFileName(form.name, data.gLonCenter, settings.qvLumiGalCrossingGLonNear);
    printPlottingLine(run, fileName);

    // Computed for this centre by computeArmMapGrids, else here.
    finishArmMapGrids(run.armMapGrids);
    const DoubleArray& ready = data.armMapGrids[size_t(plotNumber - 580)];
    const DoubleArray computed = ready.empty() ? armMapGrid(data, plotNumber) : DoubleArray{};
    // Refers to one of the two grids without copying it; computed lives until the end of the
    // function, so the reference stays valid for the CSV writers.
    const DoubleArray& zi = ready.empty() ? computed : ready;
    // The range 0 to 1 remains when every cell is NaN.
    double vMin = 0.0, vMax = 1.0;
    bool any = false;
    for (double cell : zi) {
        if (std::isnan(cell)) continue;
        if (!any || cell < vMin) vMin = cell;
        if (!any || cell > vMax) vMax = cell;
        any = true;
    }

    qv::Figure figure = qv::newFigure(plots, fileName);
    qv::Axes& axes = figure.axes;
    axes.fillFace = true;
    axes.faceColor = qv::ColorRgb{0.0f, 0.0f, 0.0f};
    // The half-cell margins put cell centres on whole numbers, so ticks, lines and the Sun can use
    // row and column numbers directly.
    qv::addHeatImage(axes, qv::newHeatImage(int32_t(kGridSide), int32_t(kGridSide), zi, -0.5, 400.5, -0.5, 400.5,
                                            vMin, vMax));
    axes.xMin = -0.5;
    axes.xMax = 400.5;
    // The larger limit is the lower one, which puts row 0 and the positive latitudes at the top.
    axes.yMin = 400.5;
    axes.yMax = -0.5;
    axes.xLimitsSet = axes.yLimitsSet = true;
    axes.colorBar = true;
    axes.colorBarMin = vMin;
    axes.colorBarMax = vMax;
    axes.colorBarLevels = 0;
    axes.colorBarPad = 0.1;
    const qv::ColorRgb white{1.0f, 1.0f, 1.0f};
    qv::addAxisLine(axes, true, 200.0, white, kReferenceLineWidthPx);
    if (form.verticalLine) qv::addAxisLine(axes, false, 200.0, white, kReferenceLineWidthPx);
    addPointScatter(axes, form.sunColumn, qv::ColorRgb{0.0f, 0.0f, 0.0f}, 120.0);
    addPointScatter(axes, form.sunColumn, qv::ColorRgb{1.0f, 1.0f, 0.0f}, 100.0);
    // One tick every 50 cells, or 5 kpc. The y ticks start at row 400, the bottom, so that the
    // first label, the most negative one, stands there.
    for (int k = 0; k < 9; ++k) {
        axes.xTicks.push_back(50.0 * k);
        axes.xTickLabels.push_back(form.xTickLabels[k]);
        axes.yTicks.push_back(400.0 - 50.0 * k);
        axes.yTickLabels.push_back(form.yTickLabels[k]);
    }
    axes.xTicksSet = axes.yTicksSet = true;
    axes.xLabel = "Distance (kiloparsecs)";
    axes.yLabel = form.yLabel;
    saveLumiFigure(plots, std::move(figure), run);

    if (plotNumber == 580) write580Csv(settings, data, run, zi, vMin, vMax, fileName);
    if (plotNumber == 582) write582Csv(settings, run, zi, fileName);
}

}  // namespace qvlumi
