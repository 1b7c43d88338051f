// The explorers' one error exit.
#pragma once

#include "runtime/containers.h"

namespace qv {

// Waits for every PNG writer still running (so each picture handed to a
// writer is complete on disk), then prints five newlines, the frame
// " ========== FATAL ERROR:  ", the message (up to a zero byte) and six
// newlines, and ends the program with exit code 1. Words from input files or
// the command line inside the message are the caller's to pass through
// echoWord; the message's own newlines print as they are.
[[noreturn]] void explorerFatalError(const String& message);

}  // namespace qv
