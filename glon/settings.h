// The galactic longitude explorer's settings: the record with its built-in
// values, the option table that both the defaults files and the command line
// feed, and the help lines.
#pragma once

#include <cstdint>
#include <span>

#include "explorer_common/explorer_options.h"
#include "runtime/containers.h"

namespace qvlumi {

using qv::DoubleArray;
using qv::Int64Array;
using qv::String;
using qv::StringList;

// The most centres one start, stop, count option may ask for.
constexpr int64_t kMaxCentreListCount = 100000;

// Every field carries the name of its option without the dash; the member
// initialisers are the built-in values.
struct Settings {
    String qvTKObsName;                 // not empty: replaces the archives' observatory name
    int64_t qvLumiDispGrid = 0;         // read and echoed; no plot reads it
    DoubleArray qvLumiGalCrossingGLonCenterL;  // centre longitudes (degrees), one pass each, in order
    double qvLumiGalCrossingGLonNear = 5.0;    // half width of the archive window, degrees
    double qvLumi580Csv = -9999.0;      // above -9999: plot 580 writes cells at or above this value
    double qvLumi580CsvFrac = -9999.0;  // above -9999: the 580 threshold as a fraction of the value range
    double qvLumi582Csv = -9999.0;      // above -9999: plot 582 writes cells at or above this value
    int64_t qvLumiPlotRangeL[2] = {0, 9999};  // first and last plot number drawn
    int64_t qvLumiThreads = 0;          // 1 or more: PNG writer threads
};

// The option table: optionWord is lower-cased and without its dashes; its
// values are the words after index. Returns the words used (2, 3 or 4), or 0
// when the word is none of the options (nothing changes then). Too few values
// stop the run with "Missing value after -" + optionWord; a centre list count
// above kMaxCentreListCount stops it too. Integers read as the C library's
// base-10 conversion reads them, doubles as the suite's number reader; a word
// without a number gives 0.
int64_t qvLumiOptionWord(Settings& settings, const String& optionWord, const StringList& words, int64_t index);

// count evenly spaced values from start to stop (the last exactly stop; start
// alone for a count of 1; none for a count of 0 or less) appended to list.
void appendCentreList(DoubleArray& list, double start, double stop, int64_t count);

// The 50 help lines and the revision text.
std::span<const char* const> qvLumiHelpLines();
extern const char kQvLumiRevisionText[];

// The program's differences in the explorers' shared settings code.
qv::ExplorerProgram qvLumiProgram();

}  // namespace qvlumi
