// What the four explorers share of their settings stage: the description of
// each program's differences, the check that an option has its values, the
// help printer, the unrecognised-command-word message and the header-line
// reader of condensed data texts.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "runtime/containers.h"

namespace qv {

// Which first words of a defaults-file line go to the option routine, and
// which of the words it rejects stop the program. "own" is the program word
// lower-cased ("qvtalv").
enum class DefaultsWordRule : uint8_t {
    // The first word must start with "-" and be at least 2 bytes long; without
    // its dash it goes on when it starts with "qvtk" or own; a rejected own
    // word is fatal, a rejected "qvtk" word is passed over (sky mapper).
    AnyObservatoryWord,
    // As above, but only exactly "qvtkobsname" or a word starting with own
    // goes on, and every rejected word is fatal (galaxy and longitude explorers).
    ObservatoryNameOnly,
    // Every first word goes on with its dash, in the case typed; a rejected
    // word whose lower-cased text starts with "-" + own is fatal, any other is
    // passed over (data analysis plotter).
    EveryWordWithDash,
};

// How the unrecognised-command-word message shows the word.
enum class CommandWordEcho : uint8_t {
    // "Command line has this unrecognized word:\n" + the word lower-cased,
    // without its one or two leading dashes (sky mapper).
    LowerCasedWord,
    // "Command line has this unrecognized first word:\n-" + the same text
    // (galaxy and longitude explorers).
    FirstWordWithDash,
    // "Command line has this unrecognized word:\n" + the word as typed
    // (data analysis plotter).
    WordAsTyped,
};

// One explorer program's differences in the shared settings code.
struct ExplorerProgram {
    const char* programWord = "";  // "qvTalv", "qvBrin", "qvVesk", "qvLumi"
    DefaultsWordRule defaultsRule = DefaultsWordRule::ObservatoryNameOnly;
    // A defaults-file line "-qvDefaultsFile name" reads that file where it stands.
    bool nestsDefaultsFiles = false;
    CommandWordEcho commandWordEcho = CommandWordEcho::LowerCasedWord;
    std::span<const char* const> helpLines;  // one entry per printed line
    const char* revisionText = "";           // starts with the program word
};

// Lines of each program's help table.
constexpr size_t kSkyMapperHelpLineCount = 111;
constexpr size_t kGalaxyExplorerHelpLineCount = 56;
constexpr size_t kDataPlotterHelpLineCount = 68;
constexpr size_t kLongitudeExplorerHelpLineCount = 50;

// The four explorers with their rules; each program brings its help table and
// revision text.
ExplorerProgram skyMapperProgram(std::span<const char* const> helpLines, const char* revisionText);
ExplorerProgram galaxyExplorerProgram(std::span<const char* const> helpLines, const char* revisionText);
ExplorerProgram dataPlotterProgram(std::span<const char* const> helpLines, const char* revisionText);
ExplorerProgram longitudeExplorerProgram(std::span<const char* const> helpLines, const char* revisionText);

// A program's option table: given the option word (lower-cased, without its
// dash under the first two rules, with it under EveryWordWithDash), the words
// it stands in and its index there, it stores the option's values and returns
// the number of words used (the option word included), or 0 when the word is
// not one of its options.
using OptionRoutine = std::function<int64_t(const String& optionWord, const StringList& words, int64_t index)>;

// An option word, its place in the word list (command line or one
// defaults-file line) and the name messages give it.
struct OptionCursor {
    int64_t position = 0;
    const StringList* words = nullptr;
    // The lower-case option word without its dash, printed after "-"; null
    // names the option by the word at position exactly as typed (plotter).
    const String* name = nullptr;
};

// position + n when that word exists; otherwise the program stops with
// "Missing value after -" + name, or "Missing value after " + the word as
// typed when the cursor has no name.
int64_t nextOptionValue(const OptionCursor& cursor, uint32_t n);

// The fatal message for a command-line word the program does not know.
String unrecognizedCommandWordMessage(const ExplorerProgram& program, const String& word);

// The whole help text: every help line and "\n", " programRevision = " with
// the revision text and "\n", the closing banner and "\n", a rule of 94 "#"
// and two "\n".
String helpText(const ExplorerProgram& program);
// Prints helpText and ends the program with exit code 0.
[[noreturn]] void printHelpTable(const ExplorerProgram& program);

// The closing banner shared by the four explorers (it has its own leading
// and trailing newlines).
extern const char kExplorerClosingBanner[];

// The words of the next line of a zero-ended text that holds words and whose
// first word does not start with "#"; the cursor moves past that line. False
// when the text ends first. Lines end at "\n"; a "\r" before it separates
// words like a blank.
bool readLineWords(const char*& cursor, StringList& words);

}  // namespace qv
