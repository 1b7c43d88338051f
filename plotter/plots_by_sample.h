// Plots 000 to 003 of the time column and the 18 column plots 010 to 190,
// all drawn against sample number, each through the plot gate.
#pragma once

#include "plotter/run.h"

namespace qvvesk {

// Plots 000 (times in time order), 001 (times by sample), 002 (UTC hour of
// each sample) and 003 (seconds between consecutive samples).
void plotTimeColumn(PlotterRun& run);

// One plot per .qvb column except Count (column 6), in plot-number order.
void plotColumnsBySample(PlotterRun& run);

// The median of the values (NaN for none): middle value of the sorted copy,
// or the mean of the two middle values for an even count.
double medianOf(DoubleArray values);

}  // namespace qvvesk
