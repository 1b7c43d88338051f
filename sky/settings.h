// The sky mapper's settings record, its defaults and its option table.
// The record is filled by the settings stage and read-only afterwards.
#pragma once

#include <cstdint>

#include "runtime/containers.h"
#include "runtime/qvb_columns.h"

namespace qvtalv {

using qv::DoubleArray;
using qv::String;
using qv::StringList;

// A setting of -999.0 means "not forced" or "off".
constexpr double kNotForced = -999.0;
// qvTalvMaskValue: -999 keeps missing cells NaN, -998 fills them with the
// grid's smallest value.
constexpr double kMaskValueNan = -999.0;
constexpr double kMaskValueMinimum = -998.0;
// Highest .qvb data column.
constexpr int64_t kLastQvbColumn = qv::qvb::kQvbColumnCount - 1;

struct SkyMapperSettings {
    String qvTKObsName;                   // observatory name for plot titles
    double qvTalvRAH = kNotForced;        // forced right ascension, hours
    double qvTalvDecDeg = kNotForced;     // forced declination, degrees
    double qvTalvAddRAH = 0.0;            // hours added to each right ascension
    double qvTalvAddDecDeg = 0.0;         // degrees added to each declination
    int64_t qvTalvInput = 14;             // mapped .qvb data column, 0..19
    int64_t qvTalvDispGrid = 0;           // non-zero: the sample-column plots draw grid lines
    double qvTalvVOGain = 50.0;           // vertical offset gain of the plot 200 traces
    int64_t qvTalvHalfTallDec = 3;        // half height of the tall dot bars, in half-degrees
    int64_t qvTalv400Csv = 0;
    int64_t qvTalv500Csv = 0;
    int64_t qvTalv520Csv = 0;
    double qvTalvBallCsv = kNotForced;    // ball CSV radius gain; -999 = none
    double qvTalvGalCrossingGLatCenter = 0.0;
    double qvTalvGalCrossingGLatNear = 0.0;  // 0 = no latitude crossing plots
    double qvTalvGalCrossingGLonCenter = 0.0;
    double qvTalvGalCrossingGLonNear = 0.0;  // 0 = no longitude crossing plots
    DoubleArray qvTalvRaDecNearNearL;     // empty or ra centre, dec centre, ra half span, dec half span
    StringList qvTalvMaskOutLName;        // empty or the one mask name
    DoubleArray qvTalvMaskOutLDec;        // empty or the two declinations (from, to)
    StringList qvTalvMaskIn;              // mask files to apply
    double qvTalvMaskValue = kMaskValueNan;
    double qvTalvXYLimL[7] = {999.0, 999.0, 999.0, 999.0, 999.0, 999.0, 0.0};
    int64_t qvTalvPlotRangeL[2] = {0, 9999};
    int64_t qvTalvThreads = 0;            // PNG writers; below 1 = the pool's default

    // Products of the settings stage.
    String commandText;      // program name, then two blanks and each command-line word
    StringList inputNames;   // every command-line word that is not an option, as received
};

// The built-in defaults.
void qvTalvInitDefaults(SkyMapperSettings& settings);

// The option table: optionWord is lower-cased and without its dash; its
// values are the words after index in words. Stores the values and returns
// the words used (the option word included), or 0 for a word that is none of
// the sky mapper's options. A missing value stops the run with "Missing
// value after -" + the word.
int64_t qvTalvOptionWord(SkyMapperSettings& settings, const String& optionWord, const StringList& words,
                         int64_t index);

}  // namespace qvtalv
