// The galaxy explorer's settings: the record with its built-in values, the
// option table that both the defaults files and the command line feed, the
// text of the three edge levels and the help lines.
#pragma once

#include <cstdint>
#include <span>

#include "explorer_common/explorer_options.h"
#include "runtime/containers.h"

namespace qvbrin {

using qv::DoubleArray;
using qv::Int64Array;
using qv::String;
using qv::StringList;

// Every field carries the name of its option without the dash; the member
// initialisers are the built-in values.
struct Settings {
    String qvTKObsName;                 // not empty: replaces the archives' observatory name
    int64_t qvBrin510Csv = 0;           // not 0: plot 510 also writes its CSV mesh
    String qvBrin540edgesUFile;         // not empty: upper edges read from this file
    String qvBrin540edgesLFile;         // not empty: lower edges read from this file
    double qvBrinVelGLonEdgeLevelL[3] = {1.01, 20.0, 160.0};  // level, highGLonMin, upper edge at longitude 0
    double qvBrin61XGain = 120.0;       // height of the cascade plots
    int64_t qvBrinPlotRangeL[2] = {0, 9999};  // first and last plot number drawn
    int64_t qvBrinDispGrid = 0;         // not 0: plots 550, 560 and 710 draw grid lines
    int64_t qvBrinThreads = 0;          // 1 or more: PNG writer threads
};

// The option table: optionWord is lower-cased and without its dash; its values
// are the words after index. Returns the words used (2, 3 or 4), or 0 when the
// word is none of the nine options (nothing changes then). Too few values stop
// the run with "Missing value after -" + optionWord. Integer values read as
// the C library's base-10 conversion reads them ("4x" gives 4, "1e3" gives 1),
// doubles as the suite's number reader; a word without a number gives 0.
int64_t qvBrinOptionWord(Settings& settings, const String& optionWord, const StringList& words, int64_t index);

// "[" + the first edge level in the suite's number style + ", " + the second
// and third truncated to whole numbers + "]": "[1.01, 20, 160]".
String levelListText(const Settings& settings);

// The run's check after the command line: the second and third edge levels
// become whole numbers (truncated toward zero, kept as doubles).
void truncateEdgeLevels(Settings& settings);

// The 56 help lines and the revision text.
std::span<const char* const> qvBrinHelpLines();
extern const char kQvBrinRevisionText[];

// The program's differences in the explorers' shared settings code.
qv::ExplorerProgram qvBrinProgram();

}  // namespace qvbrin
