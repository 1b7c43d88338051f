/*
 * Takes the plotter from its command line to the closing report. qvVeskMain completes and checks
 * the settings first, then hands settings, state, plot context and study file as one PlotterRun to
 * the stages of kStages. The stages pass their results on through that run, so their order in the
 * table matters: rawPlotPrep and closingText read the sample count from the state, and the figures
 * use the title that rawPlotPrep sets. The study file is open from openFileStudy until the closing
 * stage has appended its text.
 */
#include "plotter/driver.h"

#include <cstdio>

#include "explorer_common/explorer_fatal.h"
#include "explorer_common/explorer_options.h"
#include "explorer_common/run_texts.h"
#include "plot/png_writers.h"
#include "plotter/families.h"
#include "plotter/plots_by_sample.h"
#include "plotter/reader.h"
#include "plotter/selection.h"
#include "plotter/single_plots.h"
#include "plotter/study.h"
#include "plotter/texts.h"
#include "runtime/calendar.h"
#include "runtime/platform.h"
#include "runtime/text.h"

namespace qvvesk {

namespace {

// The small wrappers give routines with different parameters the one signature that the stage
// table needs; each picks its arguments from the run.
void readDataDirStage(PlotterRun& run) { readDataDir(run.state); }

void openFileStudyStage(PlotterRun& run) { openFileStudy(run.state, run.studyFile); }

void rawPlotPrepStage(PlotterRun& run) { rawPlotPrep(run.settings, run.state, run.plots); }

void selectionStage(PlotterRun& run) { selectSamples(run.settings, run.state); }

// Every picture is on disk before the study file is written; a failed one
// stops the run.
void joinWritersStage(PlotterRun& run) { qv::joinAllPngWriters(run.plots.writers); }

void writeFileStudyStage(PlotterRun& run) { writeFileStudy(run.state, run.studyFile); }

void closingStage(PlotterRun& run) {
    const PlotRange& range = run.settings.qvVeskPlotRangeL;
    qv::printOut("\n qvVeskPlotRangeL = [%lld, %lld]\n", (long long)range.low, (long long)range.high);
    // Built once, so console and study file show the same elapsed time and clock time.
    const String text = closingText(run.state, qv::monotonicSeconds() - run.state.startSeconds);
    qv::printText(text + "\n");
    qv::writeOutput(run.studyFile, text);
    // The closing text is the last thing written to the study file, so the close has to follow
    // writeOutput.
    closeStudyFile(run.studyFile);
    qv::printText("\n" + String(qv::kExplorerClosingBanner) + "\n");
    std::fflush(stdout);
}

// The stages after the settings stage, in their fixed order. The plots run in
// plot-number order; each passes the plot gate (plot_gate.h) with its number
// and file name.
const Stage kStages[] = {
    {"readDataDir", readDataDirStage},
    {"openFileStudy", openFileStudyStage},
    {"rawPlotPrep", rawPlotPrepStage},
    {"selection", selectionStage},
    {"plots 000 to 003", plotTimeColumn},
    {"plots 010 to 190", plotColumnsBySample},
    {"plot 191", plotSignalProgression},
    {"families 200, 300, 400", plotFamiliesByTime},
    {"plot 481", plotDefinedDayAverage},
    {"families 500, 600, 700, 800", plotFamiliesByValue},
    {"join PNG writers", joinWritersStage},
    {"writeFileStudy", writeFileStudyStage},
    {"closing", closingStage},
};

}  // namespace

// The table has static lifetime, so the span stays valid after the return.
std::span<const Stage> driverStages() { return kStages; }

void rawPlotPrep(const PlotterSettings& settings, PlotterState& state, qv::PlotContext& plots) {
    qv::printOut("\n   rawPlotPrep ===============\n");
    // Index of the last row: 1,000 samples give 999, an empty table gives -1. The figure routines
    // take their x limits from it.
    state.table.lastSample = state.table.antLen - 1;
    // Kept in the state and also copied to the plot context, which has to happen before the first
    // figure is made.
    state.plotTitle = qv::plotTitleText(state.fileNameLast, state.observatory.name, kTitleIdentification);
    plots.titleText = state.plotTitle;
    plots.grid = settings.qvVeskDispGrid != 0;
    plots.titlePlacement = qv::TitlePlacement::ClearOfYOffset;
}

// Reads the local time itself, so two calls with the same arguments can give different texts.
String closingText(const PlotterState& state, double elapsedSeconds) {
    String text = "\n antLen = " + qv::formatThousands(state.table.antLen);
    text += "\n\n" + String(kClosingCommandLabel) + "\n  " + state.commandString + "\n";
    text += qv::tookText(elapsedSeconds, qv::MinutesOf::ElapsedSeconds);
    text += " Now = " + qv::localTimeText() + "\n";
    text += "\n programRevision = " + String(kProgramRevision) + "\n\n";
    return text;
}

void qvVeskMain(const StringList& args, const String& programName) {
    // The run's records; a fatal exit ends the process from inside a stage.
    PlotterSettings settings;
    PlotterState state;
    qv::PlotContext plots;
    plots.drawOnWriters = true;  // figures are drawn on the writer threads
    plots.writers.byteBudget = qv::kSameSizeFigureBytesInFlight;
    qv::OutputFile studyFile;
    qv::stopOnPngFailure(plots.writers);

    // Taken before anything else, so the reported time includes the settings stage.
    state.startSeconds = qv::monotonicSeconds();
    qv::printExplorerStartLines(qv::dataPlotterProgram({}, kProgramRevision));
    state.commandString = qv::commandStringOf(programName, args);

    // Settings stage: both qvDefaults.txt files, then the command line.
    qvVeskArgumentsFiles(qv::programDirectory(programName), settings);
    // Has to follow the defaults files: both work on the same settings object, and the later value
    // is the one that remains.
    qvVeskArgumentsCommandLine(args, settings, state.inputNames);
    if (state.inputNames.empty()) qv::explorerFatalError("No .qvb data files nor directories requested.");
    // Echoed before the check, so the settings stand in the output above the message that rejects
    // them.
    qv::printText(settingsEchoText(settings, state.commandString));
    const String problem = settingsProblem(settings);
    if (!problem.empty()) qv::explorerFatalError(problem);
    // Follows the check, so a thread count that settingsProblem rejects does not get here.
    qv::setPngThreadLimit(plots.writers, settings.qvVeskThreads);
    // From here on the settings are only read.
    const PlotterSettings& finalSettings = settings;
    // Needed before the stages run, since rawPlotPrep puts the observatory name into the plot
    // title.
    state.observatory = {finalSettings.qvTKObsLat, finalSettings.qvTKObsLon, finalSettings.qvTKObsAmsl,
                         finalSettings.qvTKObsName};

    PlotterRun run{finalSettings, state, plots, studyFile};
    qv::runStages(driverStages(), run);
}

}  // namespace qvvesk
