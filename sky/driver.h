// qvTalvMain: the sky mapper's one pass from the first console line to the
// closing report.
#pragma once

#include "runtime/containers.h"

namespace qvtalv {

using qv::String;
using qv::StringList;

// Start lines, settings stage, thread limit, reading, plot preparation, the
// plot candidates in their fixed order, the wait for the PNG writers and the
// closing report. Every failure ends through the explorers' fatal exit.
void qvTalvMain(const StringList& args, const String& programName);

// The entry's last step before exit 0 (the writers are already joined).
void qvTalvFinish();

// The static initialiser; the driver owns its settings and state, so there
// is nothing program-wide to set.
void qvTalvInitGlobals();

}  // namespace qvtalv
