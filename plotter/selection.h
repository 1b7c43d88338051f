// Sample selection and plucking: the time and sample windows, the quantity
// and value plucks of the AntXTVT columns and the removal of single sample
// numbers. Each step builds a keep mask (one byte per sample, 1 = keep) and
// closes the table up over the dropped rows; sample numbers are the row
// positions at the moment a step runs.
#pragma once

#include <cstdint>

#include "plotter/settings.h"
#include "plotter/state.h"

namespace qvvesk {

// A UTC time as an MJD day number and the seconds of that day.
struct TimePair {
    int64_t mjdDay = 0;
    double seconds = 0.0;
};

// "YYYY-MM-DD", optionally followed by "T" or a blank and "HH:MM", and
// from position 17 on the seconds (at most up to position 54). Month, day,
// hours and minutes are not range-tested. False for any other form.
bool parseIsoTimeMjd(const char* text, int64_t length, TimePair& out);

// Keeps the rows whose mask byte is not 0 (in their old order), renumbers
// them, empties what was derived from the old rows and prints the new antLen.
// The mask has one byte per row.
void applyKeepMask(PlotterState& state, const ByteArray& mask);

// The time window and the sample window (only the first pair of each list).
void qvVeskUseDo(const PlotterSettings& settings, PlotterState& state);

// One pluck stage of a signal column: the qty lowest and highest values, and
// the values at or below / at or above the two bounds (first pairs only).
void pluckByQtyVal(PlotterState& state, int64_t column, const Int64Array& qtyList, const DoubleArray& valList,
                   const char* name, const char* maskName);

// Drops every sample number of qvVeskAntXTVTPluckL (negative numbers are
// passed over; a number at or beyond the sample count stops the run).
void qvVeskAntXTVTPluckDo(const PlotterSettings& settings, PlotterState& state);

// Every selection step the settings ask for, in the driver's order: the
// windows, the AntXTVTMax pluck, the AntXTVTAvg pluck, the single numbers.
// A step whose lists are all empty prints nothing.
void selectionSteps(const PlotterSettings& settings, PlotterState& state);
// selectionSteps, then the check that at least two samples are left ("Fewer
// than 2 samples left to plot.").
void selectSamples(const PlotterSettings& settings, PlotterState& state);

}  // namespace qvvesk
