// readDataDir: the .qvb condensed data files named on the command line, or
// found in the directories named there, become the sample columns.
#pragma once

#include <cstdint>
#include <string_view>

#include "sky/settings.h"
#include "sky/state.h"

namespace qvtalv {

// Most bytes of the column word inside inputLabel.
constexpr size_t kInputLabelWordMax = 64;

// The values one data line gives: at most 20 numbers from its start.
struct QvbLineValues {
    double v[20];
    int32_t count = 0;
};

// Reads the numbers of one data line (the line's bytes, without its "\n"):
// leading blanks, tabs and carriage returns are skipped; an empty line or one
// starting with "#" gives no numbers; numbers are read up to the end of the
// line, the 20th number or the first place that is not a number.
QvbLineValues parseQvbDataLine(std::string_view line);

// The sample box of -qvTalvRaDecNearNearL (both ends included).
struct SampleBox {
    bool set = false;
    double raLow = 0.0, raHigh = 0.0, decLow = 0.0, decHigh = 0.0;
};
SampleBox sampleBoxFromSettings(const SkyMapperSettings& settings);

// Header checks and data lines of one file's text, appended to the samples
// with this file index. Returns false when a header line fails (nothing is
// appended then). The observatory name is set from the first header line
// when it is still empty, even when a later header line fails; inputLabel is
// set when the third header line passes.
bool readQvbText(const char* text, const SkyMapperSettings& settings, const SampleBox& box, double fileIndex,
                 SkyState& state);

// The inputLabel of a menu line: two-digit column number and the column's
// word, cleaned for use in file names and cut to kInputLabelWordMax bytes.
String inputLabelFor(int64_t column, const StringList& menuWords);

// The stage: every input name, its files in sorted name order, the progress
// lines, and the fatal errors for an unlistable directory, no valid file and
// no sample.
void readDataDir(const SkyMapperSettings& settings, SkyState& state);

}  // namespace qvtalv
