#include "glon/driver.h"

#include "explorer_common/command_line.h"
#include "explorer_common/defaults_file.h"
#include "explorer_common/explorer_fatal.h"
#include "explorer_common/run_texts.h"
#include "glon/arms.h"
#include "glon/plots.h"
#include "glon/reader.h"
#include "plot/png_writers.h"
#include "runtime/calendar.h"
#include "runtime/platform.h"
#include "runtime/text.h"
#include "runtime/units.h"

namespace qvlumi {

namespace {

const char kProgramIdentification[] = "qvLumi of the qvTK suite";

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

// The option table over this run's settings; a fatal exit finishes writers.
qv::OptionRoutine optionRoutine(Settings& settings, qv::PngWriterPool& writers) {
    return [&settings, &writers](const String& word, const StringList& words, int64_t index) {
        return qvLumiOptionWord(settings, word, words, index, &writers);
    };
}

const Stage kPlotStages[] = {
    {"plot 510 velGLat", stage510},         {"plot 511 velGLatCount", stage511},
    {"plot 570 galArmsSun", stage570},      {"plot 571 galArmsSunMag5", stage571},
    {"plot 580 galArmsSunI", stage580},     {"plot 581 galArmsSunIMag5", stage581},
    {"plot 582 galArmsSunRIMag5", stage582},
};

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

}  // namespace

std::span<const Stage> plotStages() { return kPlotStages; }

void plotPrep(GLonDataSet& data) {
    qv::printOut("\n   plotPrep ===============\n");
    data.plotTitle = qv::plotTitleText(data.fileNameLast, data.fileObsName, kProgramIdentification);
    data.velocitySpanMax = ((data.fileFreqMax - data.fileFreqMin) * 0.5) *
                           (qv::kLightMS / ((data.fileFreqMax + data.fileFreqMin) * 0.5)) / 1000.0;
    qv::printOut("                         velocitySpanMax = %s\n", qv::formatFloatRepr(data.velocitySpanMax).c_str());
    const int64_t bins = data.fileFreqBinQty > 0 ? data.fileFreqBinQty : 0;
    data.velocityAxis.assign(size_t(bins), 0.0);
    const double step = (data.velocitySpanMax + data.velocitySpanMax) / double(bins - 1);
    for (int64_t i = 0; i < bins; ++i) data.velocityAxis[size_t(i)] = double(i) * step - data.velocitySpanMax;
    if (bins > 1) data.velocityAxis[size_t(bins - 1)] = data.velocitySpanMax;
}

void qvLumiArgumentsCommandLine(const StringList& args, Settings& settings, RunState& run,
                                qv::PngWriterPool& writers) {
    const qv::OptionRoutine optionWord = optionRoutine(settings, writers);
    qv::readExplorerCommandLine(qvLumiProgram(), args, optionWord, optionWord, run.inputNames, writers);
}

void qvLumiMain(const StringList& args, const String& programName) {
    // The run's records: settings (read-only after the command line), the
    // archives' data, the driver's run fields and the plot context.
    Settings settings;
    GLonDataSet data;
    RunState run;
    qv::PlotContext plots;
    plots.drawOnWriters = true;  // figures are drawn on the writer threads
    plots.titlePlacement = qv::TitlePlacement::ClearOfYOffset;
    qv::stopOnPngFailure(plots.writers);
    run.startSeconds = qv::monotonicSeconds();

    const qv::ExplorerProgram program = qvLumiProgram();
    qv::printExplorerStartLines(program);
    run.commandString = qv::commandTextOf(programName, args);

    qv::readExplorerDefaultsFiles(program, optionRoutine(settings, plots.writers), qv::programDirectory(programName),
                                  plots.writers);
    qvLumiArgumentsCommandLine(args, settings, run, plots.writers);
    if (settings.qvLumiGalCrossingGLonCenterL.empty())
        qv::explorerFatalError(plots.writers, "must supply -qvLumiGalCrossingGLonCenterL values");
    if (run.inputNames.empty()) run.inputNames.push_back(".");
    printSettingsEcho(settings);
    qv::printOut(" This %s command = %s\n", qv::kExplorerLanguageName, run.commandString.c_str());
    if (settings.qvLumiThreads >= 1) qv::setPngThreadLimit(plots.writers, settings.qvLumiThreads);
    run.csv580Threshold = settings.qvLumi580Csv;

    const Settings& fixed = settings;
    for (double centre : fixed.qvLumiGalCrossingGLonCenterL) {
        data.gLonCenter = centre;
        readDataDir(fixed, run, data, plots.writers);
        plotPrep(data);
        plots.titleText = data.plotTitle;
        for (const Stage& stage : kPlotStages) stage.run(fixed, data, run, plots);
    }

    qv::joinAllPngWriters(plots.writers);
    printClosingReport(settings, run);
}

}  // namespace qvlumi
