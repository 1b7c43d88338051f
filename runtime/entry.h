// Program entry and command-line words.
#pragma once

#include <string>

#include "containers.h"

namespace qv {

// UTF-16 text (up to its first zero) to UTF-8; unpaired surrogates make the
// conversion fail, which gives "".
String wideToUtf8(const std::u16string& text);

// The Windows command-line splitting rules, as a pure function over a UTF-16
// command line. The first word follows the program-name rules.
StringList splitCommandLine(const std::u16string& commandLine);

// A program's driver: it owns and initialises the run's records, runs every
// stage and joins the PNG writers before it returns.
using ProgramDriver = void (*)(const StringList& args, const String& programName);

// main(argc, argv) of every program: the argv words and the program name
// (builtinName, e.g. "qvMerk", when there is no argv[0]) to the driver, then
// flush, exit code 0.
int programEntry(int argc, char** argv, const char* builtinName, ProgramDriver driver);

}  // namespace qv
