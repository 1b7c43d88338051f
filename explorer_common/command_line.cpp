#include "explorer_common/command_line.h"

#include <string_view>

#include "explorer_common/defaults_file.h"
#include "explorer_common/explorer_fatal.h"
#include "runtime/ascii.h"
#include "runtime/text.h"

namespace qv {

namespace {

// The option word without its one or two leading dashes, A..Z lower-cased.
String optionKey(const String& word) {
    const size_t skip = (word.size() > 1 && word[1] == '-') ? 2 : 1;
    return lowerAsciiCopy(std::string_view(word).substr(skip));
}

}  // namespace

void readExplorerCommandLine(const ExplorerProgram& program, const StringList& args,
                             const OptionRoutine& commandOptionWord, const OptionRoutine& defaultsOptionWord,
                             StringList& inputNames) {
    printOut("\n   %sArgumentsCommandLine ===============\n", program.programWord);
    if (args.empty()) printHelpTable(program);
    const int64_t count = int64_t(args.size());
    int64_t i = 0;
    while (i < count) {
        const String& word = args[size_t(i)];
        if (word.empty()) {
            ++i;
            continue;
        }
        if (word[0] == '#') break;  // the rest of the command line is a comment
        if (word[0] != '-') {
            inputNames.push_back(word);
            ++i;
            continue;
        }
        const String key = optionKey(word);
        if (key == "help" || key == "h") printHelpTable(program);
        if (key == "qvdefaultsfile") {
            if (i + 1 < count) readExplorerDefaultsFile(program, defaultsOptionWord, args[size_t(i + 1)]);
            i += 2;
            continue;
        }
        const int64_t used = commandOptionWord(key, args, i);
        if (used > 0) {
            i += used;
            continue;
        }
        // Words made harmless for editing long command lines.
        if (key.starts_with("qx") || key.starts_with("qvqv")) {
            ++i;
            continue;
        }
        explorerFatalError(unrecognizedCommandWordMessage(program, word));
    }
}

}  // namespace qv
