// The settings stage: defaults files, the command line, help, checks, the plot
// selection and the settings echo; and the option table it reads options with.
#pragma once

#include <cstdint>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "runtime/containers.h"

namespace qvmerk {

using qv::String;
using qv::StringList;

// What the settings stage reads into: the settings record and the working
// state's settings-stage products (command string, input names, requested
// plots).
struct SettingsReading {
    Settings& settings;
    CondenserState& state;
};

// The settings stage: list defaults, qvDefaults.txt of the program directory
// and of the current directory, the command words, the checks, the plot
// selection and the settings echo. Ends the program through the help (exit 0)
// or fatalError (exit 1).
void qvMerkArgumentsCommandLine(const StringList& args, const String& programName, Settings& settings,
                                CondenserState& state);

// Reads one top-level defaults file; a file that cannot be read is skipped
// after its progress line. Nested files are read when named (at most 16
// levels).
void qvMerkArgumentsFile(SettingsReading& reading, const String& path);

// The option table: when words[index] is one of the option words (ASCII case
// ignored), reads its values from the words behind it, stores them, records
// the option in commandString and returns 1 + the number of values used.
// Returns 0 for any other word. A missing or bad value ends the run.
int64_t qvMerkOptionWord(SettingsReading& reading, const StringList& words, int64_t index,
                         const String& sourceName);

// "   " + name + " = " + text + "\n", flushed; the number form uses formatFloatRepr.
void printSettingText(const char* name, const String& text);
void printSettingNumber(const char* name, double value);

// The help text on standard output; ends the program with exit code 0.
[[noreturn]] void printHelp();
// The lines of the help text, as printHelp prints them (without their newlines).
StringList helpLines();

}  // namespace qvmerk
