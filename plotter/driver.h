// qvVeskMain: the data analysis plotter's one pass from start to exit.
#pragma once

#include <span>

#include "plot/plot_context.h"
#include "plotter/run.h"
#include "plotter/settings.h"
#include "plotter/state.h"
#include "runtime/containers.h"
#include "runtime/files.h"
#include "runtime/stages.h"

namespace qvvesk {

// Start lines, settings stage (defaults files, command line, checks, echo),
// writer limit, then the stage table in its fixed order on the main thread:
// reading, study file, plot preparation, selection, plots, the wait for every
// PNG writer, the time studies and the closing report. The driver owns the
// run's settings, working state, plot context and study file. Every failure
// ends through explorerFatalError (exit code 1); the help exits with 0.
void qvVeskMain(const StringList& args, const String& programName);

using Stage = qv::Stage<PlotterRun>;
// The stages after the settings stage, in order.
std::span<const Stage> driverStages();

// rawPlotPrep: lastSample, the plot title ("  " + base name of the last file
// + 11 blanks + observatory name + 10 blanks + "(" + identification + ")")
// and the title and grid of every figure.
void rawPlotPrep(const PlotterSettings& settings, PlotterState& state, qv::PlotContext& plots);

// The closing text printed at the end and appended to the study file.
String closingText(const PlotterState& state, double elapsedSeconds);

}  // namespace qvvesk
