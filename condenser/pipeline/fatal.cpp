#include "condenser/pipeline/fatal.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/files.h"

namespace qvmerk {

namespace {

// The pool a fatal exit joins; see registerFatalWriterPool.
qv::PngWriterPool* fatalWriterPool = nullptr;

void writeBytes(const char* bytes, size_t count) {
    std::fwrite(bytes, 1, count, stdout);
}

}  // namespace

void fatalError(const qv::String& message) {
    // Frame: five newlines, the frame text, the message (up to its first
    // zero byte), a newline; then four newlines, BEL and a newline.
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
    // nothing more now.
    if (fatalWriterPool != nullptr) qv::joinAllPngWritersQuietly(*fatalWriterPool);
    // An output still open is abandoned: its earlier file stays as it was.
    qv::abandonOpenOutputs();
    std::exit(1);
}

void registerFatalWriterPool(qv::PngWriterPool* pool) {
    fatalWriterPool = pool;
}

}  // namespace qvmerk
