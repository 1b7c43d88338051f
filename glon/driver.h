// qvLumiMain: the galactic longitude explorer's run from the command line,
// over every centre longitude, to the closing report.
#pragma once

#include "glon/settings.h"
#include "glon/state.h"
#include "plot/plot_context.h"

namespace qvlumi {

// Start lines, defaults files, command line, checks and settings echo, then
// per centre the stages readDataDir, plotPrep and the plots 510, 511, 570,
// 571, 580, 581, 582; the wait for the PNG writers and the closing
// report. Every failure ends through the explorers' fatal exit.
void qvLumiMain(const StringList& args, const String& programName);

// The command-line stage: input words go to run.inputNames, options to the
// settings; "-help", "-h" (one or two dashes) and an empty command line
// print the help; a word starting with "#" ends the reading.
void qvLumiArgumentsCommandLine(const StringList& args, Settings& settings, RunState& run);

// The plot title, velocitySpanMax and the velocity axis of the current
// centre; prints the span.
void plotPrep(GLonDataSet& data);

}  // namespace qvlumi
