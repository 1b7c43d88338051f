#include "explorer_common/defaults_file.h"

#include <string_view>

#include "cmdline/defaults_file.h"
#include "explorer_common/explorer_fatal.h"
#include "runtime/ascii.h"
#include "runtime/files.h"
#include "runtime/text.h"

namespace qv {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

void printProgressLine(const ExplorerProgram& program, const String& path) {
    printOut("\n   %sArgumentsFile(%s) ===============\n", program.programWord, path.c_str());
}

// What becomes of one line after its option routine saw it (or did not).
enum class LineVerdict { Taken, PassedOver, Fatal };

LineVerdict applyRule(const ExplorerProgram& program, const OptionRoutine& optionWord, const StringList& words) {
    const String lower = lowerAsciiCopy(words[0]);
    const String own = lowerAsciiCopy(program.programWord);
    if (program.defaultsRule == DefaultsWordRule::EveryWordWithDash) {
        if (optionWord(lower, words, 0) != 0) return LineVerdict::Taken;
        return startsWith(lower, "-" + own) ? LineVerdict::Fatal : LineVerdict::PassedOver;
    }
    if (lower.size() < 2 || lower[0] != '-') return LineVerdict::PassedOver;
    const String name = lower.substr(1);
    const bool ownWord = startsWith(name, own);
    const bool observatoryWord =
        program.defaultsRule == DefaultsWordRule::AnyObservatoryWord ? startsWith(name, "qvtk") : name == "qvtkobsname";
    if (!ownWord && !observatoryWord) return LineVerdict::PassedOver;
    if (optionWord(name, words, 0) != 0) return LineVerdict::Taken;
    if (program.defaultsRule == DefaultsWordRule::AnyObservatoryWord && !ownWord) return LineVerdict::PassedOver;
    return LineVerdict::Fatal;
}

// The files being read, outermost first; only a nesting program fills it
// beyond the top-level file.
void readFile(const ExplorerProgram& program, const OptionRoutine& optionWord, const String& path, StringList& chain,
              PngWriterPool& writers) {
    printProgressLine(program, path);
    String text;
    switch (openDefaultsFile(path, chain, text)) {
        case DefaultsFileOpen::Unreadable: return;
        case DefaultsFileOpen::Nested: explorerFatalError(writers, defaultsNestingMessage(path));
        case DefaultsFileOpen::Opened: break;
    }
    printOut("      success opening %s\n", path.c_str());
    chain.push_back(path);
    forEachDefaultsLine(text, [&](const String& line) {
        const StringList words = splitWords(line);
        if (words.empty() || words[0][0] == '#') return true;
        if (program.nestsDefaultsFiles && words.size() >= 2 && lowerAsciiCopy(words[0]) == "-qvdefaultsfile")
            readFile(program, optionWord, words[1], chain, writers);
        else if (applyRule(program, optionWord, words) == LineVerdict::Fatal)
            explorerFatalError(writers, unrecognizedDefaultsLineMessage(path, line));
        return true;
    });
    chain.pop_back();
}

}  // namespace

void readExplorerDefaultsFile(const ExplorerProgram& program, const OptionRoutine& optionWord, const String& path,
                              PngWriterPool& writers) {
    StringList chain;
    readFile(program, optionWord, path, chain, writers);
}

void readExplorerDefaultsFiles(const ExplorerProgram& program, const OptionRoutine& optionWord,
                               const String& programDirectory, PngWriterPool& writers) {
    readTopDefaultsFiles(
        programDirectory, [&](const String& path) { readExplorerDefaultsFile(program, optionWord, path, writers); },
        [&](const String& path) { printProgressLine(program, path); });
}

}  // namespace qv
