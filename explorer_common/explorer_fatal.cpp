#include "explorer_common/explorer_fatal.h"

#include "runtime/fatal_exit.h"
#include "runtime/text.h"

namespace qv {

void explorerFatalError(const String& message) {
    // The explorers' frame closes with five more newlines.
    fatalExit(message, "\n\n\n\n\n");
}

void stopOnPngFailure(PngWriterPool& writers) {
    writers.onFailure = [](const String& fileName) { explorerFatalError("Can not write " + echoWord(fileName)); };
    joinPngWritersOnFatalExit(writers);
}

}  // namespace qv
