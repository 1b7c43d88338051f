#include "condenser/state.h"

namespace qvmerk {

CondenserState state;

}  // namespace qvmerk
