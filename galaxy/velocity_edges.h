// Velocity edges: the lowest and highest velocity at which each longitude's
// averaged spectrum reaches the edge level, the velocity-edge text files that
// hold them (written on every run that finds them, read back in their place
// when named), and the report of the largest first-quadrant upper edge.
#pragma once

#include <cstdint>

#include "galaxy/settings.h"
#include "galaxy/state.h"

namespace qvbrin {

// Output files of the edge stage, in the current directory.
extern const char kEdgesUFileOut[];
extern const char kEdgesLFileOut[];

// The edges found by one longitude scan, before any edge file replaces a side.
// When the straight-line part needs its slope and longitude highGLonMin gave
// none, slopeMissing is set and the lists are incomplete.
struct EdgeSearch {
    DoubleArray upper;  // 361 values, NaN where there is no edge
    DoubleArray lower;
    bool slopeMissing = false;
};

// The scan from longitude +180 down to -180: a longitude with spectra has
// edges when a bin other than bin 0 reaches level; the lower edge is the
// velocity of the first such bin, the upper edge of the last, except that
// for 0 <= l < highGLonMin the upper edge lies on the straight line from
// edgeAtZero at longitude 0 to the data edge at highGLonMin.
EdgeSearch searchVelGLonEdges(const GalDataSet& data, double level, int64_t highGLonMin, double edgeAtZero);

// The fatal text of a straight-line part without its slope: names h, the
// level list and the nearest longitudes with spectra below and above h
// (-999 where there is none).
String edgeLevelFailureMessage(const Settings& settings, const GalDataSet& data, int64_t highGLonMin);

// The edge stage: runs only when the plot range meets 540..569 and there is
// data; prints its lines, reads the named edge files (an unreadable one stops
// the run), searches the edges unless both files are named, lets each file
// replace its side (padded with NaN to 361), sets edges.ready and writes both
// output files.
void findVelGLonEdges(const Settings& settings, const GalDataSet& data, VelGLonEdges& edges);

// The whole text of one edge file: upper picks the name in the header line;
// values at indexes 0..360 (missing ones as NaN), "%f" or "nan".
String edgesFileText(const DoubleArray& values, bool upper, const Settings& settings);

// Writes the upper, then the lower output file. An output that can not be
// opened stops the run with "Can not open \n " + its name.
void writeEdgesFiles(const VelGLonEdges& edges, const Settings& settings, const GalDataSet& data);

// The values of an edge file in file order: "#" starts a comment to the end
// of its line; every other word is a value ("nan" and "-nan" in any case are
// NaN, any other word its leading number, 0 when it has none). False, with
// an empty list, when the file can not be read.
bool readEdgesFile(const String& path, DoubleArray& values);

// The largest upper edge of longitudes 0..90 (NaN skipped, -1e300 when none)
// and the first longitude holding it (-1 when none).
struct EdgeQ1Max {
    double value = -1e300;
    int64_t glon = -1;
};
EdgeQ1Max upperEdgeQ1Max(const DoubleArray& upper);

// Prints "velGLonUEdgeQ1Max = <value> at glon = <longitude>".
void reportUEdgeQ1Max(const DoubleArray& upper);

}  // namespace qvbrin
