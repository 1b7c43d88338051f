// What every plot of qvMerk reads from the frequency axis: rawPlotPrep
// (frequency axes, Doppler tick labels and the caption) and the Doppler text
// routines.
#pragma once

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "runtime/containers.h"

namespace qvmerk {

using qv::String;
using qv::StringList;

// Frequency axis values, the Doppler axes and tick labels, and the caption
// (plotText) from the data files and the reference mode. Runs before the
// first plot and again after the AntXTVT bin clip.
void rawPlotPrep(const Settings& settings, CondenserState& state);

// 26 tick texts: (i * span) / 12 in the format for i = -12..12 ("0." at 0),
// then one empty text.
StringList dopplerTickLabels(double span, const char* format);

// ":  Doppler MHz from " + centre in "%.3f" + " MHz".
String dopplerAxisLabel(double centre);

}  // namespace qvmerk
