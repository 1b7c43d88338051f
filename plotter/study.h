// The plotter's study text file: the reader's list of files, the time study
// of each of the ten signal columns and the closing text.
#pragma once

#include <cstdint>

#include "plotter/state.h"
#include "runtime/files.h"

namespace qvvesk {

// "qvVeskStudy" + the base name of the last file read without its last four
// bytes (the ".qvb" ending in any case) + ".txt".
String studyFileNameFor(const String& fileNameLast);

// openFileStudy: names the study file, refuses it when it is one of the .qvb
// files read, opens it (emptying an old file of that name) and writes the
// reader's studyText into it, which is then emptied. A file that can not be
// opened stops the run with "Can not open \n " + name + "\n file to write
// study out".
void openFileStudy(PlotterState& state, qv::OutputFile& studyFile);

// The time study of one signal column (10 .. 19) of the table: largest,
// average and smallest value, the 20 highest and 20 lowest samples and the 20
// largest changes, each with its place in the column's range in percent.
String qvVeskTimeStudy(const SampleTable& table, const String& fileNameLast, int64_t column, const String& name);

// writeFileStudy: the ten time studies, grouped by signal, and the closing rule.
void writeFileStudy(const PlotterState& state, qv::OutputFile& studyFile);

// Writes what is pending and closes the file; a failed write removes the
// partial file and stops the run with "Can not write " + name.
void closeStudyFile(qv::OutputFile& studyFile);

}  // namespace qvvesk
