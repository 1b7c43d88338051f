// The .qvb condensed data text file: a header, the column menu and one line of
// 20 numbers per Ant sample of qvMerkOut. The sky mapper and the data analysis
// plotter read it, so its layout is fixed to the byte.
#pragma once

#include "condenser/core/state.h"
#include "runtime/containers.h"

namespace qvmerk {

// The header lines, from the file's first line feed to the column-number line.
qv::String qvbHeaderText(const CondenserState& state);
// One data line of 20 values (row points at 20 doubles), ending in a line feed.
// NaN and infinities print "nan", "inf", "-inf".
qv::String qvbRowText(const double* row);

// The stage: writes qvbFileName in the current directory from qvMerkOut.
void writeFileQvb(const CondenserState& state);

}  // namespace qvmerk
