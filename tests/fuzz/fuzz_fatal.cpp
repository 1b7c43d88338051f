// Fuzz-build replacement of the condenser's fatal exit and of the help exit:
// both jump back to the fuzz target. Skipping the frames in between skips
// their destructors, so the fuzz runs turn leak detection off (see README.md).
#include "fuzz_fatal.h"

#include <cstdio>

#include "condenser/input/settings_stage.h"
#include "condenser/pipeline/fatal.h"

namespace qvfuzz {
std::jmp_buf fatalReturn;
unsigned long fatalCount = 0;
}  // namespace qvfuzz

namespace qvmerk {

void fatalError(const qv::String& message) {
    // The message must still be a readable string: touch every byte.
    volatile size_t sum = 0;
    for (char c : message) sum = sum + size_t(static_cast<unsigned char>(c));
    std::fflush(stdout);
    ++qvfuzz::fatalCount;
    std::longjmp(qvfuzz::fatalReturn, 1);
}

void registerFatalWriterPool(qv::PngWriterPool*) {}

}  // namespace qvmerk
