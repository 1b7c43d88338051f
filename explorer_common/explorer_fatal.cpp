#include "explorer_common/explorer_fatal.h"

#include <cstdio>
#include <cstring>

#include "runtime/files.h"
#include "runtime/text.h"

namespace qv {

namespace {

void writeBytes(const char* bytes, size_t count) { std::fwrite(bytes, 1, count, stdout); }

}  // namespace

void explorerFatalError(PngWriterPool& writers, const String& message) {
    // Writers first: a failure met now prints nothing more.
    joinAllPngWritersQuietly(writers);
    static const char kFrame[] = "\n\n\n\n\n ========== FATAL ERROR:  ";
    writeBytes(kFrame, sizeof kFrame - 1);
    writeBytes(message.c_str(), std::strlen(message.c_str()));
    writeBytes("\n", 1);
    std::fflush(stdout);
    writeBytes("\n\n\n\n\n", 5);
    std::fflush(stdout);
    // An output still open is abandoned: its earlier file stays as it was.
    abandonOpenOutputs();
    explorerExit(1);
}

void stopOnPngFailure(PngWriterPool& writers) {
    writers.onFailure = [&writers](const String& fileName) {
        explorerFatalError(writers, "Can not write " + echoWord(fileName));
    };
}

}  // namespace qv
