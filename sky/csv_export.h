// Text exports of the interpolated sky grids for an outside 3-D graphing
// tool: the grid CSV (x, y, value per grid point), the Mollweide CSV (the
// projected positions with their values) and the ball file (every grid point
// on a sphere whose radius grows with its value). Every file is written whole
// through the checked output: a file that cannot be written stops the run
// and leaves no partial file behind.
#pragma once

#include <memory>
#include <vector>

#include "runtime/containers.h"
#include "runtime/files.h"
#include "runtime/platform.h"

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
// Prints "   writing " and the name first.
void writeBallCsv(const ExportTarget& target, const DoubleArray& zi, double gain);

// An export whose rows a thread of its own formats and writes while the run
// goes on (the main thread queues the next figures meanwhile). It holds its
// own copy of the numbers it writes. Its file is opened where it is started,
// so a refused or unopenable file stops the run there, as when written at
// once; finishExports closes it. A run stopped by a fatal error on the main
// thread first finishes the exports started before it.
struct PendingExport {
    qv::OutputFile out;
    DoubleArray values;
    DoubleArray xMesh, yMesh;  // the Mollweide export's meshes
    double mean = 0.0, gain = 0.0;  // the ball file's
    void (*writeRowsOf)(PendingExport& task) = nullptr;
    qv::ThreadHandle thread;
    bool running = false;  // the thread runs, or ran and is not yet joined
};

// The exports of a run not yet closed, oldest first. Destroying it, or moving
// another over it, joins its threads still running and abandons their files.
struct PendingExports {
    std::vector<std::unique_ptr<PendingExport>> tasks;

    PendingExports() = default;
    PendingExports(PendingExports&& other) noexcept = default;
    PendingExports& operator=(PendingExports&& other) noexcept;
    PendingExports(const PendingExports&) = delete;
    PendingExports& operator=(const PendingExports&) = delete;
    ~PendingExports();
};

// writeBallCsv whose rows are written by a thread of its own: the line, the
// mean and the open are done here, in that order.
void startBallCsv(PendingExports& exports, const ExportTarget& target, const DoubleArray& zi, double gain);

// writeMollweideCsv likewise, the open done here.
void startMollweideCsv(PendingExports& exports, const ExportTarget& target, const DoubleArray& xMesh,
                       const DoubleArray& yMesh, const DoubleArray& zi);

// Waits for every pending export, oldest first, and closes its file; a failed
// write removes the partial file and stops the run with "Can not write " and
// the name, as a file written at once does.
void finishExports(PendingExports& exports);

}  // namespace qvtalv
