// What each stage of qvVesk after the settings stage is handed, and what the
// plot routines take: the run's settings, working state, plot context and
// study file. The driver owns all four; this record only bundles them.
#pragma once

#include "plot/plot_context.h"
#include "plotter/settings.h"
#include "plotter/state.h"
#include "runtime/files.h"

namespace qvvesk {

// The settings read-only, the working state, the plot context and the study
// file (open from openFileStudy to the closing stage).
struct PlotterRun {
    const PlotterSettings& settings;
    PlotterState& state;
    qv::PlotContext& plots;
    qv::OutputFile& studyFile;
};

}  // namespace qvvesk
