// What every plot of qvMerk shares: the plot gate with its countdown, the
// catalogue of plot numbers and file names, rawPlotPrep (frequency axes,
// Doppler tick labels and the caption) and the Doppler text routines.
#pragma once

#include <cstdint>

#include "condenser/input/settings.h"
#include "condenser/pipeline/state.h"
#include "runtime/containers.h"

namespace qvmerk {

using qv::String;
using qv::StringList;

// The plot numbers qvMerk can draw, in catalogue order, then -1 as end marker.
constexpr int kKnownPlotCount = 95;
extern const int32_t knownPlotNumbers[kKnownPlotCount + 1];

// The plot gate of one plot candidate: lowers plotCountdown by one, then
// tells whether the number is in qvMerkPlotRequestedL (draw) or not (skip).
bool plotGate(CondenserState& state, int64_t plotNumber);

// "\n  <dataFileName>  <plotCountdown> plotting <fileName> =====...\n", the
// line a plot prints when it passes the gate, before it builds its figure.
void printPlottingLine(const CondenserState& state, const String& fileName);

// How the catalogue names the file of a plot number.
enum class PlotFileKind {
    Fixed,    // the whole file name
    AntX,     // "qvMerk" + number + the lower-case AntX name + the tail
    Several,  // several files, named by the routine that draws them
};
struct PlotCatalogueEntry {
    int32_t number;
    PlotFileKind kind;
    const char* name;  // file name, tail, or a note on the several files
};
// Every plot candidate: the catalogue numbers, and 22, 222 and 322, which are
// gated and never drawn.
extern const PlotCatalogueEntry kPlotCatalogue[];
extern const int kPlotCatalogueSize;
// The catalogue entry of a plot number; null when it has none.
const PlotCatalogueEntry* findPlotCatalogueEntry(int64_t plotNumber);
// The file name of a plot of kind Fixed or AntX (AntX from signalNames[0]);
// "" for the plots of several files and for unknown numbers.
String plotFileName(const CondenserState& state, int64_t plotNumber);

// "qvMerk" and the plot number in three digits: how every plot file name
// starts, for the names that a drawing routine builds.
String plotFilePrefix(int64_t plotNumber);

// File name number `part` (from 0) of a plot of several files, in the order
// the catalogue lists them; "" for other plots and past the last name. Names
// of drift-scan series are patterns that the drawing routine fills in.
String plotFilePart(int64_t plotNumber, size_t part);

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
