// Fuzz-build replacement of the programs' exit (fatal error, help) for the
// condenser targets: it jumps back to the fuzz target. Skipping the frames in
// between skips their destructors, so the fuzz runs turn leak detection off
// (see README.md).
#include "fuzz_fatal.h"

#include <cstdio>

#include "runtime/fatal_exit.h"

namespace qvfuzz {
std::jmp_buf fatalReturn;
unsigned long fatalCount = 0;
}  // namespace qvfuzz

namespace qv {

void exitProgram(int) {
    std::fflush(stdout);
    ++qvfuzz::fatalCount;
    std::longjmp(qvfuzz::fatalReturn, 1);
}

}  // namespace qv
