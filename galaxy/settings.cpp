#include "galaxy/settings.h"

#include <cmath>
#include <cstdlib>

#include "explorer_common/option_values.h"
#include "runtime/text.h"

namespace qvbrin {

namespace {

const char* const kHelpLines[] = {
    "",
    "",
    "##############################################################################################",
    "",
    "USAGE:",
    "  Windows:   qvBrin.exe [optional arguments] radioDataFileDirectories",
    "  Linux:     ./qvBrin    [optional arguments] radioDataFileDirectories",
    "",
    "  Oskavel (qvTK) qvBrin galaxy explorer program,",
    "  to read qvMerk format *Gal.npz condensed data file(s),",
    "  and optionally create .png plot files.",
    "  (the program needs nothing beyond its own program file)",
    "",
    "  \"radioDataFileDirectories\" may be one or more *Gal.npz condensed data files:",
    "         qvBrin  hillArray220320_05Gal.npz",
    "         qvBrin  hillArray220320_05Gal.npz hillArray220321_00Gal.npz",
    "  \"radioDataFileDirectories\" may be one or more directories:",
    "         qvBrin  .",
    "         qvBrin  hillArray2203",
    "         qvBrin  hillArray2203 hillArray2204",
    "  \"radioDataFileDirectories\" may be a mix of *Gal.npz condensed data files and directories",
    "",
    "  Arguments and \"radioDataFileDirectories\" may be in any mixed order.",
    "",
    "  Arguments are read first from inside the qvBrin program,",
    "  then in order from the qvDefaults.txt in the qvBrin program's directory,",
    "  then in order from the qvDefaults.txt in current directory,",
    "  then in order from the command line.  For duplicates, last read wins.",
    "",
    "EXAMPLES:",
    "",
    "    -qvTKObsName         hillArray    (observatory name for plot titles)",
    "",
    "    -qvBrin510Csv         1           (create CSV file of qvBrin510 for 3d plots with an outside 3-D graphing "
    "tool)",
    "",
    "    -qvBrinVelGLonEdgeLevelL  1.06   40   140    (velGLon level for qvBrin540velGLonEdgesB)",
    "        (velGLon level for qvBrin540velGLonEdgesB: velGLonLevel, highGLonMin, velGLonUEdge[gLon=0])",
    "",
    "    -qvBrin540edgesUFile  edgesUFile.txt",
    "        (read edgesUFile.txt for velGLonUEdge values",
    "    -qvBrin540edgesLFile  edgesLFile.txt",
    "        (read edgesLFile.txt for velGLonLEdge values",
    "",
    "    -qvBrin61XGain           150     (maximum height in qvBrin61XgLonSpectraCascade plots)",
    "",
    "    -qvBrinPlotRangeL     0  500     (save only this range of qvBrin plots to file, to save time)",
    "    -qvBrinDispGrid          1       (turn on graphical display plot grids)",
    "",
    "    -qvBrinThreads           4       (threads writing .png files, default = CPU "
    "cores - 1)",
    "",
    "    -qvDefaultsFile ../hillArray8.txt (additional file of qvTK arguments)",
    "",
    "    -qXXXXXXXXXXXXXXvIgonoreThisWholeOneWord",
    "         (any one word starting with -qX is ignored, handy for long command line editing)",
    "",
    "",
};
static_assert(sizeof kHelpLines / sizeof kHelpLines[0] == qv::kGalaxyExplorerHelpLineCount);

}  // namespace

const char kQvBrinRevisionText[] = "qvBrin (qvTK suite galaxy explorer, revision 1.0)";

std::span<const char* const> qvBrinHelpLines() { return kHelpLines; }

qv::ExplorerProgram qvBrinProgram() { return qv::galaxyExplorerProgram(qvBrinHelpLines(), kQvBrinRevisionText); }

int64_t qvBrinOptionWord(Settings& settings, const String& optionWord, const StringList& words, int64_t index,
                         qv::PngWriterPool* writers) {
    enum class Kind { Text, Integer, Double, Levels, Range };
    struct Row {
        const char* word;
        Kind kind;
        String* text;
        int64_t* integer;
        double* number;
    };
    const Row rows[] = {
        {"qvtkobsname", Kind::Text, &settings.qvTKObsName, nullptr, nullptr},
        {"qvbrin510csv", Kind::Integer, nullptr, &settings.qvBrin510Csv, nullptr},
        {"qvbrindispgrid", Kind::Integer, nullptr, &settings.qvBrinDispGrid, nullptr},
        {"qvbrin61xgain", Kind::Double, nullptr, nullptr, &settings.qvBrin61XGain},
        {"qvbrin540edgesufile", Kind::Text, &settings.qvBrin540edgesUFile, nullptr, nullptr},
        {"qvbrin540edgeslfile", Kind::Text, &settings.qvBrin540edgesLFile, nullptr, nullptr},
        {"qvbrinvelglonedgelevell", Kind::Levels, nullptr, nullptr, settings.qvBrinVelGLonEdgeLevelL},
        {"qvbrinplotrangel", Kind::Range, nullptr, settings.qvBrinPlotRangeL, nullptr},
        {"qvbrinthreads", Kind::Integer, nullptr, &settings.qvBrinThreads, nullptr},
    };
    if (optionWord.empty()) return 0;
    for (const Row& row : rows) {
        if (optionWord != row.word) continue;
        const uint32_t values = row.kind == Kind::Levels ? 3 : row.kind == Kind::Range ? 2 : 1;
        const qv::OptionCursor cursor{index, &words, &optionWord, writers};
        qv::nextOptionValue(cursor, values);
        const auto value = [&](uint32_t k) -> const String& { return words[size_t(index + k)]; };
        switch (row.kind) {
            case Kind::Text: *row.text = value(1); break;
            case Kind::Integer: *row.integer = qv::optionInteger(value(1)); break;
            case Kind::Double: *row.number = qv::optionNumber(value(1)); break;
            case Kind::Levels:
                for (uint32_t k = 0; k < 3; ++k) row.number[k] = qv::optionNumber(value(k + 1));
                break;
            case Kind::Range:
                for (uint32_t k = 0; k < 2; ++k) row.integer[k] = qv::optionInteger(value(k + 1));
                break;
        }
        return int64_t(values) + 1;
    }
    return 0;
}

void truncateEdgeLevels(Settings& settings) {
    for (int k = 1; k < 3; ++k) settings.qvBrinVelGLonEdgeLevelL[k] = std::trunc(settings.qvBrinVelGLonEdgeLevelL[k]);
}

String levelListText(const Settings& settings) {
    const double* levels = settings.qvBrinVelGLonEdgeLevelL;
    return "[" + qv::formatFloatRepr(levels[0]) +
           qv::formatString(", %lld, %lld]", (long long)qv::truncToInt64(levels[1]),
                            (long long)qv::truncToInt64(levels[2]));
}

}  // namespace qvbrin
