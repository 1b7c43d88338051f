#include "galaxy/driver.h"

#include "explorer_common/command_line.h"
#include "explorer_common/explorer_fatal.h"
#include "explorer_common/explorer_settings.h"
#include "explorer_common/run_texts.h"
#include "galaxy/arm_maps.h"
#include "galaxy/edge_plots.h"
#include "galaxy/longitude_plots.h"
#include "galaxy/longitude_spectra.h"
#include "galaxy/plot_items.h"
#include "galaxy/polar_velocity.h"
#include "galaxy/reader.h"
#include "galaxy/velocity_counts.h"
#include "galaxy/velocity_edges.h"
#include "galaxy/velocity_map.h"
#include "plot/png_writers.h"
#include "runtime/calendar.h"
#include "runtime/platform.h"
#include "runtime/stages.h"
#include "runtime/text.h"

namespace qvbrin {

namespace {

void readDataDirStage(const Settings& s, GalDataSet& d, RunState& r, qv::PlotContext&) {
    readDataDir(s, r.inputNames, d);
}
// The velocity axis and the title of every figure.
void plotPrepStage(const Settings&, GalDataSet& d, RunState& r, qv::PlotContext& p) {
    plotPrep(d, r);
    p.titleText = r.plotTitleText;
}
void stage510(const Settings& s, const GalDataSet& d, RunState& r, qv::PlotContext& p) { plotVelGLon(s, d, r, p); }
void stage519(const Settings& s, const GalDataSet& d, RunState& r, qv::PlotContext& p) {
    plotVelGLonCount(s, d, r, p);
}
// Average and maximum by longitude (516, 517), then the polar forms (520,
// 521, 529).
void stage516To529(const Settings& s, const GalDataSet& d, RunState& r, qv::PlotContext& p) {
    plotVelGLonAvgMax(s, d, r, p, 516, false);
    plotVelGLonAvgMax(s, d, r, p, 517, true);
    for (uint32_t number : {520u, 521u, 529u}) qvBrinPlotVelGLonPolar(s, d, r, p, number);
}
void stage530(const Settings& s, const GalDataSet& d, RunState& r, qv::PlotContext& p) { plotGalDecGLon(s, d, r, p); }
// The edge stage (its own gate, no countdown step), the edge, rotation,
// planet and mass plots, then the arm maps.
void stageEdges(const Settings& s, const GalDataSet& d, RunState& r, qv::PlotContext& p) {
    findVelGLonEdges(s, d, r.edges);
    plotVelGLonEdgesB(s, d, r, p);
    plotVelGLonEdges(s, d, r, p);
    plotGalRot(s, d, r, p);
    plotPlanetRot(s, d, r, p);
    plotGalMass(s, d, r, p);
}
void stageArms(const Settings& s, const GalDataSet& d, RunState& r, qv::PlotContext& p) {
    plotGalArmsSun(s, d, r, p);
    plotGalArmsGC(s, d, r, p);
}
// The spectra blocks: 601 to 604 lower the countdown only when the block
// runs; 605 only when drawn; 610 to 614 only when their block runs; 710
// restarts it.
void stageSpectra(const Settings& s, const GalDataSet& d, RunState& r, qv::PlotContext& p) {
    plotGLonSpectraQuadrants(s, d, r, p);
    plotGLonSpectraEvery4(s, d, r, p);
    plotGLonSpectraCascades(s, d, r, p);
    plotGLonSpectrumEach(s, d, r, p);
}

// The option table over this run's settings.
qv::OptionRoutine optionRoutine(Settings& settings) {
    return [&settings](const String& word, const StringList& words, int64_t index) {
        return qvBrinOptionWord(settings, word, words, index);
    };
}

void printSettingsEcho(const Settings& settings) {
    qv::printOut("\n   qvTKObsName = %s\n\n   qvBrin510Csv = %lld\n   qvBrin540edgesUFile = %s\n"
                 "   qvBrin540edgesLFile = %s\n   qvBrinVelGLonEdgeLevelL = %s\n\n   qvBrin61XGain           = %s\n\n"
                 "   qvBrinPlotRangeL = [%lld, %lld]\n   qvBrinDispGrid   = %lld\n",
                 qv::echoWord(settings.qvTKObsName).c_str(), (long long)settings.qvBrin510Csv,
                 qv::echoWord(settings.qvBrin540edgesUFile).c_str(), qv::echoWord(settings.qvBrin540edgesLFile).c_str(),
                 levelListText(settings).c_str(), qv::formatFloatRepr(settings.qvBrin61XGain).c_str(),
                 (long long)settings.qvBrinPlotRangeL[0], (long long)settings.qvBrinPlotRangeL[1],
                 (long long)settings.qvBrinDispGrid);
}

void printClosingReport(const Settings& settings, const RunState& run) {
    qv::printOut("\n qvBrinVelGLonEdgeLevelL = %s\n qvBrinPlotRangeL = [%lld, %lld]\n", levelListText(settings).c_str(),
                 (long long)settings.qvBrinPlotRangeL[0], (long long)settings.qvBrinPlotRangeL[1]);
    const double elapsed = qv::monotonicSeconds() - run.startSeconds;
    qv::printText(qv::commandClosingText(run.commandString, elapsed, kQvBrinRevisionText) + "\n");
    // The closing banner: five newlines, the two banner lines, five newlines.
    qv::printText(String("\n") + qv::kExplorerClosingBanner + "\n");
}

// Every picture is on disk before the closing report.
void closingStage(const Settings& s, const GalDataSet&, RunState& r, qv::PlotContext& p) {
    qv::joinAllPngWriters(p.writers);
    printClosingReport(s, r);
}

// The stages after the settings stage, in their fixed order, each handed the
// settings read-only, the archives' data, the driver's run fields and the
// plot context. The input stages fill the data; from the first plot on it is
// only read.
using InputStage = qv::Stage<const Settings, GalDataSet, RunState, qv::PlotContext>;
using PlotStage = qv::Stage<const Settings, const GalDataSet, RunState, qv::PlotContext>;
const InputStage kInputStages[] = {
    {"readDataDir", readDataDirStage},
    {"plotPrep", plotPrepStage},
};
const PlotStage kPlotStages[] = {
    {"plot 510 velGLon", stage510},
    {"plot 519 velGLonCount", stage519},
    {"plots 516 517 520 521 529", stage516To529},
    {"plot 530 galDecGLon", stage530},
    {"findVelGLonEdges and plots 540 to 560", stageEdges},
    {"arm maps 570 580", stageArms},
    {"gLonSpectra plots 601 to 614 and 710", stageSpectra},
    {"closing: PNG writers joined, closing report", closingStage},
};

// The settings stage: settings read-only after it.
void settingsStage(const StringList& args, const String& programName, Settings& settings, RunState& run,
                   qv::PngWriterPool& writers) {
    run.commandString =
        qv::beginExplorerSettings(qvBrinProgram(), optionRoutine(settings), args, programName);
    qvBrinArgumentsCommandLine(args, settings, run);
    truncateEdgeLevels(settings);
    printSettingsEcho(settings);
    qv::endExplorerSettings(run.commandString, settings.qvBrinThreads, writers);
}

}  // namespace

void qvBrinArgumentsCommandLine(const StringList& args, Settings& settings, RunState& run) {
    const qv::OptionRoutine optionWord = optionRoutine(settings);
    qv::readExplorerCommandLine(qvBrinProgram(), args, optionWord, optionWord, run.inputNames);
}

void qvBrinMain(const StringList& args, const String& programName) {
    // The run's records: settings (read-only after the settings stage), the
    // archives' data, the driver's run fields and the plot context.
    Settings settings;
    GalDataSet data;
    RunState run;
    qv::PlotContext plots;
    plots.drawOnWriters = true;  // figures are drawn on the writer threads
    plots.titlePlacement = qv::TitlePlacement::ClearOfYOffset;
    qv::stopOnPngFailure(plots.writers);
    run.startSeconds = qv::monotonicSeconds();
    settingsStage(args, programName, settings, run, plots.writers);
    const Settings& fixed = settings;
    qv::runStages(kInputStages, fixed, data, run, plots);
    const GalDataSet& dataRead = data;
    qv::runStages(kPlotStages, fixed, dataRead, run, plots);
}

}  // namespace qvbrin
