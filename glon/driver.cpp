#include "glon/driver.h"

#include "explorer_common/command_line.h"
#include "explorer_common/explorer_fatal.h"
#include "explorer_common/explorer_settings.h"
#include "explorer_common/run_texts.h"
#include "explorer_common/velocity_axis.h"
#include "glon/arms.h"
#include "glon/plots.h"
#include "glon/reader.h"
#include "plot/png_writers.h"
#include "runtime/calendar.h"
#include "runtime/platform.h"
#include "runtime/stages.h"
#include "runtime/text.h"

namespace qvlumi {

namespace {

const char kProgramIdentification[] = "qvLumi of the qvTK suite";

void readDataDirStage(const Settings& s, GLonDataSet& d, RunState& r, qv::PlotContext&) {
    finishArmMapGrids(r.armMapGrids);  // the last centre's grids read its data
    readDataDir(s, r, d);
}
// The velocity axis and the title of every figure.
void plotPrepStage(const Settings&, GLonDataSet& d, RunState&, qv::PlotContext& p) {
    plotPrep(d);
    p.titleText = d.plotTitle;
}
// The arm maps' grids of the centre, computed together on helper threads
// while the plots before the arm maps are queued; plot 580 (or whichever arm
// map comes first) waits for them.
void armMapGridsStage(const Settings& s, GLonDataSet& d, RunState& r, qv::PlotContext&) {
    startArmMapGrids(r.armMapGrids, s, d);
}
void stage510(const Settings& s, const GLonDataSet& d, RunState& r, qv::PlotContext& p) { plotVelGLat(s, d, r, p); }
void stage511(const Settings& s, const GLonDataSet& d, RunState& r, qv::PlotContext& p) {
    plotVelGLatCount(s, d, r, p);
}
void stage570(const Settings& s, const GLonDataSet& d, RunState& r, qv::PlotContext& p) {
    plotGalArmsSunPolar(s, d, r, p, 570);
}
void stage571(const Settings& s, const GLonDataSet& d, RunState& r, qv::PlotContext& p) {
    plotGalArmsSunPolar(s, d, r, p, 571);
}
void stage580(const Settings& s, const GLonDataSet& d, RunState& r, qv::PlotContext& p) {
    plotGalArmsSunImage(s, d, r, p, 580);
}
void stage581(const Settings& s, const GLonDataSet& d, RunState& r, qv::PlotContext& p) {
    plotGalArmsSunImage(s, d, r, p, 581);
}
void stage582(const Settings& s, const GLonDataSet& d, RunState& r, qv::PlotContext& p) {
    plotGalArmsSunImage(s, d, r, p, 582);
}

// The option table over this run's settings.
qv::OptionRoutine optionRoutine(Settings& settings) {
    return [&settings](const String& word, const StringList& words, int64_t index) {
        return qvLumiOptionWord(settings, word, words, index);
    };
}

String centreListText(const DoubleArray& centres) {
    String text = "[";
    for (size_t k = 0; k < centres.size(); ++k) {
        if (k > 0) text += ", ";
        text += qv::formatFloatRepr(centres[k]);
    }
    return text + "]";
}

void printSettingsEcho(const Settings& settings) {
    qv::printOut("\n   qvTKObsName = %s\n\n   qvLumiGalCrossingGLonCenterL = %s\n   qvLumiGalCrossingGLonNear    = %s\n\n"
                 "   qvLumi580Csv     = %s\n   qvLumi580CsvFrac = %s\n   qvLumi582Csv     = %s\n\n"
                 "   qvLumiPlotRangeL = [%lld, %lld]\n   qvLumiDispGrid   = %lld\n",
                 qv::echoWord(settings.qvTKObsName).c_str(),
                 centreListText(settings.qvLumiGalCrossingGLonCenterL).c_str(),
                 qv::formatFloatRepr(settings.qvLumiGalCrossingGLonNear).c_str(),
                 qv::formatFloatRepr(settings.qvLumi580Csv).c_str(),
                 qv::formatFloatRepr(settings.qvLumi580CsvFrac).c_str(),
                 qv::formatFloatRepr(settings.qvLumi582Csv).c_str(), (long long)settings.qvLumiPlotRangeL[0],
                 (long long)settings.qvLumiPlotRangeL[1], (long long)settings.qvLumiDispGrid);
}

void printClosingReport(const Settings& settings, const RunState& run) {
    qv::printOut("\n qvLumiPlotRangeL = [%lld, %lld]\n", (long long)settings.qvLumiPlotRangeL[0],
                 (long long)settings.qvLumiPlotRangeL[1]);
    const double elapsed = qv::monotonicSeconds() - run.startSeconds;
    qv::printText(qv::commandClosingText(run.commandString, elapsed, kQvLumiRevisionText) + "\n");
    qv::printText(String(qv::kExplorerClosingBanner) + "\n");
}

// Every picture is on disk before the closing report.
void closingStage(const Settings& s, const GLonDataSet&, RunState& r, qv::PlotContext& p) {
    finishArmMapGrids(r.armMapGrids);
    qv::joinAllPngWriters(p.writers);
    printClosingReport(s, r);
}

// Each stage is handed the settings read-only, the current centre's data, the
// driver's run fields and the plot context. For each centre longitude the
// input stages fill the data, then the plot stages only read it; the closing
// stage follows the last centre.
using InputStage = qv::Stage<const Settings, GLonDataSet, RunState, qv::PlotContext>;
using PlotStage = qv::Stage<const Settings, const GLonDataSet, RunState, qv::PlotContext>;
const InputStage kInputStages[] = {
    {"readDataDir", readDataDirStage},
    {"plotPrep", plotPrepStage},
    {"arm map grids", armMapGridsStage},
};
const PlotStage kPlotStages[] = {
    {"plot 510 velGLat", stage510},
    {"plot 511 velGLatCount", stage511},
    {"plot 570 galArmsSun", stage570},
    {"plot 571 galArmsSunMag5", stage571},
    {"plot 580 galArmsSunI", stage580},
    {"plot 581 galArmsSunIMag5", stage581},
    {"plot 582 galArmsSunRIMag5", stage582},
};
const PlotStage kClosingStages[] = {
    {"closing: PNG writers joined, closing report", closingStage},
};

// The settings stage: settings read-only after it.
void settingsStage(const StringList& args, const String& programName, Settings& settings, RunState& run,
                   qv::PngWriterPool& writers) {
    run.commandString =
        qv::beginExplorerSettings(qvLumiProgram(), optionRoutine(settings), args, programName);
    qvLumiArgumentsCommandLine(args, settings, run);
    if (settings.qvLumiGalCrossingGLonCenterL.empty())
        qv::explorerFatalError("must supply -qvLumiGalCrossingGLonCenterL values");
    if (run.inputNames.empty()) run.inputNames.push_back(".");
    printSettingsEcho(settings);
    qv::endExplorerSettings(run.commandString, settings.qvLumiThreads, writers);
    run.csv580Threshold = settings.qvLumi580Csv;
}

}  // namespace

void plotPrep(GLonDataSet& data) {
    qv::printOut("\n   plotPrep ===============\n");
    data.plotTitle = qv::plotTitleText(data.fileNameLast, data.fileObsName, kProgramIdentification);
    data.velocitySpanMax = qv::velocitySpanMax(data.fileFreqMin, data.fileFreqMax);
    qv::printOut("                         velocitySpanMax = %s\n", qv::formatFloatRepr(data.velocitySpanMax).c_str());
    data.velocityAxis = qv::velocityAxisValues(data.velocitySpanMax, data.fileFreqBinQty);
}

void qvLumiArgumentsCommandLine(const StringList& args, Settings& settings, RunState& run) {
    const qv::OptionRoutine optionWord = optionRoutine(settings);
    qv::readExplorerCommandLine(qvLumiProgram(), args, optionWord, optionWord, run.inputNames);
}

void qvLumiMain(const StringList& args, const String& programName) {
    // The run's records: settings (read-only after the settings stage), the
    // archives' data, the driver's run fields and the plot context.
    Settings settings;
    GLonDataSet data;
    RunState run;
    qv::PlotContext plots;
    plots.drawOnWriters = true;  // figures are drawn on the writer threads
    plots.writers.byteBudget = qv::kSameSizeFigureBytesInFlight;
    plots.titlePlacement = qv::TitlePlacement::ClearOfYOffset;
    qv::stopOnPngFailure(plots.writers);
    run.startSeconds = qv::monotonicSeconds();
    settingsStage(args, programName, settings, run, plots.writers);
    const Settings& fixed = settings;
    const GLonDataSet& dataRead = data;
    for (double centre : fixed.qvLumiGalCrossingGLonCenterL) {
        data.gLonCenter = centre;
        qv::runStages(kInputStages, fixed, data, run, plots);
        qv::runStages(kPlotStages, fixed, dataRead, run, plots);
    }
    qv::runStages(kClosingStages, fixed, dataRead, run, plots);
}

}  // namespace qvlumi
