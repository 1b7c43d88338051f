// The gate every plot candidate passes: it counts the candidate down and
// tells whether its number lies in the plot range.
#pragma once

#include <cstdint>

#include "plotter/settings.h"

namespace qvvesk {

// When low <= plotNumber <= high, prints "\n  <fileNameLast>  <countdown>
// plotting <fileName> ================================\n" with the countdown
// before this candidate and returns true; otherwise prints nothing and returns
// false. The countdown drops by one either way.
bool plotGate(int64_t& plotCountdown, const PlotRange& range, const String& fileNameLast, int64_t plotNumber,
              const String& fileName);

}  // namespace qvvesk
