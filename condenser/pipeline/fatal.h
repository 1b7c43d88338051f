// The condenser's one error exit.
#pragma once

#include "runtime/containers.h"

namespace qvmerk {

// Prints the message in the fatal frame on standard output, waits for every
// PNG writer still running, and ends the program with exit code 1.
[[noreturn]] void fatalError(const qv::String& message);

}  // namespace qvmerk
