// The explorers' program exit, alone in its file so a fuzz target can link
// its own in place of this one (see explorerExit in explorer_fatal.h).
#include <cstdlib>

#include "explorer_common/explorer_fatal.h"

namespace qv {

void explorerExit(int code) { std::exit(code); }

}  // namespace qv
