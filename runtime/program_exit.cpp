// The programs' exit, alone in its file so a fuzz target can link its own in
// place of this one (see exitProgram in fatal_exit.h).
#include <cstdlib>

#include "fatal_exit.h"

namespace qv {

void exitProgram(int code) { std::exit(code); }

}  // namespace qv
