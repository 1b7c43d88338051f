// The exports of plot 087: the final AntXTVT spectra (one row per Ant sample)
// as text for outside tools. One CSV file beside the plots, in one of three
// layouts chosen by -qvMerk087Csv, and for the value 2 a folder with one
// spectrum text file per sample in the "ifAvg" layout (frequency in MHz and
// the value scaled down by 1e7 on each line).
//
//   value            CSV layout                      ifAvg folder
//   1, 3, negative   mesh, rows averaged in groups    no
//   2                mesh, rows averaged in groups    yes
//   4                simple: one line per sample      no
//   5                dated: time stamp per sample     no
//   6 or more        mesh, one row per sample         no
#pragma once

#include <cstdint>

#include "condenser/core/state.h"
#include "runtime/containers.h"

namespace qvmerk {

// The rows of the mesh CSV for the values 1 to 3: groups of step = N / (N / 4)
// + 1 consecutive rows averaged bin by bin, then the last group's mean once
// more. Fewer than 4 rows stay as they are.
SpectraMatrix meshRows(const SpectraMatrix& spectra);

// The time stamp of a sample, "YYYY-MM-DD HH:MM:SS.mmm", from a Modified
// Julian Day number rounded to the millisecond. A time without a date (not
// finite, or too far out) gives "0000-00-00 00:00:00.000".
String exportDateTimeText(double mjd);

// First line of an ifAvg file for a time stamp of exportDateTimeText:
// "M/D/YYYY H:MM:SS AM  Counts:451000" on the 24-hour clock, PM from 13 on.
String ifAvgFirstLine(const String& dateTimeText);

// The ifAvg folder: the caption's first word less its last four bytes,
// cleaned to [A-Za-z0-9_.+-]; "qvMerk087ifAvg" when that leaves "", "." or
// "..".
String ifAvgFolderName(const String& caption);

// The whole CSV text of a layout value (see above).
String export087CsvText(int64_t mode, const CondenserState& state);

// Writes the CSV file (plotName less ".png" + "Msh.csv") and, for the value
// 2, the ifAvg folder. A file that can not be written stops the run.
void writeQvMerk087Csv(int64_t mode, const CondenserState& state, const String& plotName);

}  // namespace qvmerk
