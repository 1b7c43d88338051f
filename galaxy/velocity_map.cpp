/*
 * Computes the velocity axis of the run's spectra and draws the velocity-longitude map, with an
 * optional CSV copy of the mesh. plotPrep has to come first: it stores the frequency step, centre,
 * velocity span and axis in the data set, and the header line of the CSV is made from that axis.
 * plotVelGLon asks the plot gate, prints the statistics of the mesh, saves the figure and, if the
 * setting is on, has velGLonMeshText turn the same mesh into text.
 */
#include "galaxy/velocity_map.h"

#include "explorer_common/array_text.h"
#include "explorer_common/explorer_containers.h"
#include "explorer_common/explorer_output.h"
#include "explorer_common/velocity_axis.h"
#include "galaxy/plot_gate.h"
#include "galaxy/plot_items.h"
#include "runtime/files.h"
#include "runtime/text.h"

namespace qvbrin {

namespace {

const char kMapFileName[] = "qvBrin510velGLon.png";
const char kMeshFileName[] = "qvBrin510velGLonMsh.csv";

// One CSV row: the values in one common layout, blanks and brackets removed.
String meshRow(const DoubleArray& values) {
    String text = qv::formatArrayValues(values.data(), int32_t(values.size()));
    String row;
    row.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '[' && c != ']') row.push_back(c);
    return row;
}

void writeMeshFile(const GalDataSet& data) {
    qv::printOut("\n                         writing %s\n", kMeshFileName);
    qv::OutputFile out;
    qv::openExplorerOutput(out, kMeshFileName, data.archivePaths, String("Can not open ") + kMeshFileName);
    qv::writeOutput(out, velGLonMeshText(data));
    qv::finishExplorerOutput(out);
}

}  // namespace

String plotTitleText(const GalDataSet& data) {
    return qv::plotTitleText(data.fileNameLast, data.fileObsName, "qvBrin");
}

void plotPrep(GalDataSet& data, RunState& run) {
    qv::printOut("\n   plotPrep ===============\n");
    // N bins have N - 1 gaps between the first and the last frequency: 5 bins from 1419 to 1421
    // give a step of 0.5, not 0.4. A finite step needs at least two bins.
    data.freqStep = (data.fileFreqMax - data.fileFreqMin) / double(data.fileFreqBinQty - 1);
    const double dopplerSpanD2 = (data.fileFreqMax - data.fileFreqMin) * 0.5;
    data.freqCenter = (data.fileFreqMax + data.fileFreqMin) * 0.5;
    qv::printOut("                         freqStep = %s\n                         dopplerSpanD2 = %s\n"
                 "                         freqCenter = %s\n",
                 qv::formatFloatRepr(data.freqStep).c_str(), qv::formatFloatRepr(dopplerSpanD2).c_str(),
                 qv::formatFloatRepr(data.freqCenter).c_str());
    run.plotTitleText = plotTitleText(data);
    data.velocitySpanMax = qv::velocitySpanMax(data.fileFreqMin, data.fileFreqMax);
    qv::printOut("                         velocitySpanMax = %s\n", qv::formatFloatRepr(data.velocitySpanMax).c_str());
    // Uses the span stored just above, so the two assignments can not change places.
    data.velocityAxis = qv::velocityAxisValues(data.velocitySpanMax, data.fileFreqBinQty);
}

String velGLonMeshText(const GalDataSet& data) {
    const int64_t rows = data.fileFreqBinQty;
    // The leading comma leaves the first cell empty, so that the velocities stand above the values
    // and not above the longitude labels.
    String text = "," + meshRow(data.velocityAxis) + "\n";
    DoubleArray column(size_t(rows > 0 ? rows : 0));
    for (int64_t c = 0; c < kLonColumns; ++c) {
        // The mesh holds one row per velocity bin, so the spectrum of one longitude is gathered
        // with a stride of kLonColumns. Column 0 is longitude -180 and is labelled "-180.,";
        // column 180 is longitude 0.
        for (int64_t r = 0; r < rows; ++r) column[size_t(r)] = data.velGLonP180[size_t(r * kLonColumns + c)];
        text += qv::formatString("%d.,", int(c - 180));
        text += meshRow(column);
        text += "\n";
    }
    text += "\n";
    return text;
}

void plotVelGLon(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots) {
    if (!plotGate(settings, data, run, 510)) return;
    printPlottingLine(run, kMapFileName, kRuleLong);
    double largest = -1e300, smallest = 1e300;
    // NaN fails both comparisons and leaves the extremes alone; the mean below divides by the full
    // size of the mesh.
    for (double v : data.velGLonP180) {
        if (v > largest) largest = v;
        if (v < smallest) smallest = v;
    }
    const double count = double(data.velGLonP180.size());
    const double mean = qv::pairwiseSumContiguous(data.velGLonP180.data(), int64_t(data.velGLonP180.size())) / count;
    qv::printOut("                         velGLonP180CountNonzero = %lld of 361\n\n"
                 "                         np.nanmax(velGLonP180) = %s\n"
                 "                         np.mean(velGLonP180) = %s\n"
                 "                         np.nanmin(velGLonP180) = %s\n",
                 (long long)data.velGLonP180CountNonzero, qv::formatFloatRepr(largest).c_str(),
                 qv::formatFloatRepr(mean).c_str(), qv::formatFloatRepr(smallest).c_str());

    qv::Figure figure = qv::newFigure(plots, kMapFileName);
    qv::Axes& axes = figure.axes;
    addVelGLonBackground(axes, data);
    axes.grid = false;
    axes.yLabel = "Interpolated Velocity (km/s) by Galactic Longitude" + velocityCountSumLabel(data, "=");
    saveGalaxyFigure(plots, std::move(figure), data);

    if (settings.qvBrin510Csv != 0) writeMeshFile(data);
}

}  // namespace qvbrin
