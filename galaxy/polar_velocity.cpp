/*
 * Turns the averaged matrix or the longitude counts into a polar figure and draws it. The drawing
 * call passes the gate first, then announces the plot, builds the figure, checks its file name,
 * renders it and frees it. Building only reads the data record. The plot number alone selects file
 * name, cell values, ring and side label, so these choices have to agree with each other.
 */
#include "galaxy/polar_velocity.h"

#include "explorer_common/explorer_output.h"
#include "galaxy/plot_gate.h"
#include "galaxy/plot_items.h"
#include "runtime/text.h"

namespace qvbrin {

namespace {

const char kSideLabel520[] =
    "Increasing Radius Is Increasing \"Velocity\",\n\nIncreasing Radius Is Increasing Receding,\n\n"
    "Increasing Radius Is Decreasing Doppler Frequency\n\n";
const char kSideLabel521[] =
    "Decreasing Radius Is Increasing \"Velocity\",\n\nDecreasing Radius Is Increasing Receding,\n\n"
    "Decreasing Radius Is Decreasing Doppler Frequency\n\n";

void addText(qv::PolarFigure& figure, double angle, double radius, const char* text, qv::ColorRgb color,
             qv::TextAlignH hAlign) {
    // Positions are polar: the angle is in radians from straight down, unlike the spokes, which
    // are in degrees, and the radius is in velocity bins.
    qv::PolarText item;
    item.angle = angle;
    item.radius = radius;
    item.text = text;
    item.color = color;
    item.hAlign = hAlign;
    item.vAlign = qv::TextAlignV::Baseline;
    figure.texts.push_back(std::move(item));
}

}  // namespace

String velGLonPolarFileName(uint32_t plotNumber) {
    if (plotNumber == 520) return "qvBrin520velGLonPolarI.png";
    if (plotNumber == 521) return "qvBrin521velGLonPolarD.png";
    return "qvBrin529velGLonPolarCount.png";
}

qv::PolarFigure velGLonPolarFigure(const GalDataSet& data, const String& title, uint32_t plotNumber) {
    qv::PolarFigure figure;
    qv::initPolarFigure(figure);
    figure.fileName = velGLonPolarFileName(plotNumber);
    figure.title = title;
    const int64_t bins = data.fileFreqBinQty;
    const bool counts = plotNumber != 520 && plotNumber != 521;
    figure.angleCount = int32_t(kLonColumns);
    figure.radialCount = int32_t(bins);
    // One angle row after the other, bins cells each. The matrix is stored the other way round,
    // 361 longitudes for each bin, so the loops below transpose it.
    figure.values.resize(size_t(kLonColumns * bins));
    // Smallest and largest cell; a NaN cell is passed over.
    double lo = 1e300, hi = -1e300;
    for (int64_t k = 0; k < kLonColumns; ++k) {
        for (int64_t b = 0; b < bins; ++b) {
            double v = 0.0;
            // The count does not depend on b, so a longitude has one colour along its whole
            // radius. For the spectra, with 256 bins, k = 180 and b = 10, plot 520 reads element
            // 10 x 361 + 180 = 3790, while 521 reads row 245, element 88625.
            if (counts)
                v = double(data.velGLonP180Count[size_t(k)]);
            else
                v = data.velGLonP180[size_t((plotNumber == 520 ? b : bins - 1 - b) * kLonColumns + k)];
            figure.values[size_t(k * bins + b)] = v;
            if (v < lo) lo = v;
            if (v > hi) hi = v;
        }
    }
    figure.vMin = figure.colourBarMin = lo;
    figure.vMax = figure.colourBarMax = hi;
    const double n = double(bins);
    // Cell b is centred on radius b and reaches half a bin to each side, so these limits hold
    // exactly the whole cells 0 to n - 1.
    figure.rMin = -0.5;
    figure.rMax = n - 0.5;
    // The count plot's ring lies just beyond the last cell; with fewer than
    // 555 bins it falls outside the rim and is not drawn.
    figure.rings = {counts ? n : n * 0.5};
    figure.spokes = {90.0, 180.0, 270.0, 360.0};
    // Each label is the spoke's angle minus 180: 90 gives -90 and 270 gives 90. At 360 the first
    // and last rows meet, hence the double label.
    figure.spokeLabels = {"-90", "0", "90", "180 and -180"};
    const qv::ColorRgb red{1.0f, 0.0f, 0.0f};
    const qv::ColorRgb blue{0.0f, 0.0f, 1.0f};
    // Both text radii lie outside the rim in a usual figure: with 256 bins they are 281.6 and
    // 267.5, against a rim at 255.5.
    const double quadrantRadius = n * 1.1;
    const double noteRadius = n * 1.1 * 0.95;
    // The angle has to fall inside the quadrant named: -2.55 radians is -146 degrees, the same
    // direction as 214, which is longitude 34. Texts on the left half are right-aligned and those
    // on the right half left-aligned, so they grow away from the disc.
    addText(figure, -2.55, quadrantRadius, "Quadrant 1", red, qv::TextAlignH::Right);
    addText(figure, -0.6, quadrantRadius, "Quadrant 2", red, qv::TextAlignH::Right);
    addText(figure, 0.6, quadrantRadius, "Quadrant 3", red, qv::TextAlignH::Left);
    addText(figure, 2.55, quadrantRadius, "Quadrant 4", red, qv::TextAlignH::Left);
    addText(figure, -3.05, noteRadius, "Toward", blue, qv::TextAlignH::Right);
    addText(figure, 3.05, noteRadius, "Galactic Center", blue, qv::TextAlignH::Left);
    if (!counts) addText(figure, -2.2, noteRadius, "Sun at\nCenter", blue, qv::TextAlignH::Right);
    figure.bottomLabel = "Galactic Longitude (degrees) of Spectra";
    if (plotNumber == 520)
        figure.sideLabel = kSideLabel520;
    else if (plotNumber == 521)
        figure.sideLabel = kSideLabel521;
    else
        figure.sideLabel = "Velocity Data Counts by Galactic Longitude\n\nVelocity Count Sum = " +
                           qv::formatThousands(data.velGLonP180CountSum) +
                           qv::formatString("\n\nVelocity Count Nonzero = %lld of 361\n\n",
                                            (long long)data.velGLonP180CountNonzero);
    return figure;
}

void qvBrinPlotVelGLonPolar(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots,
                            uint32_t plotNumber) {
    if (!plotGate(settings, data, run, plotNumber)) return;
    const String name = velGLonPolarFileName(plotNumber);
    printPlottingLine(run, name, kRuleLong);
    qv::PolarFigure figure = velGLonPolarFigure(data, run.plotTitleText, plotNumber);
    // Stands before the rendering, because a clash with an archive has to end the run before
    // anything is drawn to that name.
    qv::refuseInputAsOutput(figure.fileName, data.archivePaths);
    qv::renderPolarFigure(plots, figure);
    qv::freePolarFigure(figure);
}

}  // namespace qvbrin
