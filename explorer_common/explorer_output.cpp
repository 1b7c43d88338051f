/*
 * Wraps an output file's life in two steps, opening and finishing, where a failure at either ends
 * the run with a message. Callers therefore need no error branch of their own.
 */
#include "explorer_common/explorer_output.h"

#include "explorer_common/explorer_fatal.h"
#include "runtime/platform.h"
#include "runtime/text.h"

namespace qv {

void refuseInputAsOutput(const String& path, const StringList& inputFiles) {
    for (const String& input : inputFiles)
        if (sameFile(input, path)) explorerFatalError("Can not write " + echoWord(path) + " over an input file");
}

void openExplorerOutput(OutputFile& out, const String& path, const StringList& inputFiles,
                        const String& openFailureMessage) {
    // Must come before the open, which may already change the file at path.
    refuseInputAsOutput(path, inputFiles);
    if (!openOutputFile(out, path)) explorerFatalError(openFailureMessage);
}

void finishExplorerOutput(OutputFile& out) {
    if (!finishOutputFile(out)) explorerFatalError("Can not write " + echoWord(out.path));
}

}  // namespace qv
