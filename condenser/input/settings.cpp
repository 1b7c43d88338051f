#include "condenser/input/settings.h"

#include "condenser/pipeline/state.h"

namespace qvmerk {

CondenserSettings settings;

void qvMerkInitDefaults() {
    // The member initialisers hold every starting value; lists start empty.
    settings = CondenserSettings{};
    state = CondenserState{};
}

}  // namespace qvmerk
