#include "explorer_common/explorer_fatal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plot/png_writers.h"

namespace qv {

namespace {

void writeBytes(const char* bytes, size_t count) { std::fwrite(bytes, 1, count, stdout); }

}  // namespace

void explorerFatalError(const String& message) {
    // Writers first: a failure met now prints nothing more.
    joinAllPngWritersQuietly();
    static const char kFrame[] = "\n\n\n\n\n ========== FATAL ERROR:  ";
    writeBytes(kFrame, sizeof kFrame - 1);
    writeBytes(message.c_str(), std::strlen(message.c_str()));
    writeBytes("\n", 1);
    std::fflush(stdout);
    writeBytes("\n\n\n\n\n", 5);
    std::fflush(stdout);
    std::exit(1);
}

}  // namespace qv
