/*
 * Writes the study text file in three steps that must run in order: open, write, close. Opening
 * derives the file name from the last data file and puts the reader's text at the top; writing
 * adds an average and a maximum study for each signal group; closing finishes the output. The open
 * file is passed from step to step by the caller, while the name and the pending text live in the
 * plotter state.
 */
#include "plotter/study.h"

#include <iterator>

#include "explorer_common/explorer_output.h"
#include "plotter/plot_common.h"
#include "runtime/files.h"
#include "runtime/sorting.h"
#include "runtime/text.h"
#include "runtime/work_pieces.h"
#include "codec/time_study.h"

namespace qvvesk {

namespace {

constexpr size_t kEndingLength = 4;  // ".qvb"
constexpr double kFlatStep = 1e-14;  // the percent scale of a column without range

}  // namespace

String studyFileNameFor(const String& fileNameLast) {
    const String base = qv::baseName(fileNameLast);
    // "run1.qvb" gives the stem "run1" and so "qvVeskStudyrun1.txt". The size test keeps the
    // unsigned subtraction from wrapping: a base name of four bytes or fewer gives an empty stem
    // and "qvVeskStudy.txt".
    const String stem = base.substr(0, base.size() > kEndingLength ? base.size() - kEndingLength : 0);
    return "qvVeskStudy" + stem + ".txt";
}

void openFileStudy(PlotterState& state, qv::OutputFile& studyFile) {
    qv::printOut("\n   openFileStudy ===============\n");
    state.studyFileName = studyFileNameFor(state.fileNameLast);
    qv::printOut("   opening %s\n", state.studyFileName.c_str());
    qv::openExplorerOutput(studyFile, state.studyFileName, state.dataFilesRead,
                           "Can not open \n " + state.studyFileName + "\n file to write study out");
    qv::writeOutput(studyFile, state.studyText);
    // Cleared only after it was written; the text is now in the output and is not needed in memory
    // again.
    state.studyText.clear();
}

String qvVeskTimeStudy(const SampleTable& table, const String& fileNameLast, int64_t column, const String& name) {
    qv::TimeStudyForm form;
    form.flatScale = kFlatStep;
    form.valueGap = "       ";
    form.sampleNote = [](int64_t) { return String(6, ' '); };
    // The first sample of each list is suggested; the study ends after the last.
    form.hints = [](qv::StudyList list, std::span<const int64_t> listed) {
        return qv::formatString("                 Maybe try arguments like    -qvMerkAntSampleSnip %lld%s",
                                (long long)listed[0], list == qv::StudyList::Changes ? "\n\n\n\n" : "\n");
    };
    return qv::timeStudyText(tableColumn(table, column), {fileNameLast, name, column}, form);
}

void writeFileStudy(const PlotterState& state, qv::OutputFile& studyFile) {
    qv::printOut("\n   writeFileStudy ===============\n");
    // Each column's study is made alone, so they are made at once on helper
    // threads and written in their fixed order.
    constexpr size_t kGroups = std::size(qv::kTimeStudyGroups);
    String studies[2 * kGroups];
    // Even k is the average and odd k the maximum of group k / 2, so k = 5 is the maximum of group
    // 2. Each piece only reads the state and writes its own string, so no lock is needed. The
    // writes below rely on all pieces being finished when this call returns.
    qv::runPieces(int64_t(2 * kGroups), qv::helperThreadCount(), [&](int64_t k) {
        const qv::TimeStudyGroup& group = qv::kTimeStudyGroups[size_t(k) / 2];
        const bool max = k % 2 == 1;
        studies[size_t(k)] = qvVeskTimeStudy(state.table, state.fileNameLast, max ? group.maxColumn : group.avgColumn,
                                             String(group.signal) + (max ? "Max" : "Avg"));
    });
    const String rule(76, '=');
    for (size_t g = 0; g < kGroups; ++g) {
        qv::writeOutput(studyFile, "\n" + rule + " " + qv::kTimeStudyGroups[g].word + "\n\n\n\n\n");
        qv::writeOutput(studyFile, studies[2 * g]);
        qv::writeOutput(studyFile, studies[2 * g + 1]);
    }
    qv::writeOutput(studyFile, "\n" + rule + "\n\n\n\n\n");
}

void closeStudyFile(qv::OutputFile& studyFile) { qv::finishExplorerOutput(studyFile); }

}  // namespace qvvesk
