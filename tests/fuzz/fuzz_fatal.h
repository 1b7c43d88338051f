// The programs' exit as the condenser fuzz targets link it: instead of ending
// the process (which libFuzzer would count as a crash), an orderly fatal
// error jumps back to the fuzz target, which then takes the next input.
#pragma once

#include <csetjmp>

namespace qvfuzz {

// Where exitProgram jumps to; set by FUZZ_GUARD before each input.
extern std::jmp_buf fatalReturn;
// Fatal errors met since the target started (for the run's statistics).
extern unsigned long fatalCount;

}  // namespace qvfuzz
