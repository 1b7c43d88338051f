// The velocity axis (plotPrep) and the velocity-longitude map 510 with its
// CSV mesh.
#pragma once

#include "galaxy/settings.h"
#include "galaxy/state.h"
#include "plot/plot_context.h"

namespace qvbrin {

// Frequency step, centre, largest velocity and the velocity axis of every
// bin, printed; the title text every figure of the run carries.
void plotPrep(GalDataSet& data, RunState& run);

// The title text: two blanks, the base name of the last archive, eleven
// blanks, the observatory name, ten blanks and "(qvBrin)".
String plotTitleText(const GalDataSet& data);

// Plot 510 and, when asked for, "qvBrin510velGLonMsh.csv".
void plotVelGLon(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots);

// The CSV mesh text: the velocity line, one line per longitude -180 .. 180,
// and a last empty line.
String velGLonMeshText(const GalDataSet& data);

}  // namespace qvbrin
