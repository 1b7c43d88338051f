// qvMerkMain: the condenser's one pass from start to exit.
#pragma once

#include <span>
#include <string_view>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "plot/plot_context.h"
#include "runtime/containers.h"
#include "runtime/stages.h"

namespace qvmerk {

using qv::String;
using qv::StringList;

// Start banner, settings stage, writer limit, then the stage table in its
// fixed order on the main thread, and at the end the join of every PNG
// writer. The driver owns the run's settings, working state and plot context
// and hands them to each stage. Every failure ends through fatalError.
void qvMerkMain(const StringList& args, const String& programName);

// One step of the driver's stage table. Every stage receives the settings,
// read-only, the working state and the plot context (canvas, PNG writers,
// figure title and grid); it passes on to its routines only what they use.
using Stage = qv::Stage<const Settings, CondenserState, qv::PlotContext>;
// The stages the driver runs after the settings stage, in order.
std::span<const Stage> driverStages();

// Output names from the last data file read: stem + ".qvb" and stem +
// "_qvMerkStudy.txt", the stem being the base name without its last four bytes.
void setOutputNames(CondenserState& state);
// Prints the two "opening" lines, then proves that both output files can be
// written without harming what they hold: an output that is one of the data
// files read stops the run with "Can not write <name> over an input file";
// a temporary file is made and removed beside each name (the name itself is
// neither created, emptied nor followed when it is a link), and one that
// cannot be made stops the run with "Can not open ...". The data files
// themselves are written whole at their own stages.
void openingTest(const CondenserState& state);

// " took %lld seconds = %1.1f minutes\n" for an elapsed time in seconds.
String elapsedTimeText(double elapsedSeconds);
// Seconds since the driver started.
double elapsedSeconds(const CondenserState& state);

}  // namespace qvmerk
