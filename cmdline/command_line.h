// The command-line word walk of the five programs and the words they share:
// help words, the -qvDefaultsFile word, option words passed over, and the
// command text the programs echo.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "runtime/containers.h"

namespace qv {

// "-help", "--help", "-h" or "--h", ASCII case ignored.
bool isHelpWord(std::string_view word);

// An option word lower-cased, without its one or two leading dashes.
String optionKey(std::string_view word);

// True for an option key that starts with "qx" or "qvqv": words made harmless
// for editing long command lines.
bool isPassedOverOptionKey(std::string_view key);

// The program name and each word after two blanks: the command as the start
// and closing lines show it.
String commandStringOf(const String& programName, const StringList& args);

// Which words of a command line are option words.
enum class OptionWordForm : uint8_t {
    // Every word starting with "-"; "-qvDefaultsFile" may have one or two
    // dashes (sky mapper, galaxy and longitude explorers).
    AnyDash,
    // Words of two bytes or more starting with "-q", ASCII case ignored;
    // "-qvDefaultsFile" has one dash (condenser, data analysis plotter).
    DashQ,
};

// One program's rules and routines for walking its command line.
struct CommandLineWalk {
    const char* programWord = "";  // names the progress line
    OptionWordForm optionForm = OptionWordForm::AnyDash;
    bool skipEmptyWords = false;
    // A word starting with "#" ends the command line and goes here with the
    // words and its index; when null, such a word is an ordinary word.
    std::function<void(const StringList& words, int64_t index)> comment;
    // Prints the help and ends the program (should it return, the help word
    // is passed over).
    std::function<void()> help;
    // The -qvDefaultsFile word at index, with the file name after it (only
    // called when there is one; a trailing -qvDefaultsFile is dropped).
    std::function<void(const StringList& words, int64_t index)> defaultsFile;
    // The option word at index: stores its values and returns the words used,
    // the option word included, or 0 when it is not one of the options.
    std::function<int64_t(const StringList& words, int64_t index)> option;
    // An option word no option took: the program passes it over or stops.
    std::function<void(const String& word)> unknownOption;
    std::function<void(const String& word)> inputName;  // every other word
};

// Prints "\n   <programWord>ArgumentsCommandLine ===============\n"; an empty
// command line calls help. Then each word in turn: an empty word is passed
// over when skipEmptyWords; a help word calls help; a "#" word ends the
// line through comment; a word that is not an option word is an input name;
// the -qvDefaultsFile word takes the next word as a file name; an option word
// goes to option, and when it takes none to unknownOption.
void walkCommandLine(const CommandLineWalk& walk, const StringList& words);

}  // namespace qv
