// The lines the explorers print around a run: the start lines and the
// elapsed-time line of the closing report (the command string itself comes
// from commandStringOf).
#pragma once

#include <cstdint>

#include "cmdline/command_line.h"
#include "explorer_common/explorer_options.h"
#include "runtime/containers.h"

namespace qv {

// The implementation language the "This ... command" and "That ... command"
// lines name.
inline constexpr const char kExplorerLanguageName[] = "C++";

// The lines every explorer prints first: how to ask for help, a rule of 49
// "=", the local time and the program revision.
void printExplorerStartLines(const ExplorerProgram& program);

// What the minutes of the elapsed-time line are made of.
enum class MinutesOf : uint8_t {
    ElapsedSeconds,  // the elapsed seconds / 60 (sky mapper, data analysis plotter)
    WholeSeconds,    // the whole seconds / 60 (galaxy and longitude explorers)
};

// " took %lld seconds = %1.1f minutes\n": the elapsed seconds truncated toward
// zero, then the minutes.
String tookText(double elapsedSeconds, MinutesOf minutes);

// The closing lines of the galaxy and longitude explorers: "\n That C++
// command\n   " + commandString + "\n", the took line of whole seconds,
// " Now = " + the local time + "\n", "\n programRevision = " + revisionText
// + "\n".
String commandClosingText(const String& commandString, double elapsedSeconds, const char* revisionText);

}  // namespace qv
