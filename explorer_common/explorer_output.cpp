#include "explorer_common/explorer_output.h"

#include "explorer_common/explorer_fatal.h"
#include "runtime/platform.h"
#include "runtime/text.h"

namespace qv {

void refuseInputAsOutput(const String& path, const StringList& inputFiles, PngWriterPool& writers) {
    for (const String& input : inputFiles)
        if (sameFile(input, path))
            explorerFatalError(writers, "Can not write " + echoWord(path) + " over an input file");
}

void openExplorerOutput(OutputFile& out, const String& path, const StringList& inputFiles,
                        const String& openFailureMessage, PngWriterPool& writers) {
    refuseInputAsOutput(path, inputFiles, writers);
    if (!openOutputFile(out, path)) explorerFatalError(writers, openFailureMessage);
}

void finishExplorerOutput(OutputFile& out, PngWriterPool& writers) {
    if (!finishOutputFile(out)) explorerFatalError(writers, "Can not write " + echoWord(out.path));
}

}  // namespace qv
