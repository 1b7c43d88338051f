// qvMerkMain: the condenser's one pass from start to exit.
#pragma once

#include "runtime/containers.h"

namespace qvmerk {

using qv::String;
using qv::StringList;

// Start banner, settings stage, writer limit, then the stage table in its
// fixed order on the main thread. Every failure ends through fatalError.
void qvMerkMain(const StringList& args, const String& programName);

// One step of the driver's stage table.
using StageFunction = void (*)();
struct Stage {
    const char* name;
    StageFunction run;
};
// The stages the driver runs after the settings stage, in order.
const Stage* driverStages(int* count);
// True when a stage of that name is in the table.
bool driverHasStage(const char* name);

// The text after the last "/" or "\" of a path (all of it when there is none).
String baseName(const String& path);

// Output names from the last data file read: stem + ".qvb" and stem +
// "_qvMerkStudy.txt", the stem being the base name without its last four bytes.
void setOutputNames();
// Prints the two "opening" lines and creates or empties both output files;
// stops with "Can not open ..." when one cannot be opened for writing.
void openingTest();

// " took %lld seconds = %1.1f minutes\n" for an elapsed time in seconds.
String elapsedTimeText(double elapsedSeconds);
// Seconds since the driver started.
double elapsedSeconds();

}  // namespace qvmerk
