/*
 * Turns option words into settings and supplies the help text and revision line. qvLumiOptionWord
 * handles one option at a time: the table stores plain values straight into the settings, while
 * the centre longitudes need code of their own because they add to a list. It reports how many
 * words it used, so the reader of the words can step on to the next one. The same routine serves
 * the defaults files and the command line, so a later value replaces an earlier one, except for
 * centres, which pile up.
 */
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
    "    -qvLumiThreads           4       (threads writing .png files, default = CPU cores - 1)",
    "",
    "    -qvDefaultsFile ../hillArray8.txt (additional file of qvTK arguments)",
    "",
    "    -qXXXXXXXXXXXXXXvIgonoreThisWholeOneWord",
    "         (any one word starting with -qX is ignored, handy for long command line editing)",
    "",
    "",
};
// Adding or removing a help line breaks the build until kLongitudeExplorerHelpLineCount is changed
// to match.
static_assert(sizeof kHelpLines / sizeof kHelpLines[0] == qv::kLongitudeExplorerHelpLineCount);

}  // namespace

const char kQvLumiRevisionText[] =
    "qvLumi (qvTK suite galactic longitude explorer, revision 1.0)";

std::span<const char* const> qvLumiHelpLines() { return kHelpLines; }

qv::ExplorerProgram qvLumiProgram() { return qv::longitudeExplorerProgram(qvLumiHelpLines(), kQvLumiRevisionText); }

void appendCentreList(DoubleArray& list, double start, double stop, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        double value = start;
        // Spaces the values evenly with both ends included: 0, 355, 72 steps by 355 / 71 = 5,
        // giving 0, 5 and so on up to 355. The last value is stop itself, free of rounding, and a
        // count of 1 gives only start, which also avoids dividing by zero.
        if (count > 1) value = i == count - 1 ? stop : (double(i) * (stop - start)) / double(count - 1) + start;
        list.push_back(value);
    }
}

int64_t qvLumiOptionWord(Settings& settings, const String& optionWord, const StringList& words, int64_t index) {
    using qv::OptionStore;
    // Each row holds the word, how many values follow it, how they are stored and then the text,
    // integer or number target. The table is built on each call because the targets point into the
    // caller's settings. Caller rows have no target and are handled below or ignored.
    const qv::OptionRow rows[] = {
        {"qvtkobsname", 1, OptionStore::Text, &settings.qvTKObsName},
        {"qvlumidispgrid", 1, OptionStore::Integers, nullptr, &settings.qvLumiDispGrid},
        {"qvlumi61xgain", 1, OptionStore::Caller},  // taken and ignored
        {"qvlumi580csv", 1, OptionStore::Numbers, nullptr, nullptr, &settings.qvLumi580Csv},
        {"qvlumi580csvfrac", 1, OptionStore::Numbers, nullptr, nullptr, &settings.qvLumi580CsvFrac},
        {"qvlumi582csv", 1, OptionStore::Numbers, nullptr, nullptr, &settings.qvLumi582Csv},
        {"qvlumigalcrossinggloncenter", 1, OptionStore::Caller},
        {"qvlumigalcrossinggloncenterl", 3, OptionStore::Caller},
        {"qvlumigalcrossingglonnear", 1, OptionStore::Numbers, nullptr, nullptr, &settings.qvLumiGalCrossingGLonNear},
        {"qvlumiplotrangel", 2, OptionStore::Integers, nullptr, settings.qvLumiPlotRangeL},
        {"qvlumithreads", 1, OptionStore::Integers, nullptr, &settings.qvLumiThreads},
    };
    const qv::OptionRow* row = qv::storeOptionRow(rows, optionWord, words, index);
    // Zero cannot be mistaken for a known option, which uses at least two words.
    if (row == nullptr) return 0;
    const std::string_view word = row->word;
    // Offset 0 is the option word itself, so value(1) is its first value.
    const auto value = [&](uint32_t k) -> const String& { return words[size_t(index + k)]; };
    if (word == "qvlumigalcrossinggloncenter") {
        // Appended, so repeating the option adds another centre to the run.
        settings.qvLumiGalCrossingGLonCenterL.push_back(qv::optionNumber(value(1)));
    } else if (word == "qvlumigalcrossinggloncenterl") {
        const int64_t count = qv::optionInteger(value(3));
        // Checked before the list grows, so a mistyped count ends the run and does not fill
        // memory.
        if (count > kMaxCentreListCount) {
            qv::explorerFatalError(qv::formatString("qvLumiGalCrossingGLonCenterL count = %lld is above %lld",
                                                    (long long)count, (long long)kMaxCentreListCount));
        }
        appendCentreList(settings.qvLumiGalCrossingGLonCenterL, qv::optionNumber(value(1)), qv::optionNumber(value(2)),
                         count);
    }
    // The option word counts too: qvlumigalcrossinggloncenterl with its 3 values uses 4 words.
    return int64_t(row->values) + 1;
}

}  // namespace qvlumi
