#include "condenser/pipeline/state.h"

namespace qvmerk {

CondenserState state;

}  // namespace qvmerk
