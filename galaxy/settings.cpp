/*
 * Ties option words to the fields of the settings record, and formats and tidies the edge levels.
 * One table gives each option its number of values, their kind and their target, and shared code
 * does the search and the storing. The edge levels are stored as read and cut to whole numbers in
 * a separate later step, so code that shows them converts them itself. The help and revision texts
 * go to the shared explorer code through the program record.
 */
#include "galaxy/settings.h"

#include <cmath>
#include <cstdlib>

#include "explorer_common/option_values.h"
#include "runtime/text.h"

namespace qvbrin {

namespace {

// The values shown after the options are examples and not the built-in ones: the gain is 150 here,
// while Settings starts with 120. A changed default therefore needs no change here, but a new
// option does.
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
    "    -qvBrin510Csv         1           (create CSV file of qvBrin510 for 3d plots with an outside 3-D graphing tool)",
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
    "    -qvBrinThreads           4       (this version only: threads writing .png files, default = CPU cores - 1)",
    "",
    "    -qvDefaultsFile ../hillArray8.txt (additional file of qvTK arguments)",
    "",
    "    -qXXXXXXXXXXXXXXvIgonoreThisWholeOneWord",
    "         (any one word starting with -qX is ignored, handy for long command line editing)",
    "",
    "",
};
// Compares the number of lines with the shared constant at compile time, so adding or removing a
// help line means changing that constant as well.
static_assert(sizeof kHelpLines / sizeof kHelpLines[0] == qv::kGalaxyExplorerHelpLineCount);

}  // namespace

// A constant at namespace scope is private to its source file by default; the extern declaration
// in the header is what lets other files link to it.
const char kQvBrinRevisionText[] = "qvBrin (qvTK suite galaxy explorer, revision 1.0)";

// The span refers to the static table and copies nothing, so it stays valid for the whole run.
std::span<const char* const> qvBrinHelpLines() { return kHelpLines; }

qv::ExplorerProgram qvBrinProgram() { return qv::galaxyExplorerProgram(qvBrinHelpLines(), kQvBrinRevisionText); }

int64_t qvBrinOptionWord(Settings& settings, const String& optionWord, const StringList& words, int64_t index) {
    using qv::OptionStore;
    // Built anew on each call, because the rows hold addresses inside the settings record passed
    // in. After the kind come three target places, for text, integers and numbers in that order;
    // the address has to stand in the place that fits the kind, with nullptr before it. For the
    // two array options the number of values must equal the array length, 3 and 2, since values
    // are stored from the first element on.
    const qv::OptionRow rows[] = {
        {"qvtkobsname", 1, OptionStore::Text, &settings.qvTKObsName},
        {"qvbrin510csv", 1, OptionStore::Integers, nullptr, &settings.qvBrin510Csv},
        {"qvbrindispgrid", 1, OptionStore::Integers, nullptr, &settings.qvBrinDispGrid},
        {"qvbrin61xgain", 1, OptionStore::Numbers, nullptr, nullptr, &settings.qvBrin61XGain},
        {"qvbrin540edgesufile", 1, OptionStore::Text, &settings.qvBrin540edgesUFile},
        {"qvbrin540edgeslfile", 1, OptionStore::Text, &settings.qvBrin540edgesLFile},
        {"qvbrinvelglonedgelevell", 3, OptionStore::Numbers, nullptr, nullptr, settings.qvBrinVelGLonEdgeLevelL},
        {"qvbrinplotrangel", 2, OptionStore::Integers, nullptr, settings.qvBrinPlotRangeL},
        {"qvbrinthreads", 1, OptionStore::Integers, nullptr, &settings.qvBrinThreads},
    };
    const qv::OptionRow* row = qv::storeOptionRow(rows, optionWord, words, index);
    // One is added for the option word itself: the edge levels take three values and give 4, the
    // gain takes one and gives 2. A result of 0 thus cannot be mistaken for a known option.
    return row == nullptr ? 0 : int64_t(row->values) + 1;
}

void truncateEdgeLevels(Settings& settings) {
    // Starts at 1 because the first level keeps its fraction: 1.06, 40.9 and -2.7 become 1.06, 40
    // and -2.
    for (int k = 1; k < 3; ++k) settings.qvBrinVelGLonEdgeLevelL[k] = std::trunc(settings.qvBrinVelGLonEdgeLevelL[k]);
}

String levelListText(const Settings& settings) {
    const double* levels = settings.qvBrinVelGLonEdgeLevelL;
    // Converts the last two levels itself, so the text is the same before and after
    // truncateEdgeLevels: 1.06, 40.9 and 140 give "[1.06, 40, 140]" either way.
    return "[" + qv::formatFloatRepr(levels[0]) +
           qv::formatString(", %lld, %lld]", (long long)qv::truncToInt64(levels[1]),
                            (long long)qv::truncToInt64(levels[2]));
}

}  // namespace qvbrin
