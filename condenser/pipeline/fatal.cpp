#include "condenser/pipeline/fatal.h"

#include <cstdio>
#include <cstdlib>

#include "plot/png_writers.h"

namespace qvmerk {

namespace {

void writeBytes(const char* bytes, size_t count) {
    std::fwrite(bytes, 1, count, stdout);
}

}  // namespace

void fatalError(const qv::String& message) {
    // Frame: five newlines, the frame text, the message (up to its first
    // zero byte), a newline; then four newlines, BEL and a newline (R0.1).
    static const char kFrameText[] = " ========== FATAL ERROR:  ";
    writeBytes("\n\n\n\n\n", 5);
    writeBytes(kFrameText, sizeof kFrameText - 1);
    const char* text = message.c_str();
    writeBytes(text, std::char_traits<char>::length(text));
    writeBytes("\n", 1);
    std::fflush(stdout);
    writeBytes("\n\n\n\n\a\n", 6);
    std::fflush(stdout);
    // Plots already handed to writers are completed; their failures print
    // nothing more now (R0.18).
    qv::joinAllPngWritersQuietly();
    std::exit(1);
}

}  // namespace qvmerk
