// The parts of the settings stage that the galaxy and longitude explorers
// share; between them each program reads its command line, checks its
// settings and prints its settings echo.
#pragma once

#include <cstdint>

#include "explorer_common/explorer_options.h"
#include "plot/png_writers.h"
#include "runtime/containers.h"

namespace qv {

// The start lines, then qvDefaults.txt of the program's directory and of the
// current directory, each option word going to optionWord. Returns the
// command text (the program name and each word after two blanks).
String beginExplorerSettings(const ExplorerProgram& program, const OptionRoutine& optionWord, const StringList& args,
                             const String& programName);

// After the settings echo: " This C++ command = <commandString>", then the
// limit of PNG writer threads when threadsOption is 1 or more (below 1 the
// pool keeps its default).
void endExplorerSettings(const String& commandString, int64_t threadsOption, PngWriterPool& writers);

}  // namespace qv
