// readDataDir: the galactic longitude explorer's input stage over *GLon.npz
// archives, for one centre longitude at a time.
#pragma once

#include "glon/settings.h"
#include "glon/state.h"

namespace qvlumi {

// True when an archive centred on archiveCentre is used for the centre
// longitude: both window ends belong to it, longitudes do not wrap at 0 or
// 360, and a NaN on either side fails neither end test (so it is used).
bool insideWindow(double gLonCenter, double near, double archiveCentre);

// Reads every archive the input names give (a word ending in "GLon.npz" is
// an archive, any other word a directory whose entries ending so are read, in
// byte order) whose centre lies in the window around data.gLonCenter; adds
// their velocity matrices and counts, turns each latitude with data into its
// average, floors every value at 1.0 and prints the progress lines and the
// report. Every archive opened joins run.archivePaths once, and its centre
// run.archiveCentres: a later call skips an archive outside its window by
// that centre without opening it again (the progress line stays). Every failure
// ends the run through the explorers' fatal exit: "Can not read directory ",
// "Can not read ", "Missing qvMerkGalCrossingGLonCenter in ", "Missing arrays
// in ", "Unexpected array shapes in ", "velGLatP90 of ... has a different
// size", "no data file loaded", "no data loaded".
void readDataDir(const Settings& settings, RunState& run, GLonDataSet& data);

}  // namespace qvlumi
