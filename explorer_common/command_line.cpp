/*
 * Adapts the suite's general command-line walk to the explorers by filling in its callbacks, which
 * pass each kind of word to the help table, the defaults reader, the caller's option routine or
 * the name list. The callbacks capture the arguments by reference, which holds because the walk
 * runs before this function returns.
 */
#include "explorer_common/command_line.h"

#include "cmdline/command_line.h"
#include "explorer_common/defaults_file.h"
#include "explorer_common/explorer_fatal.h"

namespace qv {

void readExplorerCommandLine(const ExplorerProgram& program, const StringList& args,
                             const OptionRoutine& commandOptionWord, const OptionRoutine& defaultsOptionWord,
                             StringList& inputNames) {
    const CommandLineWalk walk{
        .programWord = program.programWord,
        .optionForm = OptionWordForm::AnyDash,
        .skipEmptyWords = true,
        .comment = [](const StringList&, int64_t) {},  // the rest of the command line is a comment
        .help = [&program] { printHelpTable(program); },
        .defaultsFile =
            [&](const StringList& words, int64_t index) {
                // The index is not checked here, so the walk must call this only when another word
                // follows.
                readExplorerDefaultsFile(program, defaultsOptionWord, words[size_t(index + 1)]);
            },
        .option = [&](const StringList& words,
                      int64_t index) { return commandOptionWord(optionKey(words[size_t(index)]), words, index); },
        .unknownOption =
            [&](const String& word) {
                if (!isPassedOverOptionKey(optionKey(word)))
                    explorerFatalError(unrecognizedCommandWordMessage(program, word));
            },
        .inputName = [&inputNames](const String& word) { inputNames.push_back(word); },
    };
    walkCommandLine(walk, args);
}

}  // namespace qv
