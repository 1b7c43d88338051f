// The plotter's working state: what its stages hand to one another. The
// driver owns one PlotterState for the run and passes it, with the read-only
// settings, to each stage.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "codec/qvb_columns.h"
#include "plotter/settings.h"
#include "runtime/containers.h"

namespace qvvesk {

using qv::ByteArray;

// Columns of a .qvb data line, in file order.
using namespace qv::qvb;
constexpr int64_t kQvbColumns = kQvbColumnCount;

// The observatory in force: the settings' values, then those of every .qvb
// file whose observatory line passes (the name only while it is empty).
struct Observatory {
    double lat = kUnsetValue;
    double lon = kUnsetValue;
    double amsl = kUnsetValue;
    String name;
};

// The samples of every .qvb file read, row after row, kQvbColumns doubles per
// sample. A sample's number is its row position; it changes when rows are
// dropped (the kept rows close up in their old order).
struct SampleTable {
    DoubleArray values;
    int64_t antLen = 0;       // rows; always values.size() / kQvbColumns
    int64_t lastSample = -1;  // antLen - 1 once the driver prepared the plots

    double at(int64_t row, int64_t column) const { return values[size_t(row * kQvbColumns + column)]; }
};

// The shared x axis of the plots drawn against sample number: tick positions
// (sample numbers), one label per tick and the axis label.
struct SampleAxis {
    bool built = false;
    DoubleArray ticks;
    StringList labels;
    String label;
};

// What the plots derive from the rows and keep between plots; it is only
// valid for the rows it was made from, and dropping rows empties it.
struct DerivedFromRows {
    Int64Array timeOrder;         // row numbers by TimeUtcMjd ascending (stable); empty: not built
    // Every column of the table in table order (column c at c), gathered at
    // once so that a plot reads a column without walking the rows; empty:
    // not built.
    std::vector<DoubleArray> columns;
    SampleAxis sampleAxis;        // built by the first plot that asks for it
    DoubleArray calendar366Days;  // day of a 366-day year per row; empty: not built
    // The sorted family's columns sorted ahead (column 10 + i at i), each
    // taken by its plot; an entry without a value: not sorted ahead.
    std::vector<std::optional<DoubleArray>> sortedColumns;
};

struct PlotterState {
    String commandString;   // program name, then "  " and each command-line word as typed
    StringList inputNames;  // the command line's data words, each one name (a blank stays inside)
    Observatory observatory;
    SampleTable table;
    DerivedFromRows derived;
    String fileNameLast;         // the last .qvb file read completely, as it stood in its list
    StringList dataFilesRead;    // paths of every .qvb file read, never to be written over
    String studyText;            // the reader's part of the study file
    String studyFileName;        // "qvVeskStudy" + stem + ".txt"
    String plotTitle;            // the title every plot carries
    int64_t plotCountdown = kPlotCountdownStart;
    double startSeconds = 0.0;   // monotonic clock at the start of the run
};

}  // namespace qvvesk
