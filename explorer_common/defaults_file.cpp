#include "explorer_common/defaults_file.h"

#include <cstring>

#include "explorer_common/explorer_fatal.h"
#include "runtime/ascii.h"
#include "runtime/files.h"
#include "runtime/platform.h"
#include "runtime/text.h"
#include "runtime/words.h"

namespace qv {

namespace {

const char kDefaultsFileName[] = "qvDefaults.txt";

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

void printProgressLine(const ExplorerProgram& program, const String& path) {
    printOut("\n   %sArgumentsFile(%s) ===============\n", program.programWord, path.c_str());
}

[[noreturn]] void unrecognizedLine(const String& path, const String& line) {
    explorerFatalError("Defaults file ( " + echoWord(path) + " )\n has this line's unrecognized first word:\n" +
                       echoWord(line));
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
void readFile(const ExplorerProgram& program, const OptionRoutine& optionWord, const String& path, StringList& chain) {
    printProgressLine(program, path);
    String text;
    if (!readWholeFile(path, text)) return;
    // A file already being read, or one level too many, would nest without end.
    bool onChain = false;
    for (const String& open : chain)
        if (sameFile(open, path)) onChain = true;
    if (onChain || chain.size() >= kMaxDefaultsFileDepth)
        explorerFatalError("Defaults file ( " + echoWord(path) +
                           " )\n nests deeper than 16 files or names a file already being read");
    printOut("      success opening %s\n", path.c_str());
    chain.push_back(path);

    // The text ends at its first zero byte; lines end at "\n" only, so a "\r"
    // before it stays part of the line (it separates words like a blank).
    text.resize(std::strlen(text.c_str()));
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == String::npos) end = text.size();
        const String line = text.substr(start, end - start);
        start = end + 1;

        const StringList words = splitWords(line);
        if (words.empty() || words[0][0] == '#') continue;
        if (program.nestsDefaultsFiles && words.size() >= 2 && lowerAsciiCopy(words[0]) == "-qvdefaultsfile") {
            readFile(program, optionWord, words[1], chain);
            continue;
        }
        if (applyRule(program, optionWord, words) == LineVerdict::Fatal) unrecognizedLine(path, line);
    }
    chain.pop_back();
}

}  // namespace

void readExplorerDefaultsFile(const ExplorerProgram& program, const OptionRoutine& optionWord, const String& path) {
    StringList chain;
    readFile(program, optionWord, path, chain);
}

void readExplorerDefaultsFiles(const ExplorerProgram& program, const OptionRoutine& optionWord,
                               const String& programDirectory) {
    readExplorerDefaultsFile(program, optionWord, programDirectory + "/" + kDefaultsFileName);
    if (sameFile(programDirectory, "."))
        printProgressLine(program, kDefaultsFileName);
    else
        readExplorerDefaultsFile(program, optionWord, kDefaultsFileName);
}

}  // namespace qv
