// The sky mapper's settings stage: the two defaults files, the command line,
// then the checks and the settings echo.
#pragma once

#include "explorer_common/explorer_options.h"
#include "sky/settings.h"

namespace qvtalv {

// The sky mapper's rules for the explorers' shared settings code.
qv::ExplorerProgram skyMapperProgramRecord();

// qvDefaults.txt in the program's directory, then in the current directory.
void qvTalvArgumentsFile(SkyMapperSettings& settings, const String& programName);

// Prints its progress line and reads the command-line words: input names
// (into inputNames), options, "-qvDefaultsFile name" and the help words (which
// print the help and end the run with exit code 0, as does an empty command
// line). An unrecognised word stops the run.
void qvTalvArgumentsCommandLine(SkyMapperSettings& settings, const StringList& args, StringList& inputNames);

// The settings echo (five blocks of "   name = value" lines).
String settingsEchoText(const SkyMapperSettings& settings);

// Stops the run when inputNames is empty, prints the echo, then checks the
// mask band, the data column, the tall-dot height and the zoomed plots' dot
// size, and prints the command line.
void qvTalvChecksAndEcho(const SkyMapperSettings& settings, const StringList& inputNames);

}  // namespace qvtalv
