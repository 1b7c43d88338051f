// The plot gate that every plot candidate of qvMerk passes, with its
// countdown, and the line a plot prints when it is drawn.
#pragma once

#include <cstdint>

#include "condenser/core/state.h"
#include "runtime/containers.h"

namespace qvmerk {

using qv::String;

// True when the number is in qvMerkPlotRequestedL.
bool plotRequested(const CondenserState& state, int64_t plotNumber);

// The plot gate of one plot candidate: lowers plotCountdown by one, then
// tells whether the number is in qvMerkPlotRequestedL (draw) or not (skip).
bool plotGate(CondenserState& state, int64_t plotNumber);

// "\n  <dataFileName>  <plotCountdown> plotting <fileName> =====...\n", the
// line a plot prints when it passes the gate, before it builds its figure.
void printPlottingLine(const CondenserState& state, const String& fileName);

}  // namespace qvmerk
