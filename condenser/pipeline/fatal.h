// The condenser's one error exit.
#pragma once

#include "plot/png_writers.h"
#include "runtime/containers.h"

namespace qvmerk {

// Prints the message in the fatal frame on standard output, waits quietly for
// every PNG writer of the registered pool still running, abandons every
// output still open (abandonOpenOutputs) and ends the program with exit code 1.
[[noreturn]] void fatalError(const qv::String& message);

// The writer pool that fatalError joins. The driver registers its pool once,
// before the first stage, and clears it (null) when the pool ends.
//
// This is the condenser's one piece of program-wide state: a fatal error can
// arise in any routine, down to the reading of one option value, and passing
// the pool through every such routine would only carry it to this exit.
void registerFatalWriterPool(qv::PngWriterPool* pool);

}  // namespace qvmerk
