/*
 * Ends a run by gathering what earlier stages left in the state into one study file. The closing
 * stage waits for the pictures, then writes the time studies, the frequency studies and the
 * closing report in that order, and prints the report too. The two text builders only read the
 * state and return strings, so opening, writing and finishing the file stay in the stage.
 */
#include "condenser/pipeline/closing.h"

#include "condenser/core/texts.h"
#include "condenser/datafiles/time_study.h"
#include "condenser/input/sample_table.h"
#include "condenser/pipeline/driver.h"
#include "condenser/core/fatal.h"
#include "plot/png_writers.h"
#include "runtime/calendar.h"
#include "runtime/files.h"
#include "runtime/text.h"
#include "codec/time_study.h"

namespace qvmerk {

namespace {

constexpr size_t kYearTailLength = 5;  // " 2026" at the end of the local time text

String ruleLine() { return String(76, '='); }

}  // namespace

// Both studies of a group differ only in table column and name ending. With signalNames[1] =
// "AntRB" the final group is named AntRBTVTAvg and AntRBTVTMax; without that entry it is TVTAvg
// and TVTMax.
String timeStudiesText(const CondenserState& state) {
    const String antX = state.signalNames.size() > 1 ? state.signalNames[1] : String();
    String text = state.studyText;
    for (const qv::TimeStudyGroup& group : qv::kTimeStudyGroups) {
        // The final signal's columns carry the name of the signal chosen for it.
        const String signal = group.avgColumn == kColAntXTVTAvg ? antX + "TVT" : String(group.signal);
        text += "\n\n\n" + ruleLine() + " " + group.word + "\n\n\n";
        text += timeStudy(state.dataFileName, state.qvMerkOut, state.antLen, group.avgColumn, signal + "Avg");
        text += timeStudy(state.dataFileName, state.qvMerkOut, state.antLen, group.maxColumn, signal + "Max");
    }
    text += "\n\n\n" + ruleLine() + "\n";
    return text;
}

// A 24-character time text keeps its first 19 characters. One of five or fewer stays whole,
// because the unsigned subtraction would wrap round below zero.
String closingReportText(const CondenserState& state, const String& elapsedText, std::string_view localTime) {
    // The local time without its year.
    const std::string_view now =
        localTime.size() > kYearTailLength ? localTime.substr(0, localTime.size() - kYearTailLength) : localTime;
    String text = "\n rawLen = " + qv::formatThousands(state.rawLen);
    text += "\n refQty = " + qv::formatThousands(state.refQty);
    text += "\n antLen = " + qv::formatThousands(state.antLen);
    text += "\n";
    text += "\n That qvMerk command,\n   ";
    text += state.commandString;
    text += "\n";
    text += elapsedText;
    text += " Now = " + String(now) + "\n";
    text += "\n programRevision = " + String(kProgramRevision) + "\n";
    return text;
}

void closingStage(const Settings& settings, CondenserState& state, qv::PlotContext& plots) {
    // Every picture is on disk before the study file is opened.
    qv::joinAllPngWriters(plots.writers);
    qv::OutputFile out;
    if (!qv::openOutputFile(out, state.studyFileName)) fatalError("Can not open " + qv::echoWord(state.studyFileName));
    qv::writeOutput(out, timeStudiesText(state));
    qv::printOut("\n\n\n qvMerkPlotRangeL = %s\n", qv::formatIntList(settings.qvMerkPlotRangeL).c_str());
    qv::writeOutput(out, state.frequencyStudyText);
    qv::writeOutput(out, "\n\n\n\n");
    // The elapsed time is read once, after the pictures are joined and the time studies computed,
    // so console and file show the same figure.
    const String report = closingReportText(state, elapsedTimeText(elapsedSeconds(state)), qv::localTimeText());
    // Printed whole: a long command line is not cut.
    qv::printText(report + "\n");
    qv::writeOutput(out, report);
    if (!qv::finishOutputFile(out)) fatalError("Can not write " + qv::echoWord(state.studyFileName));
    qv::printOut("\n\n\n\n\n%s\n%s\n\n\n\n\n\n", kClosingBannerLine1, kClosingBannerLine2);
}

}  // namespace qvmerk
