// The data analysis plotter's settings record, its option table and the
// settings stage (defaults files, command line, help).
//
// The driver owns one PlotterSettings; the settings stage fills it from the
// built-in values, the two qvDefaults.txt files, files named by
// -qvDefaultsFile and the command line, and from then on every stage reads it
// only. Each field bears the name the settings echo prints for it.
//
// How an option changes its field: a scalar is replaced; a list gets the
// option's values appended (later uses add more); the plot range is replaced
// as a pair; the observatory name becomes a copy of its one value word.
// Of the pair lists only the first pair is used, so the earliest source that
// gives one decides; later pairs are echoed and otherwise ignored.
#pragma once

#include <cstdint>

#include "runtime/containers.h"

namespace qvvesk {

using qv::DoubleArray;
using qv::Int64Array;
using qv::String;
using qv::StringList;

// The value that marks an observatory option as not given.
constexpr double kUnsetValue = -999.0;

struct PlotRange {
    int64_t low = 0;
    int64_t high = 9999;
};

struct PlotterSettings {
    double qvTKObsLat = kUnsetValue;   // degrees; the .qvb files override it
    double qvTKObsLon = kUnsetValue;   // degrees; the .qvb files override it
    double qvTKObsAmsl = kUnsetValue;  // metres; the .qvb files override it
    String qvTKObsName;                // one word; the first .qvb name fills it while empty

    StringList qvVeskUseTimesL;             // time window, words as typed
    Int64Array qvVeskUseSamplesL;           // sample window: first, last
    Int64Array qvVeskAntXTVTMaxPluckQtyL;   // AntXTVTMax: drop this many lowest, highest
    DoubleArray qvVeskAntXTVTMaxPluckValL;  // AntXTVTMax: drop at or below, at or above
    Int64Array qvVeskAntXTVTAvgPluckQtyL;   // AntXTVTAvg: drop this many lowest, highest
    DoubleArray qvVeskAntXTVTAvgPluckValL;  // AntXTVTAvg: drop at or below, at or above
    Int64Array qvVeskAntXTVTPluckL;         // sample numbers to drop, every entry used

    int64_t qvVeskDispGrid = 0;        // non-zero: every plot draws its grid
    double qvVesk481defDayH = 23.9345; // defined day of plot 481, hours
    int64_t qvVesk481res = 2880;       // bins per defined day of plot 481
    PlotRange qvVeskPlotRangeL;        // plot numbers drawn, both ends included
    int64_t qvVeskThreads = 0;         // PNG writer threads; below 1: the pool's default
};

// Number of plot candidates; the countdown starts here.
constexpr int64_t kPlotCountdownStart = 94;

// The option table. words[index] is the option word (any case); its values
// are the words after it, as typed. Returns the number of words used (2 or 3)
// or 0 when the word is not an option of the table. A missing value stops the
// program with "Missing value after " + the word as typed. Numbers that are
// not numbers read as 0 (or as the number they start with).
int64_t qvVeskOptionWord(PlotterSettings& settings, const StringList& words, int64_t index);

// The settings stage's command-line walk (after both qvDefaults.txt files):
// prints its progress line, prints the help (exit 0) when there is no word or
// a help word, reads -qvDefaultsFile files, hands option words to the table,
// passes over the ignored "-qX..." and "-qvqv..." words, stops on an unknown
// "-q" word and collects every other word, as typed, into inputNames.
void qvVeskArgumentsCommandLine(const StringList& words, PlotterSettings& settings, StringList& inputNames);

// Reads one defaults file with the plotter's rules (nested files allowed).
void qvVeskArgumentsFile(const String& path, PlotterSettings& settings);
// qvDefaults.txt of the program's directory, then of the current directory.
void qvVeskArgumentsFiles(const String& programDirectory, PlotterSettings& settings);

// The help text, exactly as printed; printHelp prints it and exits with 0.
String helpText();
[[noreturn]] void printHelp();
// The 68 help lines, without their newlines.
StringList helpLines();

// The settings echo, printed after the command line: observatory, selection
// lists, plot options and commandString.
String settingsEchoText(const PlotterSettings& settings, const String& commandString);
// Values that would make later stages misbehave: a plot-481 resolution
// outside 1..10,000,000 or a defined day that is not a positive finite
// number. Returns the fatal message, or "" when the settings are sound.
String settingsProblem(const PlotterSettings& settings);

}  // namespace qvvesk
