// The coverage plots: spectra per longitude (519) with the velocity-count
// text file and its observing to-do list, and the counts on declination by
// longitude (530).
#pragma once

#include "galaxy/settings.h"
#include "galaxy/state.h"
#include "plot/plot_context.h"

namespace qvbrin {

// Longitudes with this many spectra or fewer go on the to-do list.
constexpr int64_t kVelGLonCountTrigger = 15;

// Plot 519, then "qvBrin519velGLonCount.txt".
void plotVelGLonCount(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots);

// The whole text of "qvBrin519velGLonCount.txt" for 361 counts: the count
// table with its bars, then the to-do list in the telescope's command syntax.
String velGLonCountFileText(const Int64Array& counts);

// Writes velGLonCountFileText; a file that can not be opened ends the run.
void writeVelGLonCountFile(const GalDataSet& data);

// Plot 530.
void plotGalDecGLon(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots);

}  // namespace qvbrin
