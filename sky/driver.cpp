#include "sky/driver.h"

#include "explorer_common/explorer_fatal.h"
#include "explorer_common/explorer_options.h"
#include "explorer_common/run_texts.h"
#include "plot/plot_context.h"
#include "runtime/calendar.h"
#include "runtime/platform.h"
#include "runtime/stages.h"
#include "runtime/text.h"
#include "sky/csv_export.h"
#include "sky/galactic_plots.h"
#include "sky/mollweide.h"
#include "sky/radec_maps.h"
#include "sky/radec_plots.h"
#include "sky/reader.h"
#include "sky/sample_plots.h"
#include "sky/settings.h"
#include "sky/settings_stage.h"
#include "sky/state.h"
#include "sky/texts.h"

namespace qvtalv {

namespace {

void printClosingReport(const SkyMapperSettings& settings, const SkyState& state) {
    qv::printOut("\n qvTalvInput = %lld\n qvTalvPlotRangeL = [%lld, %lld]\n", (long long)settings.qvTalvInput,
                 (long long)settings.qvTalvPlotRangeL[0], (long long)settings.qvTalvPlotRangeL[1]);
    const double elapsed = qv::monotonicSeconds() - state.startSeconds;
    String text = "\n       Last sample = " + qv::formatThousands(state.samples.count - 1) + "\n\n";
    text += String("That ") + qv::kExplorerLanguageName + " command\n  " + settings.commandString + "\n";
    text += qv::tookText(elapsed, qv::MinutesOf::ElapsedSeconds);
    text += " Now = " + qv::localTimeText() + "\n";
    text += String("\n programRevision = ") + kProgramRevision + "\n";
    qv::printText(text + "\n");
    // The closing banner: five newlines, the two banner lines, five newlines.
    qv::printText(String("\n") + qv::kExplorerClosingBanner + "\n");
}

void readDataDirStage(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext&) {
    readDataDir(settings, state);
}

// Every export and picture is on disk before the closing report.
void closingStage(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots) {
    finishExports(state.exports);
    qv::joinAllPngWriters(plots.writers);
    printClosingReport(settings, state);
}

// The stages after the settings stage, in their fixed order: the settings
// read-only, the working state and the plot context.
using Stage = qv::Stage<const SkyMapperSettings, SkyState, qv::PlotContext>;
const Stage kStages[] = {
    {"readDataDir", readDataDirStage},
    {"plotPrep and plots 010 to 100", plotPrep},
    {"plots 600, 200, 201, 300, 301, 306 to 309", plotRaDecDots},
    {"interpolated RaDec maps 400, 405, 410", plotRaDecMaps},
    {"1944-style map 450", plotHistoricMap},
    {"galactic maps 500, 504, 505, 510", plotGalacticMaps},
    {"Mollweide maps 520, 522, 523", plotMollweideMaps},
    {"closing: PNG writers joined, closing report", closingStage},
};

}  // namespace

void qvTalvMain(const StringList& args, const String& programName) {
    SkyState state;
    state.startSeconds = qv::monotonicSeconds();
    qv::PlotContext plots;
    plots.drawOnWriters = true;  // figures are drawn on the writer threads
    qv::stopOnPngFailure(plots.writers);

    qv::printExplorerStartLines(skyMapperProgramRecord());

    // The driver's one settings record: defaults, then the settings stage;
    // read-only afterwards.
    SkyMapperSettings settings;
    qvTalvInitDefaults(settings);
    settings.commandString = qv::commandStringOf(programName, args);
    qvTalvArgumentsFile(settings, programName);
    qvTalvArgumentsCommandLine(settings, args, state.inputNames);
    qvTalvChecksAndEcho(settings, state.inputNames);

    const SkyMapperSettings& fixed = settings;  // read-only from here on
    if (fixed.qvTalvThreads >= 1) qv::setPngThreadLimit(plots.writers, fixed.qvTalvThreads);
    state.observatoryName = fixed.qvTKObsName;
    qv::runStages(kStages, fixed, state, plots);
}

}  // namespace qvtalv
