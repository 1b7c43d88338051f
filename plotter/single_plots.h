// Two single plots: 191, the signal columns stacked over the sample axis with
// the galactic-plane crossings marked, and 481, AntXTVTAvg averaged over the
// phase of a defined day.
#pragma once

#include <cstdint>

#include "plotter/run.h"

namespace qvvesk {

// Most plane crossings marked on plot 191; this many or more mark none.
constexpr int64_t kMaxPlaneCrossings = 20;

// Sample numbers i where exactly one of y[i] and y[i+1] lies above 0 (a NaN
// is not above), in order, at most kMaxPlaneCrossings of them.
Int64Array planeCrossings(const DoubleArray& y);

// The galactic-latitude trace of plot 191: every latitude times one scale
// that brings the larger excursion of the finite latitudes from 0 to 93 (0
// when they are all equal or none is finite). A NaN latitude stays NaN, a gap
// in the trace, and does not blank the others.
DoubleArray latitudeTrace(DoubleArray glat);

// The 481 average: sums and counts of AntXTVTAvg per phase bin of the
// defined day, res + 1 bins; bin = phase hours x res / dayHours + 0.5,
// truncated. Samples without a bin (no finite time) are left out.
struct PhaseBins {
    DoubleArray sums;
    Int64Array counts;
};
PhaseBins phaseBinsOf(const SampleTable& table, const Int64Array& timeOrder, double dayHours, int64_t res);

void plotSignalProgression(PlotterRun& run);  // plot 191
void plotDefinedDayAverage(PlotterRun& run);  // plot 481

}  // namespace qvvesk
