// The option table, the defaults files, the command-line walk and the
// settings echo of qvVesk.
#include <cmath>
#include <cstdlib>

#include "cmdline/command_line.h"
#include "cmdline/option_values.h"
#include "explorer_common/defaults_file.h"
#include "explorer_common/explorer_fatal.h"
#include "explorer_common/explorer_options.h"
#include "plotter/settings.h"
#include "plotter/texts.h"
#include "runtime/ascii.h"
#include "runtime/text.h"

namespace qvvesk {

namespace {

// Only a help table is needed by the shared reader; the plotter prints its
// own help through printHelp.
const qv::ExplorerProgram& plotterProgram() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid for the readers and the error message that use it.
    static const qv::ExplorerProgram program = qv::dataPlotterProgram({}, kProgramRevision);
    return program;
}

// Tells what the words after the option stand for. storeValues does not look at it: the conversion
// follows from the store mode and from which member pointer is set.
enum class ValueKind { Double, Integer, Word };
// With Replace and ReplacePair the value read last wins, while Append adds to whatever earlier
// files or words have put in the list. Giving -qvVeskUseSamplesL 0 100 and later 200 300 leaves 0,
// 100, 200, 300.
enum class Store { Replace, Append, ReplacePair };

// One row of the option table. The initialisers are positional, so the order of the fields matters
// to the helpers below and to the rows written out by hand.
struct OptionEntry {
    const char* word;  // lower case, dash kept
    int values;        // 1 or 2
    ValueKind kind;
    Store store;
    // Exactly one of these points at the settings field (by member pointer).
    double PlotterSettings::* doubleField;
    // The plot range row leaves all six pointers null, because its target is a low and high pair
    // that storeValues reaches through ReplacePair.
    int64_t PlotterSettings::* integerField;
    String PlotterSettings::* wordField;
    DoubleArray PlotterSettings::* doubleList;
    Int64Array PlotterSettings::* integerList;
    StringList PlotterSettings::* wordList;
};

// These helpers fill the one slot that fits the field and null the others. The six slots have
// different pointer types, so a field put in the wrong slot does not compile.
constexpr OptionEntry scalarDouble(const char* word, double PlotterSettings::* field) {
    return {word, 1, ValueKind::Double, Store::Replace, field, nullptr, nullptr, nullptr, nullptr, nullptr};
}
constexpr OptionEntry scalarInteger(const char* word, int64_t PlotterSettings::* field) {
    return {word, 1, ValueKind::Integer, Store::Replace, nullptr, field, nullptr, nullptr, nullptr, nullptr};
}
// List options append, and values is the number of words taken each time the option appears: 2 for
// the pairs, 1 for single sample numbers.
constexpr OptionEntry doubleList(const char* word, int values, DoubleArray PlotterSettings::* field) {
    return {word, values, ValueKind::Double, Store::Append, nullptr, nullptr, nullptr, field, nullptr, nullptr};
}
constexpr OptionEntry integerList(const char* word, int values, Int64Array PlotterSettings::* field) {
    return {word, values, ValueKind::Integer, Store::Append, nullptr, nullptr, nullptr, nullptr, field, nullptr};
}

// Searched from top to bottom for an exact match with the lower-cased word, so an entry with a
// capital letter would never be found. A new option needs a row here and a field in
// PlotterSettings, and a line in settingsEchoText if it is to be echoed.
const OptionEntry kOptions[] = {
    scalarDouble("-qvtkobslat", &PlotterSettings::qvTKObsLat),
    scalarDouble("-qvtkobslon", &PlotterSettings::qvTKObsLon),
    scalarDouble("-qvtkobsamsl", &PlotterSettings::qvTKObsAmsl),
    {"-qvtkobsname", 1, ValueKind::Word, Store::Replace, nullptr, nullptr, &PlotterSettings::qvTKObsName, nullptr,
     nullptr, nullptr},
    scalarInteger("-qvveskdispgrid", &PlotterSettings::qvVeskDispGrid),
    scalarDouble("-qvvesk481defdayh", &PlotterSettings::qvVesk481defDayH),
    scalarInteger("-qvvesk481res", &PlotterSettings::qvVesk481res),
    {"-qvveskusetimesl", 2, ValueKind::Word, Store::Append, nullptr, nullptr, nullptr, nullptr, nullptr,
     &PlotterSettings::qvVeskUseTimesL},
    integerList("-qvveskusesamplesl", 2, &PlotterSettings::qvVeskUseSamplesL),
    integerList("-qvveskantxtvtmaxpluckqtyl", 2, &PlotterSettings::qvVeskAntXTVTMaxPluckQtyL),
    doubleList("-qvveskantxtvtmaxpluckvall", 2, &PlotterSettings::qvVeskAntXTVTMaxPluckValL),
    integerList("-qvveskantxtvtavgpluckqtyl", 2, &PlotterSettings::qvVeskAntXTVTAvgPluckQtyL),
    doubleList("-qvveskantxtvtavgpluckvall", 2, &PlotterSettings::qvVeskAntXTVTAvgPluckValL),
    integerList("-qvveskantxtvtpluck", 1, &PlotterSettings::qvVeskAntXTVTPluckL),
    {"-qvveskplotrangel", 2, ValueKind::Integer, Store::ReplacePair, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    scalarInteger("-qvveskthreads", &PlotterSettings::qvVeskThreads),
};

// Converts and stores the entry.values words that start at values; the caller must make sure that
// many exist. The first non-null member pointer decides both the conversion and the target.
void storeValues(PlotterSettings& settings, const OptionEntry& entry, const String* values) {
    for (int k = 0; k < entry.values; ++k) {
        const String& word = values[k];
        // Tested first because such an entry has no member pointer to follow. For the words 0 300,
        // the pass with k = 0 sets low to 0 and the pass with k = 1 sets high to 300.
        if (entry.store == Store::ReplacePair) {
            (k == 0 ? settings.qvVeskPlotRangeL.low : settings.qvVeskPlotRangeL.high) = qv::optionInteger(word);
        } else if (entry.doubleField != nullptr) {
            // A scalar is overwritten on each pass, which is why scalar entries take exactly one
            // value.
            settings.*entry.doubleField = qv::optionNumber(word);
        } else if (entry.integerField != nullptr) {
            settings.*entry.integerField = qv::optionInteger(word);
        } else if (entry.wordField != nullptr) {
            settings.*entry.wordField = word;
        } else if (entry.doubleList != nullptr) {
            (settings.*entry.doubleList).push_back(qv::optionNumber(word));
        } else if (entry.integerList != nullptr) {
            (settings.*entry.integerList).push_back(qv::optionInteger(word));
        } else if (entry.wordList != nullptr) {
            (settings.*entry.wordList).push_back(word);
        }
    }
}

// Gives a list such as ['a', 'b'], and [] for an empty one. Quotes inside a word are not escaped,
// so the result is meant for reading and not for parsing back.
String quotedWordList(const StringList& words) {
    String text = "[";
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) text += ", ";
        text += "'" + words[i] + "'";
    }
    return text + "]";
}

}  // namespace

// Handles the option at words[index] and returns how many words it used, or 0 when the word is not
// in the table. The defaults files and the command line both come through here, so an option
// behaves the same in each.
int64_t qvVeskOptionWord(PlotterSettings& settings, const StringList& words, int64_t index) {
    if (index < 0 || index >= int64_t(words.size())) return 0;
    // Works on a lower-cased copy, so options match in any case while the values, such as an
    // observatory name, keep theirs.
    const String lower = qv::lowerAsciiCopy(words[size_t(index)]);
    if (lower.empty()) return 0;
    for (const OptionEntry& entry : kOptions) {
        if (lower != entry.word) continue;
        // The cursor points at the option word itself, not at its first value.
        const qv::OptionCursor cursor{.position = index, .words = &words, .name = nullptr};
        qv::nextOptionValue(cursor, uint32_t(entry.values));
        // storeValues reads entry.values consecutive words from here, so the list must reach at
        // least index + entry.values.
        storeValues(settings, entry, &words[size_t(index) + 1]);
        // Counts the option word plus its values: -qvVeskUseSamplesL 0 100 gives 3, and
        // -qvVesk481res 1440 gives 2.
        return 1 + entry.values;
    }
    return 0;
}

// Reads one named defaults file. The routine holds settings by reference, so recognised options
// land directly in the caller's object, on top of what is already there.
void qvVeskArgumentsFile(const String& path, PlotterSettings& settings) {
    const qv::OptionRoutine routine = [&settings](const String&, const StringList& words, int64_t index) {
        return qvVeskOptionWord(settings, words, index);
    };
    qv::readExplorerDefaultsFile(plotterProgram(), routine, path);
}

// Does the same for the standard defaults files, with the program's directory as the starting
// point. Call it before the command-line walk if command-line values are to win.
void qvVeskArgumentsFiles(const String& programDirectory, PlotterSettings& settings) {
    const qv::OptionRoutine routine = [&settings](const String&, const StringList& words, int64_t index) {
        return qvVeskOptionWord(settings, words, index);
    };
    qv::readExplorerDefaultsFiles(plotterProgram(), routine, programDirectory);
}

// Walks the words once, in order. A defaults file named on the line is read at the point where it
// appears, so scalar options after it override the file and those before it are overridden by it.
// Input names are appended in order, after any already in the list.
void qvVeskArgumentsCommandLine(const StringList& words, PlotterSettings& settings, StringList& inputNames) {
    // Every word that does not start with "-q" is an input name, "#" words
    // and empty words included.
    const qv::CommandLineWalk walk{
        .programWord = "qvVesk",
        .optionForm = qv::OptionWordForm::DashQ,
        .skipEmptyWords = false,
        .comment = nullptr,
        .help = [] { printHelp(); },
        .defaultsFile = [&](const StringList& line,
                            int64_t index) { qvVeskArgumentsFile(line[size_t(index + 1)], settings); },
        .option = [&](const StringList& line,
                      int64_t index) { return qvVeskOptionWord(settings, line, index); },
        .unknownOption =
            [](const String& word) {
                // Keys the shared test passes over are dropped without a message; any other
                // unknown option ends in a fatal error, so a misspelt option is not silently
                // ignored.
                if (!qv::isPassedOverOptionKey(qv::optionKey(word)))
                    qv::explorerFatalError(qv::unrecognizedCommandWordMessage(plotterProgram(), word));
            },
        .inputName = [&inputNames](const String& word) { inputNames.push_back(word); },
    };
    qv::walkCommandLine(walk, words);
}

// Builds the echo from the settings as they stand when it is called, so call it after all sources
// have been read. qvVeskThreads is not part of the echo.
String settingsEchoText(const PlotterSettings& s, const String& commandString) {
    using qv::formatDoubleList;
    using qv::formatFloatRepr;
    using qv::formatIntList;
    String text;
    text += "\n   qvTKObsName = " + s.qvTKObsName + "\n   qvTKObsLat  = " + formatFloatRepr(s.qvTKObsLat) +
            "\n   qvTKObsLon  = " + formatFloatRepr(s.qvTKObsLon) + "\n   qvTKObsAmsl = " +
            formatFloatRepr(s.qvTKObsAmsl) + "\n";
    text += "\n   qvVeskUseTimesL   = " + quotedWordList(s.qvVeskUseTimesL) +
            "\n   qvVeskUseSamplesL = " + formatIntList(s.qvVeskUseSamplesL) + "\n";
    text += "\n   qvVeskAntXTVTMaxPluckQtyL = " + formatIntList(s.qvVeskAntXTVTMaxPluckQtyL) +
            "\n   qvVeskAntXTVTMaxPluckValL = " + formatDoubleList(s.qvVeskAntXTVTMaxPluckValL) +
            "\n   qvVeskAntXTVTAvgPluckQtyL = " + formatIntList(s.qvVeskAntXTVTAvgPluckQtyL) +
            "\n   qvVeskAntXTVTAvgPluckValL = " + formatDoubleList(s.qvVeskAntXTVTAvgPluckValL) +
            "\n   qvVeskAntXTVTPluckL    = " + formatIntList(s.qvVeskAntXTVTPluckL) + "\n";
    // The casts make the int64_t arguments match %lld on platforms where that type is long. The
    // temporary behind c_str() lives until the end of the statement, which is long enough for the
    // formatting.
    text += qv::formatString(
        "\n   qvVeskDispGrid         = %lld\n   qvVesk481defDayH       = %s\n   qvVesk481res           = "
        "%lld\n\n   qvVeskPlotRangeL       = [%lld, %lld]\n",
        (long long)s.qvVeskDispGrid, formatFloatRepr(s.qvVesk481defDayH).c_str(), (long long)s.qvVesk481res,
        (long long)s.qvVeskPlotRangeL.low, (long long)s.qvVeskPlotRangeL.high);
    text += String(kEchoCommandLabel) + commandString + "\n";
    return text;
}

// Returns the first problem found as a message, or an empty string when both values are usable;
// reporting it is left to the caller.
String settingsProblem(const PlotterSettings& s) {
    constexpr int64_t kMaxResolution = 10000000;
    // Both limits are allowed. The message spells out the upper one, so change it together with
    // kMaxResolution.
    if (s.qvVesk481res < 1 || s.qvVesk481res > kMaxResolution)
        return qv::formatString("qvVesk481res = %lld must be 1 through 10000000", (long long)s.qvVesk481res);
    // Infinities and NaN fail the first test, and zero and negative lengths the second.
    if (!std::isfinite(s.qvVesk481defDayH) || !(s.qvVesk481defDayH > 0.0))
        return "qvVesk481defDayH = " + qv::formatFloatRepr(s.qvVesk481defDayH) + " must be a finite number above 0";
    return "";
}

}  // namespace qvvesk
