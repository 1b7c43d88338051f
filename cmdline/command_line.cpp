/*
 * Sorts the words of a command line one at a time and hands them to the callbacks of the caller's
 * CommandLineWalk. The index i is the walk's only state: the loop moves it past the words a
 * callback used, and callbacks that may need values further on get the whole list and the index.
 * The tests run in a fixed order and the first match wins.
 */
#include "cmdline/command_line.h"

#include "runtime/ascii.h"
#include "runtime/text.h"

namespace qv {

namespace {

bool isOptionWord(OptionWordForm form, std::string_view word) {
    if (form == OptionWordForm::AnyDash) return !word.empty() && word[0] == '-';
    return word.size() >= 2 && startsWithIgnoreAsciiCase(word, "-q");
}

bool isDefaultsFileWord(OptionWordForm form, std::string_view word) {
    if (form == OptionWordForm::AnyDash) return optionKey(word) == "qvdefaultsfile";
    return equalsIgnoreAsciiCase(word, "-qvDefaultsFile");
}

}  // namespace

bool isHelpWord(std::string_view word) {
    return equalsIgnoreAsciiCase(word, "-help") || equalsIgnoreAsciiCase(word, "--help") ||
           equalsIgnoreAsciiCase(word, "-h") || equalsIgnoreAsciiCase(word, "--h");
}

// At most two dashes go: "--qvX" gives "qvx", "---x" gives "-x" and "-" gives an empty key.
String optionKey(std::string_view word) {
    size_t skip = 0;
    if (skip < word.size() && word[skip] == '-') ++skip;
    if (skip < word.size() && word[skip] == '-') ++skip;
    return lowerAsciiCopy(word.substr(skip));
}

// Compares the bytes as they stand, so the key must already be lower-cased, as optionKey returns
// it.
bool isPassedOverOptionKey(std::string_view key) { return key.starts_with("qx") || key.starts_with("qvqv"); }

String commandStringOf(const String& programName, const StringList& args) {
    String text = programName;
    for (const String& word : args) text += "  " + word;
    return text;
}

void walkCommandLine(const CommandLineWalk& walk, const StringList& words) {
    printOut("\n   %sArgumentsCommandLine ===============\n", walk.programWord);
    if (words.empty()) {
        walk.help();
        return;
    }
    const int64_t count = int64_t(words.size());
    int64_t i = 0;
    while (i < count) {
        const String& word = words[size_t(i)];
        if (walk.skipEmptyWords && word.empty()) {
            ++i;
            continue;
        }
        // Tested before the option words, because "-h" starts with a dash but not with "-q":
        // AnyDash would take it for an option, DashQ for an input name.
        if (isHelpWord(word)) {
            walk.help();
            ++i;
            continue;
        }
        if (walk.comment && !word.empty() && word[0] == '#') {
            walk.comment(words, i);
            return;
        }
        if (!isOptionWord(walk.optionForm, word)) {
            walk.inputName(word);
            ++i;
            continue;
        }
        if (isDefaultsFileWord(walk.optionForm, word)) {
            if (i + 1 < count) walk.defaultsFile(words, i);
            i += 2;
            continue;
        }
        // The count is not compared with the words left; one that reaches past the end just ends
        // the loop.
        const int64_t used = walk.option(words, i);
        if (used > 0) {
            i += used;
            continue;
        }
        walk.unknownOption(word);
        ++i;
    }
}

}  // namespace qv
