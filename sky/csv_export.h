// Text exports of the interpolated sky grids for an outside 3-D graphing
// tool: the grid CSV (x, y, value per grid point), the Mollweide CSV (the
// projected positions with their values) and the ball file (every grid point
// on a sphere whose radius grows with its value). Every file is written whole
// through the checked output: a file that cannot be written stops the run
// and leaves no partial file behind.
#pragma once

#include "runtime/containers.h"

namespace qvtalv {

using qv::DoubleArray;
using qv::String;
using qv::StringList;

// Where an export goes and what it must never overwrite: inputFiles are the
// files the run read.
struct ExportTarget {
    String name;
    const StringList& inputFiles;
};

// The text without its last count bytes (empty when it is shorter): a plot
// file name without ".png" (4) or "png" (3) begins the name of its exports.
String withoutLast(const String& text, size_t count);

// The four numbers of a ball line laid out as one aligned number row
// (common decimals and width, exponent form when the magnitudes call for
// it), joined by single blanks.
String formatBallLine(double x, double y, double z, double value);

// The grid CSV of a 361 x 721 grid (row j, column i at j * 721 + i), column
// by column: x = i / 2 - 180, y = j / 2 - 90, the value. Prints "   wrote "
// and the name once the file is complete.
void writeCsvGrid(const ExportTarget& target, const DoubleArray& zi);

// The Mollweide CSV: line k holds -(xMesh[N-1-k] / 2 - 180), yMesh[k] / 2 - 90
// and zi[k]. Prints nothing.
void writeMollweideCsv(const ExportTarget& target, const DoubleArray& xMesh, const DoubleArray& yMesh,
                       const DoubleArray& zi);

// The ball file of a 361 x 721 grid: one block of 721 lines per row, each
// followed by an empty line; radius (value - mean of the grid) * gain + 1.
void writeBallCsv(const ExportTarget& target, const DoubleArray& zi, double gain);

}  // namespace qvtalv
