#include "glon/settings.h"

#include <cstdlib>

#include "explorer_common/explorer_fatal.h"
#include "explorer_common/option_values.h"
#include "runtime/text.h"

namespace qvlumi {

namespace {

const char* const kHelpLines[] = {
    "",
    "",
    "##############################################################################################",
    "",
    "USAGE:",
    "  Windows:   qvLumi.exe [optional arguments] radioDataFileDirectories",
    "  Linux:     ./qvLumi    [optional arguments] radioDataFileDirectories",
    "",
    "  Oskavel (qvTK) qvLumi galactic longitude explorer program,",
    "  to read qvMerk format *GLon.npz condensed data file(s),",
    "  and optionally create .png plot files.",
    "  (the program needs nothing beyond its own program file)",
    "",
    "  \"radioDataFileDirectories\" may be one or more *GLon.npz condensed data files:",
    "         qvLumi  hillArray220320_05GLon.npz",
    "  \"radioDataFileDirectories\" may be one or more directories:",
    "         qvLumi  .",
    "         qvLumi  hillArray2203 hillArray2204",
    "  \"radioDataFileDirectories\" may be a mix of *GLon.npz condensed data files and directories",
    "",
    "  Arguments and \"radioDataFileDirectories\" may be in any mixed order.",
    "",
    "  Arguments are read first from inside the qvLumi program,",
    "  then in order from the qvDefaults.txt in the qvLumi program's directory,",
    "  then in order from the qvDefaults.txt in current directory,",
    "  then in order from the command line.  For duplicates, last read wins.",
    "",
    "EXAMPLES:",
    "",
    "    -qvTKObsName         hillArray    (observatory name for plot titles)",
    "",
    "    -qvLumiGalCrossingGLonCenter    70.0          (one Galactic Longitude to explore, may be repeated)",
    "    -qvLumiGalCrossingGLonCenterL   0  355  72    (np.linspace(0, 355, 72) Galactic Longitudes)",
    "    -qvLumiGalCrossingGLonNear       5.0          (use *GLon.npz files within this many degrees)",
    "",
    "    -qvLumi580Csv          2.0      (CSV file of qvLumi580 values >= 2.0)",
    "    -qvLumi580CsvFrac      0.5      (CSV file of qvLumi580 values >= halfway between minimum and maximum)",
    "    -qvLumi582Csv          2.0      (CSV file of qvLumi582 values >= 2.0)",
    "",
    "    -qvLumiPlotRangeL     0  500     (save only this range of qvLumi plots to file, to save time)",
    "    -qvLumiDispGrid          1       (turn on graphical display plot grids)",
    "",
    "    -qvLumiThreads           4       (threads writing .png files, default = CPU cores "
    "- 1)",
    "",
    "    -qvDefaultsFile ../hillArray8.txt (additional file of qvTK arguments)",
    "",
    "    -qXXXXXXXXXXXXXXvIgonoreThisWholeOneWord",
    "         (any one word starting with -qX is ignored, handy for long command line editing)",
    "",
    "",
};
static_assert(sizeof kHelpLines / sizeof kHelpLines[0] == qv::kLongitudeExplorerHelpLineCount);

}  // namespace

const char kQvLumiRevisionText[] =
    "qvLumi (qvTK suite galactic longitude explorer, revision 1.0)";

std::span<const char* const> qvLumiHelpLines() { return kHelpLines; }

qv::ExplorerProgram qvLumiProgram() { return qv::longitudeExplorerProgram(qvLumiHelpLines(), kQvLumiRevisionText); }

void appendCentreList(DoubleArray& list, double start, double stop, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        double value = start;
        if (count > 1) value = i == count - 1 ? stop : (double(i) * (stop - start)) / double(count - 1) + start;
        list.push_back(value);
    }
}

int64_t qvLumiOptionWord(Settings& settings, const String& optionWord, const StringList& words, int64_t index,
                         qv::PngWriterPool* writers) {
    enum class Kind { Text, Integer, Double, Ignored, Centre, CentreList, Range };
    struct Row {
        const char* word;
        Kind kind;
        String* text;
        int64_t* integer;
        double* number;
    };
    const Row rows[] = {
        {"qvtkobsname", Kind::Text, &settings.qvTKObsName, nullptr, nullptr},
        {"qvlumidispgrid", Kind::Integer, nullptr, &settings.qvLumiDispGrid, nullptr},
        {"qvlumi61xgain", Kind::Ignored, nullptr, nullptr, nullptr},
        {"qvlumi580csv", Kind::Double, nullptr, nullptr, &settings.qvLumi580Csv},
        {"qvlumi580csvfrac", Kind::Double, nullptr, nullptr, &settings.qvLumi580CsvFrac},
        {"qvlumi582csv", Kind::Double, nullptr, nullptr, &settings.qvLumi582Csv},
        {"qvlumigalcrossinggloncenter", Kind::Centre, nullptr, nullptr, nullptr},
        {"qvlumigalcrossinggloncenterl", Kind::CentreList, nullptr, nullptr, nullptr},
        {"qvlumigalcrossingglonnear", Kind::Double, nullptr, nullptr, &settings.qvLumiGalCrossingGLonNear},
        {"qvlumiplotrangel", Kind::Range, nullptr, settings.qvLumiPlotRangeL, nullptr},
        {"qvlumithreads", Kind::Integer, nullptr, &settings.qvLumiThreads, nullptr},
    };
    if (optionWord.empty()) return 0;
    for (const Row& row : rows) {
        if (optionWord != row.word) continue;
        const uint32_t values = row.kind == Kind::CentreList ? 3 : row.kind == Kind::Range ? 2 : 1;
        const qv::OptionCursor cursor{index, &words, &optionWord, writers};
        qv::nextOptionValue(cursor, values);
        const auto value = [&](uint32_t k) -> const String& { return words[size_t(index + k)]; };
        switch (row.kind) {
            case Kind::Text: *row.text = value(1); break;
            case Kind::Integer: *row.integer = qv::optionInteger(value(1)); break;
            case Kind::Double: *row.number = qv::optionNumber(value(1)); break;
            case Kind::Ignored: break;
            case Kind::Centre: settings.qvLumiGalCrossingGLonCenterL.push_back(qv::optionNumber(value(1))); break;
            case Kind::CentreList: {
                const int64_t count = qv::optionInteger(value(3));
                if (count > kMaxCentreListCount) {
                    qv::PngWriterPool none;
                    qv::explorerFatalError(writers ? *writers : none,
                                           qv::formatString("qvLumiGalCrossingGLonCenterL count = %lld is above %lld",
                                                            (long long)count, (long long)kMaxCentreListCount));
                }
                appendCentreList(settings.qvLumiGalCrossingGLonCenterL, qv::optionNumber(value(1)),
                                 qv::optionNumber(value(2)), count);
                break;
            }
            case Kind::Range:
                for (uint32_t k = 0; k < 2; ++k) row.integer[k] = qv::optionInteger(value(k + 1));
                break;
        }
        return int64_t(values) + 1;
    }
    return 0;
}

}  // namespace qvlumi
