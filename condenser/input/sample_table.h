// The per-sample table qvMerkOut: one row of 20 columns per raw sample, in the
// column order of the .qvb menu line. This stage fills columns 0 to 8 (time,
// sky coordinates, VLSR, count, pointing); later stages fill the rest.
#pragma once

#include <cstdint>

#include "codec/qvb_columns.h"
#include "condenser/core/settings.h"
#include "condenser/core/state.h"

namespace qvmerk {

// The stage: sizes qvMerkOut to rawLen rows of zeros and fills columns 0 to 8
// of every raw sample by -qvMerkAstroMath (0 none, 1 the compact model, 2 the
// precise routines), at the observatory in force after the input stage.
void createQvMerkOutQvbA(const Settings& settings, CondenserState& state);

}  // namespace qvmerk
