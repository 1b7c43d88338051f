// qvTalvMain: the sky mapper's one pass from the first console line to the
// closing report.
#pragma once

#include "runtime/containers.h"

namespace qvtalv {

using qv::String;
using qv::StringList;

// Start lines, settings stage, thread limit, then the stage table in its
// fixed order: reading, plot preparation, the plot candidates, the wait for
// the PNG writers and the closing report. Every failure ends through the
// explorers' fatal exit.
void qvTalvMain(const StringList& args, const String& programName);

}  // namespace qvtalv
