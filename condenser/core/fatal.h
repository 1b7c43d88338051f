// The condenser's one error exit.
#pragma once

#include "runtime/containers.h"

namespace qvmerk {

// Prints the message in the condenser's fatal frame on standard output, then
// ends the program through qv::fatalExit: the registered cleanups (the
// writer pool joins its PNG writers quietly), every output still open
// abandoned, exit code 1.
[[noreturn]] void fatalError(const qv::String& message);

}  // namespace qvmerk
