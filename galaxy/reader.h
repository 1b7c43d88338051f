// readDataDir: the galaxy explorer's input stage over *Gal.npz archives.
#pragma once

#include "galaxy/settings.h"
#include "galaxy/state.h"

namespace qvbrin {

// Reads every archive the input names give (a word ending in "Gal.npz" is an
// archive, any other word a directory whose entries ending so are read, in
// byte order), adds their velocity matrices and counts, turns each longitude
// with data into its average, floors every value at 1.0 and prints the
// progress lines and the report. Every failure ends the run through the
// explorers' fatal exit: "Can not read directory ", "Can not read ",
// "Missing arrays in ", "Unexpected array shapes in ", "velGLonP180 of ... has
// a different size", "no data file loaded", "no data loaded".
void readDataDir(const Settings& settings, const StringList& inputNames, GalDataSet& data);

// The averaging steps after the sums: every column with a count divided by
// it, then every value below 1.0 raised to 1.0 (NaN stays NaN); the count of
// columns with data.
void averageAndFloor(GalDataSet& data);

}  // namespace qvbrin
