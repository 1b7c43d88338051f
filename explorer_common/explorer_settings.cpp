/*
 * Brackets an explorer's own settings code: the command text built by the first function is held
 * by the program and handed to the second for printing.
 */
#include "explorer_common/explorer_settings.h"

#include "explorer_common/defaults_file.h"
#include "explorer_common/run_texts.h"
#include "runtime/platform.h"
#include "runtime/text.h"

namespace qv {

String beginExplorerSettings(const ExplorerProgram& program, const OptionRoutine& optionWord, const StringList& args,
                             const String& programName) {
    printExplorerStartLines(program);
    // Runs before the program handles args, so words from the defaults files reach optionWord
    // first.
    readExplorerDefaultsFiles(program, optionWord, programDirectory(programName));
    return commandStringOf(programName, args);
}

void endExplorerSettings(const String& commandString, int64_t threadsOption, PngWriterPool& writers) {
    printOut(" This %s command = %s\n", kExplorerLanguageName, commandString.c_str());
    if (threadsOption >= 1) setPngThreadLimit(writers, threadsOption);
}

}  // namespace qv
