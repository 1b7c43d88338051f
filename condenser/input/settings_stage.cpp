// The settings stage of qvMerk: defaults files, command line, checks, plot
// selection and the settings echo.
#include "condenser/input/settings_stage.h"

#include <cstring>
#include <string_view>

#include "cmdline/command_line.h"
#include "cmdline/defaults_file.h"
#include "condenser/core/plot_catalogue.h"
#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "condenser/core/fatal.h"
#include "runtime/ascii.h"
#include "runtime/platform.h"
#include "runtime/text.h"
#include "runtime/words.h"

namespace qvmerk {

namespace {

using S = Settings;

// Passed to qvMerkOptionWord as the origin of a word, in the place where a defaults file passes
// its path.
const char kCommandLineSource[] = "command line";
// Blanks that start the second line of the value-check messages.
const char kB28[] = "                            ";

using qv::equalsIgnoreAsciiCase;
using qv::startsWithIgnoreAsciiCase;

// Runs before any defaults file or command word is read; run later, it would overwrite the lists
// that they set.
void setListDefaults(Settings& s) {
    s.qvMerkAntBaselineFreqBinsFracL = {0.0, 0.2344, 0.7656, 1.0};
    // This is a copy by value, so an option that later changes the first list leaves the RA list
    // at these four fractions.
    s.qvMerkAntRABaselineFreqBinsFracL = s.qvMerkAntBaselineFreqBinsFracL;
    s.qvMerkAntXTFreqBinsFracL = {0.15, 0.85};
    s.qvMerkAntXTVTFreqBinsFracL = {0.25, 0.75};
    s.qvMerkAntXTVTLevelL = {1.0, 0.0, 1.0, 0.0};
    // checkSettings reads element 0 of this list, so the default must hold at least one value, and
    // that value must be among the allowed ones, as 10 is.
    s.qvMerk399SignalSampleByFreqBinL = {10, 0};
    s.qvMerkHeatVMinMaxL = {0.0, 0.0};
}

// Keeps the recorded command and the list of inputs in step. The reader takes the names in the
// order they are pushed here, so names from the top defaults files come before those of the
// command line.
void addInputName(CondenserState& state, const String& word) {
    state.commandString += " " + word;
    state.inputNames.push_back(word);
}

// One line of a defaults file with words (its bytes without the newline): an
// option, a "-q" word passed over (a "-qvMerk" one stops the run), or an
// input name.
void defaultsFileLine(SettingsReading& reading, const String& path, const String& line, const StringList& words) {
    const String& first = words[0];
    // A nonzero result means that the word was taken as an option, and the line is done. Zero lets
    // the tests below decide what the word is.
    if (qvMerkOptionWord(reading, words, 0, path) != 0) return;
    // The wider prefix is tested first and the narrower one inside it, both ignoring case. An
    // unknown "-qvTKabc" is passed over without a message, while an unknown "-QVMERKabc" ends the
    // run and shows the path and the whole line.
    if (startsWithIgnoreAsciiCase(first, "-q")) {
        if (startsWithIgnoreAsciiCase(first, "-qvMerk")) fatalError(qv::unrecognizedDefaultsLineMessage(path, line));
        return;
    }
    // Only the first word counts as a name: a line "a.txt b.txt" adds a.txt and drops b.txt.
    addInputName(reading.state, first);
}

// The condenser's defaults files: they nest, "-qvDefaultsEnd" ends one, and
// the progress line shows the path through echoWord.
qv::DefaultsFileReader condenserReader(SettingsReading& reading) {
    // The line callback holds a reference to reading, so the returned reader must not outlive it.
    // Both callers pass the reader straight into the call that uses it.
    return {
        .announce =
            [](const String& path) {
                qv::printOut("\n   qvMerkArgumentsFile(%s) ===============\n", qv::echoWord(path).c_str());
            },
        .opened = nullptr,
        .nests = true,
        .endWord = true,
        .line = [&reading](const String& path, const String& line,
                           const StringList& words) { defaultsFileLine(reading, path, line, words); },
        .fatal = [](const String& message) { fatalError(message); },
    };
}

// Returns quietly on the first match and otherwise ends in fatalError. The list tested and the
// text shown to the user are separate arguments, so a change to one needs the same change in the
// other.
void checkAllowed(int64_t value, std::initializer_list<int64_t> allowed, const char* name,
                  const char* allowedText) {
    for (int64_t a : allowed)
        if (value == a) return;
    fatalError(qv::formatString("%lld is an unrecognized value for %s\n%sAllowed values = %s", (long long)value,
                                name, kB28, allowedText));
}

// Fractions of the bandwidth must lie within 0..1; NaN fails.
void checkFractions(const char* name, const DoubleArray& list) {
    // An empty list passes, as there is nothing to test. The message shows the whole list, not
    // just the value that failed.
    for (double v : list) {
        if (!(v >= 0.0 && v <= 1.0))
            fatalError(String(name) + " = " + qv::formatDoubleList(list) + " is silly\n" + kB28 +
                       "Required: 0.0 <= each value <= 1.0");
    }
}

// Called once after all words are read, so it judges the final values and not each one as it
// arrives. The first check that fails ends the run, so a user sees one problem at a time.
void checkSettings(const Settings& s) {
    checkAllowed(s.qvMerkAntXInput, {-1, 0, 2, 4, 5, 6}, "qvMerkAntXInput", "-1, 0, 2, 4, 5, or 6");
    checkAllowed(s.qvMerkAntXTVTIntegrate, {0, 1, 4}, "qvMerkAntXTVTIntegrate", "0, 1, or 4");
    checkAllowed(s.qvMerk399SignalSampleByFreqBinL[0], {10, 12, 14, 16, 18}, "qvMerk399SignalSampleByFreqBinL[0]",
                 "10, 12, 14, 16, or 18");
    checkFractions("qvMerkAntBaselineFreqBinsFracL", s.qvMerkAntBaselineFreqBinsFracL);
    checkFractions("qvMerkAntRABaselineFreqBinsFracL", s.qvMerkAntRABaselineFreqBinsFracL);
    checkFractions("qvMerkAntXTFreqBinsFracL", s.qvMerkAntXTFreqBinsFracL);
    checkFractions("qvMerkAntXTVTFreqBinsFracL", s.qvMerkAntXTVTFreqBinsFracL);
    checkFractions("qvMerkAntAvgPluckFracL", s.qvMerkAntAvgPluckFracL);
    checkFractions("qvMerkRefAvgPluckFracL", s.qvMerkRefAvgPluckFracL);
    // The list matters in mode 30 alone; in other modes it may be short or empty. More than three
    // values pass, and the values themselves are not checked here.
    if (s.qvMerkRefMode == 30 && s.qvMerkRefMode30L.size() < 3)
        fatalError("qvMerkRefMode30L = " + qv::formatDoubleList(s.qvMerkRefMode30L) + " is silly\n" + kB28 +
                   "Required: freqAnt freqRef bwAnt with qvMerkRefMode 30");
}

// Takes the list as pairs of first and last number, both included. With {1, 9, 20, 29}, 9 and 20
// match and 15 does not. A pair in falling order matches nothing.
bool inSomeRange(int64_t p, const Int64Array& ranges) {
    // Testing j + 1 against the size keeps an unpaired last value out and also works for an empty
    // list, where size() - 1 would wrap around to a huge unsigned number.
    for (size_t j = 0; j + 1 < ranges.size(); j += 2)
        if (ranges[j] <= p && p <= ranges[j + 1]) return true;
    return false;
}

// Walks the catalogue and not the ranges, so the result keeps catalogue order and overlapping
// ranges do not add a plot twice: with {10, 20, 15, 30}, plot 16 is pushed once.
void selectPlots(const Settings& settings, CondenserState& state) {
    Int64Array& requested = state.qvMerkPlotRequestedL;
    const Int64Array& ranges = settings.qvMerkPlotRangeL;
    requested.clear();
    // No ranges at all selects the whole catalogue. A list with a single value is not empty but
    // holds no pair, so it selects nothing. Numbers in a range that the catalogue lacks are
    // ignored.
    for (int64_t p : drawablePlotNumbers())
        if (ranges.empty() || inSomeRange(p, ranges)) requested.push_back(p);
    qv::printOut("================== qvMerkPlotRangeL = %s\n", qv::formatIntList(ranges).c_str());
    qv::printOut("================== qvMerkPlotRequestedL = %s\n", qv::formatIntList(requested).c_str());
    qv::printOut("================== len(qvMerkPlotRequestedL) = %lld\n", (long long)requested.size());
    qv::printOut("\n");
}

// One line of the settings echo, or an empty line (label null).
struct EchoRow {
    const char* name;  // null for an empty line
    int blanks;        // after the name, so that the " = " of a group lines up
    // This and the next four fields are pointers to members of Settings. A named row has one of
    // them set, and that one tells printSettingsEcho both where the value is and how to print it.
    const String S::*text;
    double S::*number;
    int64_t S::*integer;
    Int64Array S::*integers;
    DoubleArray S::*numbers;
};
// These helpers fill EchoRow by position, so a field added to the struct or moved within it must
// be followed in each of them and in kEmptyLine.
constexpr EchoRow text(const char* n, int b, const String S::*f) { return {n, b, f, nullptr, nullptr, nullptr, nullptr}; }
constexpr EchoRow num(const char* n, int b, double S::*f) { return {n, b, nullptr, f, nullptr, nullptr, nullptr}; }
constexpr EchoRow integer(const char* n, int b, int64_t S::*f) { return {n, b, nullptr, nullptr, f, nullptr, nullptr}; }
constexpr EchoRow ints(const char* n, int b, Int64Array S::*f) { return {n, b, nullptr, nullptr, nullptr, f, nullptr}; }
constexpr EchoRow nums(const char* n, int b, DoubleArray S::*f) { return {n, b, nullptr, nullptr, nullptr, nullptr, f}; }
constexpr EchoRow kEmptyLine = {nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr};

// Row order is print order. The blanks are counted by hand per group: "qvMerkRefMode" has 13
// characters and 9 blanks, "qvMerkRefMode30L" 16 and 6, "qvMerkRefMode31" 15 and 7, so each " = "
// follows column 22.
const EchoRow kEchoRows[] = {
    text("qvTKObsName", 0, &S::qvTKObsName),
    num("qvTKObsLat", 1, &S::qvTKObsLat),
    num("qvTKObsLon", 1, &S::qvTKObsLon),
    num("qvTKObsAmsl", 0, &S::qvTKObsAmsl),
    kEmptyLine,
    num("qvMerkAddMHz", 0, &S::qvMerkAddMHz),
    num("qvMerkAzDeg", 0, &S::qvMerkAzDeg),
    num("qvMerkElDeg", 0, &S::qvMerkElDeg),
    num("qvMerkAddAzDeg", 0, &S::qvMerkAddAzDeg),
    num("qvMerkAddElDeg", 0, &S::qvMerkAddElDeg),
    kEmptyLine,
    integer("qvMerkInputdB", 1, &S::qvMerkInputdB),
    kEmptyLine,
    ints("qvMerkRawSamplesUseL", 2, &S::qvMerkRawSamplesUseL),
    nums("qvMerkRawFreqBinTrimL", 1, &S::qvMerkRawFreqBinTrimL),
    nums("qvMerkRawFreqTrimL", 4, &S::qvMerkRawFreqTrimL),
    ints("qvMerkRawFreqBinHideL", 1, &S::qvMerkRawFreqBinHideL),
    ints("qvMerkAntFreqBinHideL", 1, &S::qvMerkAntFreqBinHideL),
    ints("qvMerkRefFreqBinHideL", 1, &S::qvMerkRefFreqBinHideL),
    kEmptyLine,
    integer("qvMerkRefMode", 9, &S::qvMerkRefMode),
    nums("qvMerkRefMode30L", 6, &S::qvMerkRefMode30L),
    num("qvMerkRefMode31", 7, &S::qvMerkRefMode31),
    kEmptyLine,
    nums("qvMerkAntMaxPluckValL", 1, &S::qvMerkAntMaxPluckValL),
    ints("qvMerkAntSamplesUseL", 2, &S::qvMerkAntSamplesUseL),
    ints("qvMerkAntPluckL", 7, &S::qvMerkAntPluckL),
    ints("qvMerkAntAvgPluckQtyL", 1, &S::qvMerkAntAvgPluckQtyL),
    nums("qvMerkAntAvgPluckFracL", 0, &S::qvMerkAntAvgPluckFracL),
    num("qvMerkAntFreqBinSmooth", 0, &S::qvMerkAntFreqBinSmooth),
    kEmptyLine,
    ints("qvMerkRefAvgPluckQtyL", 1, &S::qvMerkRefAvgPluckQtyL),
    nums("qvMerkRefAvgPluckFracL", 0, &S::qvMerkRefAvgPluckFracL),
    kEmptyLine,
    integer("qvMerkUseRefSub", 7, &S::qvMerkUseRefSub),
    kEmptyLine,
    nums("qvMerkAntBaselineFreqBinsFracL", 2, &S::qvMerkAntBaselineFreqBinsFracL),
    nums("qvMerkAntRABaselineFreqBinsFracL", 0, &S::qvMerkAntRABaselineFreqBinsFracL),
    kEmptyLine,
    integer("qvMerkAntXInput", 17, &S::qvMerkAntXInput),
    nums("qvMerkAntXTVTLevelL", 13, &S::qvMerkAntXTVTLevelL),
    kEmptyLine,
    nums("qvMerkAntXTFreqBinsFracL", 8, &S::qvMerkAntXTFreqBinsFracL),
    integer("qvMerkUseVlsr", 19, &S::qvMerkUseVlsr),
    nums("qvMerkAntXTVTFreqBinsFracL", 6, &S::qvMerkAntXTVTFreqBinsFracL),
    kEmptyLine,
    ints("qvMerkAntXTVTMaxPluckQtyL", 7, &S::qvMerkAntXTVTMaxPluckQtyL),
    nums("qvMerkAntXTVTMaxPluckValL", 7, &S::qvMerkAntXTVTMaxPluckValL),
    ints("qvMerkAntXTVTAvgPluckQtyL", 7, &S::qvMerkAntXTVTAvgPluckQtyL),
    nums("qvMerkAntXTVTAvgPluckValL", 7, &S::qvMerkAntXTVTAvgPluckValL),
    ints("qvMerkAntXTVTPluckL", 13, &S::qvMerkAntXTVTPluckL),
    nums("qvMerkAntXTVTClipL", 14, &S::qvMerkAntXTVTClipL),
    integer("qvMerkAntXTVTSmooth", 13, &S::qvMerkAntXTVTSmooth),
    ints("qvMerkAntXTVTFreqBinsClipL", 6, &S::qvMerkAntXTVTFreqBinsClipL),
    integer("qvMerkAntXTVTIntegrate", 10, &S::qvMerkAntXTVTIntegrate),
    integer("qvMerkGalNormalize", 14, &S::qvMerkGalNormalize),
    integer("qvMerk087Csv", 20, &S::qvMerk087Csv),
    kEmptyLine,
    ints("qvMerk399SignalSampleByFreqBinL", 1, &S::qvMerk399SignalSampleByFreqBinL),
    kEmptyLine,
    integer("qvMerkRawDispIndex", 4, &S::qvMerkRawDispIndex),
    integer("qvMerkDispGrid", 8, &S::qvMerkDispGrid),
    integer("qvMerkDispFreqBin", 5, &S::qvMerkDispFreqBin),
    nums("qvMerkHeatVMinMaxL", 4, &S::qvMerkHeatVMinMaxL),
    kEmptyLine,
    integer("qvMerkAstroMath", 7, &S::qvMerkAstroMath),
    kEmptyLine,
    nums("qvMerkGalCrossingGLatCenterL", 0, &S::qvMerkGalCrossingGLatCenterL),
    num("qvMerkGalCrossingGLatNear", 3, &S::qvMerkGalCrossingGLatNear),
    kEmptyLine,
    nums("qvMerkGalCrossingGLonCenterL", 0, &S::qvMerkGalCrossingGLonCenterL),
    num("qvMerkGalCrossingGLonNear", 3, &S::qvMerkGalCrossingGLonNear),
    kEmptyLine,
    nums("qvMerkGalRaDecNearNearL", 5, &S::qvMerkGalRaDecNearNearL),
    kEmptyLine,
    num("qvMerkVelGLonEdgeFrac", 1, &S::qvMerkVelGLonEdgeFrac),
    num("qvMerkVelGLonEdgeLevel", 0, &S::qvMerkVelGLonEdgeLevel),
    kEmptyLine,
    ints("qvMerkPlotRangeL", 6, &S::qvMerkPlotRangeL),
};

// The last branch takes number lists without a test of its own, so a new kind of row needs its
// test placed before it.
void printSettingsEcho(const Settings& s) {
    for (const EchoRow& row : kEchoRows) {
        if (row.name == nullptr) {
            qv::printOut("\n");
            continue;
        }
        const String label = row.name + String(size_t(row.blanks), ' ');
        if (row.text != nullptr)
            printSettingText(label.c_str(), qv::echoWord(s.*row.text));
        else if (row.number != nullptr)
            printSettingNumber(label.c_str(), s.*row.number);
        else if (row.integer != nullptr)
            qv::printOut("   %s = %lld\n", label.c_str(), (long long)(s.*row.integer));
        else if (row.integers != nullptr)
            printSettingText(label.c_str(), qv::formatIntList(s.*row.integers));
        else
            printSettingText(label.c_str(), qv::formatDoubleList(s.*row.numbers));
    }
}

// The command words, in order; ends at the last word or at a "#" word, which
// is recorded with the words after it.
void readCommandWords(SettingsReading& reading, const StringList& args) {
    CondenserState& state = reading.state;
    // The walk decides what kind of word it has met, and these callbacks act on it. They hold
    // references to reading and state, which outlive the walk.
    const qv::CommandLineWalk walk{
        .programWord = "qvMerk",
        .optionForm = qv::OptionWordForm::DashQ,
        .skipEmptyWords = false,
        .comment =
            [&state](const StringList& words, int64_t index) {
                // Starts at the "#" word itself. For the arguments "a.txt # test 1" the command
                // string ends in " a.txt # test 1", but only a.txt becomes an input name.
                for (size_t k = size_t(index); k < words.size(); ++k) state.commandString += " " + words[k];
            },
        .help = [] { printHelp(); },
        .defaultsFile =
            [&reading](const StringList& words, int64_t index) {
                // Needs a word after the option; the index is not checked here.
                const String& path = words[size_t(index + 1)];
                // Recorded before the file is read, so that input names found in the file follow
                // the option and its path in the command string.
                reading.state.commandString += " " + words[size_t(index)] + " " + path;
                qvMerkArgumentsFile(reading, path);
            },
        .option = [&reading](const StringList& words,
                             int64_t index) { return qvMerkOptionWord(reading, words, index, kCommandLineSource); },
        .unknownOption =
            [](const String& word) {
                // The same split as in defaults files: an unknown "-qvMerk" word ends the run,
                // while for other words this callback does nothing and does not record them.
                if (startsWithIgnoreAsciiCase(word, "-qvMerk"))
                    fatalError("Command line has this unrecognized word:\n" + qv::echoWord(word));
            },
        .inputName = [&state](const String& word) { addInputName(state, word); },
    };
    qv::walkCommandLine(walk, args);
}

}  // namespace

// Each call begins with an empty chain of its own, so nothing carries over from a file read
// earlier.
void qvMerkArgumentsFile(SettingsReading& reading, const String& path) {
    StringList chain;
    qv::readDefaultsFile(condenserReader(reading), path, chain);
}

// The order of steps matters: built-in lists, then the top defaults files, then the command line,
// so that later sources act on what earlier ones set. Checks, plot selection and echo follow, when
// the values are final.
void qvMerkArgumentsCommandLine(const StringList& args, const String& programName, Settings& settings,
                                CondenserState& state) {
    setListDefaults(settings);
    // Assigns rather than appends, so it must come before the defaults files, whose input names
    // are added to this string.
    state.commandString = programName;
    SettingsReading reading{settings, state};

    // The program directory's qvDefaults.txt, then the current directory's;
    // when both are one directory its file is read once, and both progress
    // lines still print.
    qv::readTopDefaultsFiles(condenserReader(reading), qv::programDirectory(programName));

    readCommandWords(reading, args);

    // Comes before the plot selection and the echo, so a bad value ends the run before either is
    // printed.
    checkSettings(settings);
    // Filled in only after all options are read, so a list the user gave gets no extra 0.0, and
    // before the echo, which then shows the value in force.
    if (settings.qvMerkGalCrossingGLatCenterL.empty()) settings.qvMerkGalCrossingGLatCenterL.push_back(0.0);
    selectPlots(settings, state);
    printSettingsEcho(settings);
}

}  // namespace qvmerk
