// qvBrinMain: the galaxy explorer's one pass from the command line to the
// closing report.
#pragma once

#include "galaxy/settings.h"
#include "galaxy/state.h"
#include "plot/plot_context.h"

namespace qvbrin {

// Start lines, defaults files, command line, settings echo, then the stages
// in their fixed order: readDataDir, plotPrep, the plot candidates, the wait
// for the PNG writers and the closing report. Every failure ends through
// the explorers' fatal exit.
void qvBrinMain(const StringList& args, const String& programName);

// The command-line stage: input words go to run.inputNames, options to the
// settings; "-help", "-h" and an empty command line print the help.
void qvBrinArgumentsCommandLine(const StringList& args, Settings& settings, RunState& run);

}  // namespace qvbrin
