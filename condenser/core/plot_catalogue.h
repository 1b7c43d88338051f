// The catalogue of qvMerk's plots: every plot number, in drawing order, with
// the name of its file. It is the one list of plot numbers: the settings stage
// picks the requested plots from it and the plots take their file names from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "condenser/core/state.h"
#include "runtime/containers.h"

namespace qvmerk {

using qv::String;

// How the catalogue names the file of a plot number.
enum class PlotFileKind {
    Fixed,    // the whole file name
    AntX,     // "qvMerk" + number + the lower-case AntX name + the tail
    Several,  // several files, named by the routine that draws them
};
struct PlotCatalogueEntry {
    int32_t number;
    PlotFileKind kind;
    const char* name;     // file name, tail, or a note on the several files
    bool drawn = true;    // false: a candidate that passes the gate's countdown but is never drawn
};
// Every plot candidate in ascending number, the order the plots are drawn in.
std::span<const PlotCatalogueEntry> plotCatalogue();
// The numbers of the plots qvMerk can draw (the drawn entries), in catalogue order.
Int64Array drawablePlotNumbers();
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

}  // namespace qvmerk
