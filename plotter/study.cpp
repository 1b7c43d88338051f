#include "plotter/study.h"

#include <algorithm>
#include <cmath>

#include "explorer_common/explorer_containers.h"
#include "explorer_common/explorer_output.h"
#include "plotter/plot_common.h"
#include "runtime/files.h"
#include "runtime/text.h"

namespace qvvesk {

namespace {

constexpr size_t kEndingLength = 4;  // ".qvb"
constexpr int64_t kListLength = 20;
constexpr double kFlatStep = 1e-14;
constexpr double kHighMark = 95.0;
constexpr double kLowMark = 5.0;

struct StudyGroup {
    const char* signalWord;
    int64_t firstColumn;
    const char* firstName;
    int64_t secondColumn;
    const char* secondName;
};

const StudyGroup kStudyGroups[] = {
    {"ant", kColAntAvg, "AntAvg", kColAntMax, "AntMax"},
    {"ref", kColRefAvg, "RefAvg", kColRefMax, "RefMax"},
    {"antB", kColAntBAvg, "AntBAvg", kColAntBMax, "AntBMax"},
    {"antRB", kColAntRBAvg, "AntRBAvg", kColAntRBMax, "AntRBMax"},
    {"antXTVT", kColAntXTVTAvg, "AntXTVTAvg", kColAntXTVTMax, "AntXTVTMax"},
};

// One line of the highest or lowest list, its mark and newline included.
String valueLine(int64_t i, int64_t sample, const char* name, double value, double percent, bool marked,
                 const char* mark) {
    String line = qv::formatString(" i = %lld      sample %lld      ", (long long)i, (long long)sample) + name +
                  " = " + qv::formatFloatRepr(value) + "       " + qv::formatFloatRepr(percent) + " %";
    line += marked ? mark : "\n";
    return line;
}

// Lists read in groups of five: one more newline after lines 4, 9 and 14.
void groupBreak(String& text, int64_t i) {
    if (i == 4 || i == 9 || i == 14) text += "\n";
}

String hintLine(int64_t sample, const char* tail) {
    return qv::formatString("                 Maybe try arguments like    -qvMerkAntSampleSnip %lld%s",
                            (long long)sample, tail);
}

}  // namespace

String studyFileNameFor(const String& fileNameLast) {
    const String base = qv::baseName(fileNameLast);
    const String stem = base.substr(0, base.size() > kEndingLength ? base.size() - kEndingLength : 0);
    return "qvVeskStudy" + stem + ".txt";
}

void openFileStudy(PlotterState& state, qv::OutputFile& studyFile, qv::PngWriterPool& writers) {
    qv::printOut("\n   openFileStudy ===============\n");
    state.studyFileName = studyFileNameFor(state.fileNameLast);
    qv::printOut("   opening %s\n", state.studyFileName.c_str());
    qv::openExplorerOutput(studyFile, state.studyFileName, state.dataFilesRead,
                           "Can not open \n " + state.studyFileName + "\n file to write study out", writers);
    qv::writeOutput(studyFile, state.studyText);
    state.studyText.clear();
}

String qvVeskTimeStudy(const SampleTable& table, const String& fileNameLast, int64_t column, const char* name) {
    const int64_t n = table.antLen;
    const DoubleArray v = tableColumn(table, column);

    const String digit = qv::formatString("%lld", (long long)(column - 10));
    String text = "\n  " + fileNameLast + "  ================================== " + digit + digit + digit + digit +
                  digit + " Time study of " + name + "\n";
    const ValueRange range = nanPropagatingRange(v.data(), n);
    const double max = range.max, min = range.min;
    const double avg = n > 0 ? qv::pairwiseSumContiguous(v.data(), n) / double(n) : NAN;
    const String indent(25, ' ');
    text += indent + name + "Max = " + qv::formatFloatRepr(max) + "\n";
    text += indent + name + "Avg = " + qv::formatFloatRepr(avg) + "\n";
    text += indent + name + "Min = " + qv::formatFloatRepr(min) + "\n";

    double step = (max - min) / 100.0;
    if (step == 0.0) step = kFlatStep;
    auto percent = [&](double x) { return (x - min) / step; };

    // Only the ends of the value order are listed.
    const Int64Array highest = qv::argsortEnd(v.data(), n, kListLength, true);
    const Int64Array lowest = qv::argsortEnd(v.data(), n, kListLength, false);
    const int64_t m = std::min(n, kListLength);
    text += "\n Sample numbers of 20 highest-values of " + String(name) + ":\n";
    for (int64_t i = 0; i < m; ++i) {
        const int64_t s = highest[size_t(i)];
        const double p = percent(v[size_t(s)]);
        text += valueLine(i, s, name, v[size_t(s)], p, p < kHighMark, "  <=========== < 95%\n");
        groupBreak(text, i);
    }
    if (n > 0) text += hintLine(highest[0], "\n");

    text += "\n Sample numbers of 20 lowest-values of " + String(name) + ":\n";
    for (int64_t i = 0; i < m; ++i) {
        const int64_t s = lowest[size_t(i)];
        const double p = percent(v[size_t(s)]);
        text += valueLine(i, s, name, v[size_t(s)], p, p > kLowMark, "  <=========== > 5%\n");
        groupBreak(text, i);
    }
    if (n > 0) text += hintLine(lowest[0], "\n");

    text += "\n Sample numbers of 20 largest change values of " + String(name) + ":\n";
    const int64_t p = n >= 2 ? n - 1 : 0;
    DoubleArray d(static_cast<size_t>(p));
    for (int64_t k = 0; k < p; ++k) d[size_t(k)] = std::fabs(v[size_t(k + 1)] - v[size_t(k)]);
    const Int64Array largest = qv::argsortEnd(d.data(), p, kListLength, true);
    const int64_t mc = std::min(p, kListLength);
    for (int64_t i = 0; i < mc; ++i) {
        const int64_t k = largest[size_t(i)];
        const double delta = v[size_t(k + 1)] - v[size_t(k)];
        text += qv::formatString(" i = %lld      sample %lld      ", (long long)i, (long long)(k + 1)) + name +
                "Delta = " + qv::formatFloatRepr(delta) + "       " + qv::formatFloatRepr(delta / step) + " %\n";
        groupBreak(text, i);
    }
    if (p > 0) text += hintLine(largest[0] + 1, "\n\n\n\n");
    return text;
}

void writeFileStudy(const PlotterState& state, qv::OutputFile& studyFile) {
    qv::printOut("\n   writeFileStudy ===============\n");
    const String rule(76, '=');
    for (const StudyGroup& group : kStudyGroups) {
        qv::writeOutput(studyFile, "\n" + rule + " " + group.signalWord + "\n\n\n\n\n");
        qv::writeOutput(studyFile, qvVeskTimeStudy(state.table, state.fileNameLast, group.firstColumn, group.firstName));
        qv::writeOutput(studyFile,
                        qvVeskTimeStudy(state.table, state.fileNameLast, group.secondColumn, group.secondName));
    }
    qv::writeOutput(studyFile, "\n" + rule + "\n\n\n\n\n");
}

void closeStudyFile(qv::OutputFile& studyFile, qv::PngWriterPool& writers) {
    qv::finishExplorerOutput(studyFile, writers);
}

}  // namespace qvvesk
