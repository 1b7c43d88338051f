// readDataDir: the .qvb files and directories of the command line into the
// sample table, with the observatory values, the last file name, the
// progress lines and the study file's first part.
#pragma once

#include <cstdint>

#include "plotter/state.h"

namespace qvvesk {

// Reads every .qvb file named by state.inputNames (a word ending ".qvb" in any
// case is a file, any other word a directory whose .qvb entries are read in
// byte order of their names). A file whose three header lines fail is passed
// over silently; a data line with fewer than 20 numbers stops the run with
// "Wrong number of columns in " + path; no valid file at all stops it with
// "No .qvb data files found.".
void readDataDir(PlotterState& state);

// The outcome of reading one file's text.
enum class QvbTextResult {
    Read,          // header passed, every data line appended
    HeaderFailed,  // a header line missing or wrong; nothing appended
    BadDataLine,   // a data line with fewer than 20 numbers; nothing appended
};

// Parses one .qvb text (it ends at its first zero byte): the three header
// lines, then every data line, each read within its own bytes. The
// observatory line, once it passes, updates observatory even if a later test
// fails. On success the rows are appended to values.
QvbTextResult parseQvbText(const String& text, Observatory& observatory, DoubleArray& values);

// The data lines of [begin, end) appended to values as rows, read in `pieces`
// pieces cut at line ends on up to `threads` threads: the same rows as one
// pass. False, with nothing appended, when a line has fewer than kQvbColumns
// numbers.
bool readDataLinesInPieces(const char* begin, const char* end, int64_t pieces, int32_t threads,
                           DoubleArray& values);

}  // namespace qvvesk
