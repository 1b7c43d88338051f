// The gate every plot candidate of the galaxy explorer passes, with its
// countdown, and the line a plot prints when it is drawn.
#pragma once

#include <cstdint>

#include "galaxy/settings.h"
#include "galaxy/state.h"

namespace qvbrin {

// Rules of the plotting lines: 32 "=" for the plots 510 to 580, 12 from 601 on.
extern const char kRuleLong[];
extern const char kRuleShort[];

// One plot candidate: lowers the countdown, then true when number lies in
// the plot range (both ends included) and the archives hold spectra.
bool plotGate(const Settings& settings, const GalDataSet& data, RunState& run, int64_t number);

// "\n  %lld plotting %s%s\n" with the countdown, the file name and the rule.
void printPlottingLine(const RunState& run, const String& fileName, const char* rule);

}  // namespace qvbrin
