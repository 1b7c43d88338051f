#include "condenser/pipeline/driver.h"

#include <string_view>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "condenser/core/texts.h"
#include "condenser/datafiles/gal_archive.h"
#include "condenser/datafiles/qvb_writer.h"
#include "condenser/input/reader.h"
#include "condenser/input/sample_table.h"
#include "condenser/input/settings_stage.h"
#include "condenser/pipeline/baselines.h"
#include "condenser/pipeline/bin_trims.h"
#include "condenser/pipeline/cleaning.h"
#include "condenser/pipeline/closing.h"
#include "condenser/core/fatal.h"
#include "condenser/pipeline/final_signal.h"
#include "condenser/pipeline/gal_crossings.h"
#include "condenser/pipeline/integration.h"
#include "condenser/pipeline/reference_split.h"
#include "condenser/pipeline/sample_plots.h"
#include "condenser/pipeline/tilt_doppler.h"
#include "condenser/plots/plot_prep.h"
#include "condenser/plots/plot_velglon.h"
#include "condenser/plots/raw_plots.h"
#include "plot/figure.h"
#include "plot/png_writers.h"
#include "runtime/files.h"
#include "runtime/platform.h"
#include "runtime/text.h"

namespace qvmerk {

namespace {

void pngWriteFailed(const String& fileName) {
    fatalError("Can not write " + fileName);
}

void printStartBanner() {
    qv::printOut("\n\n %s\n%s\n\n", kBannerProgramLine, kBannerRevisionLine);
}

// The driver's own step after the input stage: the output names and the
// opening test. Without a data file read there is no name to derive them
// from; the input stage guarantees one, and this guard keeps it so.
void outputFilesStep(const Settings&, CondenserState& state, qv::PlotContext&) {
    if (state.dataFileName.empty()) fatalError("no data file loaded");
    setOutputNames(state);
    openingTest(state);
}

void readDataDirStage(const Settings& settings, CondenserState& state, qv::PlotContext&) {
    readDataDir(settings, state);
}

// The frequency axes and the caption; every later figure takes the caption as
// its title.
void rawPlotPrepStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    rawPlotPrep(settings, state);
    plots.titleText = state.plotText;
}

void createQvMerkOutQvbAStage(const Settings& settings, CondenserState& state, qv::PlotContext&) {
    createQvMerkOutQvbA(settings, state);
}

void selectAntXStage(const Settings&, CondenserState& state, qv::PlotContext&) {
    selectAntX(state);
}

void createAntXTVStage(const Settings&, CondenserState& state, qv::PlotContext&) { createAntXTV(state); }

void createAntXTVTStage(const Settings& settings, CondenserState& state, qv::PlotContext&) {
    createAntXTVT(settings, state);
}

void antXTVTPluckStage(const Settings& settings, CondenserState& state, qv::PlotContext&) {
    antXTVTPluckStages(settings, state);
}

void clipAndSmoothStep(const Settings& settings, CondenserState& state, qv::PlotContext&) {
    clipAndSmoothStage(settings, state);
}

void binClipStep(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    binClipStage(settings, state);
    plots.titleText = state.plotText;  // the second rawPlotPrep rebuilds the caption
}

void writeFileQvbStage(const Settings&, CondenserState& state, qv::PlotContext&) {
    writeFileQvb(state);
}

void galCrossingArchivesStep(const Settings& settings, CondenserState& state, qv::PlotContext&) {
    galCrossingArchivesStage(settings, state);
}

// The velocity stage reads only the galactic crossing the archive stage kept.
void plotVelGLonStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    plotVelGLon(settings, state, plots);
}

// The stages after the settings stage, in their fixed order; a new stage is
// one more line. A stage routine that needs fewer records than the table
// passes gets a short adapter above, so that its own signature shows what it
// reads and writes.
const Stage kStages[] = {
    {"readDataDir", readDataDirStage},
    {"output names and opening test", outputFilesStep},
    {"rawPlotPrep", rawPlotPrepStage},
    {"RawRaw plots 000, 200, 300", rawRawPlotsStage},
    {"raw trims and hiding: qvMerkRawFreqBinTrimLDo, qvMerkRawFreqTrimLDo, RawFreqBinHideLDo", rawTrimsStage},
    {"Raw plots 001, 201A, 301A, 301B", rawPlotsStage},
    {"createQvMerkOutQvbA", createQvMerkOutQvbAStage},
    {"createRef", createRef},
    {"AntRaw plots, Ant cleaning, Ant plots and frequency studies", antCleaningStage},
    {"Ref cleaning, Ref plots and frequency studies", refCleaningStage},
    {"createAntB", createAntB},
    {"automatic qvMerkAntXInput, plot-399 captures of Ant, Ref and AntB", antXChoiceStage},
    {"createAntRA", createAntRA},
    {"createAntRB", createAntRB},
    {"selectAntX", selectAntXStage},
    {"createAntXT: tilt correction, plots 081 281 381 382 393, AntXT frequency study", createAntXT},
    {"createAntXTV: per-sample table columns 10 to 17 and the Doppler shift", createAntXTVStage},
    {"createAntXTVT: the second tilt correction", createAntXTVTStage},
    {"qvMerkAntXTVTMaxPluckDo, qvMerkAntXTVTAvgPluckDo, qvMerkAntXTVTPluckDo", antXTVTPluckStage},
    {"AntXTV plots 082 282 383 394", antXTVPlotsStage},
    {"clip by qvMerkAntXTVTClipL and qvMerkAntXTVTSmoothDo", clipAndSmoothStep},
    {"AntXTVT plots before the bin clip: 086 096 386 396 391 392 399", antXTVTFullBandPlotsStage},
    {"qvMerkAntXTVTFreqBinsClipDo (ends with a second rawPlotPrep)", binClipStep},
    {"AntXTVT plots 087 (with exports) 088 287 387 388 097 098 297 397 398, table columns 9, 18, 19",
     antXTVTFinalPlotsStage},
    {"plot 800, qvMerkAntXTVTIntegrateDo with plots 089 099, plot 399 again", driftScanStage},
    {"writeFileQvb", writeFileQvbStage},
    {"per-sample plots 100 to 119", perSamplePlotsStage},
    {"plot 191, the signal computation progression", signalProgressionPlot},
    {"writeFileGalRaDecNear, writeFileGal, writeFileGLon: the galactic-crossing archives", galCrossingArchivesStep},
    {"plotVelGLon: the galactic-longitude plots 510 to 690", plotVelGLonStage},
    {"closing: PNG writers joined, study file, closing report with the elapsed time, closing banner", closingStage},
};

}  // namespace

std::span<const Stage> driverStages() { return kStages; }

void setOutputNames(CondenserState& state) {
    const String stem = dataFileStem(state.dataFileName);
    state.qvbFileName = stem + ".qvb";
    state.studyFileName = stem + "_qvMerkStudy.txt";
}

void openingTest(const CondenserState& state) {
    qv::printOut("   opening %s\n", qv::echoWord(state.qvbFileName).c_str());
    qv::printOut("   opening %s\n", qv::echoWord(state.studyFileName).c_str());
    const String* outputs[] = {&state.qvbFileName, &state.studyFileName};
    // Before any output is opened: none may be one of the data files read.
    for (const String* name : outputs)
        if (qv::outputIsAnInput(*name, state.dataFilesRead))
            fatalError("Can not write " + qv::echoWord(*name) + " over an input file");
    for (const String* name : outputs) {
        // A temporary file made and removed beside the name proves that the
        // finished file can be put there; the name itself is not touched, so
        // an earlier run's file keeps its bytes until the file's own stage
        // replaces it, a missing one stays missing and a link is not followed.
        qv::OutputFile probe;
        if (!qv::openOutputFile(probe, *name))
            fatalError("Can not open \n " + qv::echoWord(*name) + "\n file to write data out");
        qv::abandonOutputFile(probe);
    }
}

String elapsedTimeText(double seconds) {
    return qv::formatString(" took %lld seconds = %1.1f minutes\n", (long long)qv::truncToInt64(seconds),
                            qv::cleanNan(seconds / 60.0));
}

double elapsedSeconds(const CondenserState& state) {
    return qv::monotonicSeconds() - state.startSeconds;
}

void qvMerkMain(const StringList& args, const String& programName) {
    // The run's records. fatalError ends the process without unwinding; it
    // joins the writer pool registered here first.
    Settings settings;
    CondenserState state;
    qv::PlotContext plots;
    plots.drawOnWriters = true;  // figures are drawn on the writer threads
    qv::joinPngWritersOnFatalExit(plots.writers);
    state.startSeconds = qv::monotonicSeconds();
    plots.writers.onFailure = pngWriteFailed;
    printStartBanner();
    qvMerkArgumentsCommandLine(args, programName, settings, state);
    if (settings.qvMerkThreads >= 1) qv::setPngThreadLimit(plots.writers, settings.qvMerkThreads);
    // Every figure draws a grid when -qvMerkDispGrid asks for one.
    plots.grid = settings.qvMerkDispGrid != 0;
    const Settings& fixed = settings;  // read-only from here on
    qv::runStages(driverStages(), fixed, state, plots);
    // Every picture is written before the run ends; a failed one stops it.
    qv::joinAllPngWriters(plots.writers);
}

}  // namespace qvmerk
