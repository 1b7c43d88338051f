#include "condenser/core/fatal.h"

#include "runtime/fatal_exit.h"

namespace qvmerk {

void fatalError(const qv::String& message) {
    // The condenser's frame closes with four newlines, BEL and a newline.
    qv::fatalExit(message, "\n\n\n\n\a\n");
}

}  // namespace qvmerk
