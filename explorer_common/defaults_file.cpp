/*
 * Judges each line of a defaults file by its lower-cased first word and the program's rule: taken
 * by the option routine, passed over, or fatal. Both entry points hand the shared reader the same
 * set of callbacks, and only the line callback turns a fatal verdict into a stop.
 */
#include "explorer_common/defaults_file.h"

#include <string_view>

#include "cmdline/defaults_file.h"
#include "explorer_common/explorer_fatal.h"
#include "runtime/ascii.h"
#include "runtime/text.h"
#include "runtime/words.h"

namespace qv {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

void printProgressLine(const ExplorerProgram& program, const String& path) {
    printOut("\n   %sArgumentsFile(%s) ===============\n", program.programWord, path.c_str());
}

// What becomes of one line after its option routine saw it (or did not).
enum class LineVerdict { Taken, PassedOver, Fatal };

// Needs at least one word. The option routine sees the key with its dash under EveryWordWithDash
// but without it under the other rules, and a nonzero result means it took the word.
LineVerdict applyRule(const ExplorerProgram& program, const OptionRoutine& optionWord, const StringList& words) {
    const String lower = lowerAsciiCopy(words[0]);
    const String own = lowerAsciiCopy(program.programWord);
    if (program.defaultsRule == DefaultsWordRule::EveryWordWithDash) {
        if (optionWord(lower, words, 0) != 0) return LineVerdict::Taken;
        return startsWith(lower, "-" + own) ? LineVerdict::Fatal : LineVerdict::PassedOver;
    }
    // A lone "-" has no name after the dash, so it is passed over like a plain word.
    if (lower.size() < 2 || lower[0] != '-') return LineVerdict::PassedOver;
    const String name = lower.substr(1);
    const bool ownWord = startsWith(name, own);
    // For example, "-qvtkabc" reaches the routine under AnyObservatoryWord; otherwise, unless it
    // begins with the program word, it is passed over unasked.
    const bool observatoryWord =
        program.defaultsRule == DefaultsWordRule::AnyObservatoryWord ? startsWith(name, "qvtk") : name == "qvtkobsname";
    if (!ownWord && !observatoryWord) return LineVerdict::PassedOver;
    if (optionWord(name, words, 0) != 0) return LineVerdict::Taken;
    // A refused observatory word is tolerated only under AnyObservatoryWord; under the remaining
    // rule a refused "-qvtkobsname" is fatal.
    if (program.defaultsRule == DefaultsWordRule::AnyObservatoryWord && !ownWord) return LineVerdict::PassedOver;
    return LineVerdict::Fatal;
}

// The reader of one explorer's defaults files: a line goes to the option
// routine by the program's rule; a rejected own word stops the program.
DefaultsFileReader explorerReader(const ExplorerProgram& program, const OptionRoutine& optionWord) {
    // The callbacks keep references, so program and optionWord must outlive the returned reader.
    return {
        .announce = [&program](const String& path) { printProgressLine(program, path); },
        .opened = [](const String& path) { printOut("      success opening %s\n", path.c_str()); },
        .nests = program.nestsDefaultsFiles,
        .endWord = false,
        .line =
            [&](const String& path, const String& line, const StringList& words) {
                if (applyRule(program, optionWord, words) == LineVerdict::Fatal)
                    explorerFatalError(unrecognizedDefaultsLineMessage(path, line));
            },
        .fatal = [](const String& message) { explorerFatalError(message); },
    };
}

}  // namespace

void readExplorerDefaultsFile(const ExplorerProgram& program, const OptionRoutine& optionWord, const String& path) {
    StringList chain;
    readDefaultsFile(explorerReader(program, optionWord), path, chain);
}

void readExplorerDefaultsFiles(const ExplorerProgram& program, const OptionRoutine& optionWord,
                               const String& programDirectory) {
    readTopDefaultsFiles(explorerReader(program, optionWord), programDirectory);
}

}  // namespace qv
