// The help text of qvVesk.
#include <cstdio>

#include "explorer_common/explorer_options.h"
#include "plotter/settings.h"
#include "plotter/texts.h"
#include "runtime/fatal_exit.h"
#include "runtime/text.h"

namespace qvvesk {

namespace {

// Both places that expand the null entry of the table use this length, helpLines for its own
// String and helpText for its static rule, so the two forms of the help keep the same rule.
constexpr size_t kRuleLength = 94;

// The 68 lines; empty strings are the empty lines.
const char* const kHelpLines[] = {
    "",
    "",
    nullptr,  // the rule of 94 "#"
    "",
    "USAGE:",
    "  Windows:   qvVesk.exe [optional arguments] dataFileDirectories",
    "  Linux:     ./qvVesk    [optional arguments] dataFileDirectories",
    "",
    "  Oskavel (qvTK) qvVesk data analysis program",
    "  to read qvMerk format .qvb condensed data file(s),",
    "  analyse them, optionally creating many .png plot files.",
    kHelpProvenanceLine,
    "",
    "  \"dataFileDirectories\" may be one or more .qvb condensed data files:",
    "         qvVesk  hillArray220320_05.qvb",
    "         qvVesk  hillArray220320_05.qvb hillArray220321_00.qvb",
    "  \"dataFileDirectories\" may be one or more directories:",
    "         qvVesk  hillArray2203",
    "         qvVesk  hillArray2203 hillArray2204",
    "  \"dataFileDirectories\" may be a mix of .qvb condensed data files and directories",
    "",
    "  Arguments and \"dataFileDirectories\" may be in any mixed order.",
    "",
    "  Arguments are read first from inside the qvVesk program,",
    "  then in order from the qvDefaults.txt in the qvVesk program's directory,",
    "  then in order from the qvDefaults.txt in current directory,",
    "  then in order from the command line.  For duplicates, last read wins.",
    "",
    "EXAMPLES:",
    "",
    "  qvVesk -help             (print this help)",
    "  qvVesk -h                (print this help)",
    "",
    "    -qvTKObsName   Lebanon Kansas    (Observatory Name)",
    "    -qvTKObsLat    39.8282           (Observatory Latitude  (degrees))",
    "    -qvTKObsLon    -98.5696          (Observatory Longitude (degrees))",
    "    -qvTKObsAmsl   563.88            (Observatory Above Mean Sea Level (meters))",
    "",
    "    -qvVeskUseTimesL    2024-07-20T00:00:00  2024-08-02T00:00:00  (2 times in YYYY-MM-DDTHH:MM:SS)",
    "    -qvVeskUseSamplesL  0    100     (first Sample number    last Sample number)",
    "",
    "    -qvVeskAntXTVTMaxPluckQtyL   3    5",
    "         (Pluck (ignore) AntXTVTMax samples with the 3 Quantity lowest, and 5 highest, sorted AntXTVTMax)",
    "    -qvVeskAntXTVTMaxPluckValL  .01   .03",
    "         (Pluck (ignore) AntXTVTMax samples with Values below .01 or above .03)",
    "",
    "    -qvVeskAntXTVTAvgPluckQtyL   3    5",
    "         (Pluck (ignore) AntXTVT    samples with the 3 Quantity lowest, and 5 highest, sorted AntXTVT)",
    "    -qvVeskAntXTVTAvgPluckValL  .01   .03",
    "         (Pluck (ignore) AntXTVT    samples with Values below .01 or above .03)",
    "",
    "    -qvVeskAntXTVTPluck         33",
    "         (Pluck (ignore) AntXTVTMax and AntXTVT sample 33",
    "",
    "    -qvVeskPlotRangeL     0  300     (save only this range of qvVesk plots to file, to save time)",
    "    -qvVeskDispGrid       1          (turn on graphical display plot grids)",
    "",
    "    -qvVesk481defDayH     23.9345    (Defined Day length (hours))",
    "    -qvVesk481res         1440       (Defined Day resolution (24*60=1440)",
    "",
    kHelpThreadsLine,
    "",
    "    -qvDefaultsFile ../hillArray8.txt  (additional file of qvTK arguments)",
    "",
    "    -qXXXXXXXXXXXXXXvIgonoreThisWholeOneWord",
    "         (any one word starting with -qX is ignored, handy for long command line editing)",
    "",
    "",
};
// helpText sizes its array by the shared constant and indexes this table with it, so a table of
// another length would be read past its end or cut short. Adding or removing a help line therefore
// means changing the constant too, or the build stops here.
static_assert(sizeof kHelpLines / sizeof kHelpLines[0] == qv::kDataPlotterHelpLineCount);

}  // namespace

// Returns the help as separate lines, with the rule already expanded, for callers that want the
// list and not the printed text.
StringList helpLines() {
    StringList lines;
    // The null test has to come before the String is built, because a String cannot be made from a
    // null pointer.
    for (const char* line : kHelpLines) lines.push_back(line == nullptr ? String(kRuleLength, '#') : String(line));
    return lines;
}

// Joins the same table into one text through the shared help printer, with the program revision
// passed along.
String helpText() {
    // The shared printer takes C texts; the rule line is made here once.
    static const String rule(kRuleLength, '#');
    // The array holds borrowed pointers only: the literals and the static rule own the characters,
    // so nothing is freed here.
    const char* lines[qv::kDataPlotterHelpLineCount];
    // Copies the pointers in table order and swaps the null entry for the rule, so that the shared
    // code gets a text in every slot.
    for (size_t i = 0; i < qv::kDataPlotterHelpLineCount; ++i)
        lines[i] = kHelpLines[i] == nullptr ? rule.c_str() : kHelpLines[i];
    // The program description is built from the local array and used within this one expression,
    // while the array is still alive.
    return qv::helpText(qv::dataPlotterProgram(lines, kProgramRevision));
}

// Prints the help and ends the run, so the option walk that calls it does not go on to read the
// words after -help.
void printHelp() {
    qv::printText(helpText());
    // Pushes out what stdout still buffers before the exit, so the help does not depend on how
    // exitProgram ends the process.
    std::fflush(stdout);
    // Status 0 reports success, since asking for help is not an error.
    qv::exitProgram(0);
}

}  // namespace qvvesk
