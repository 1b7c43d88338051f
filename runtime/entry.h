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

struct ProgramHooks {
    const char* builtinName;                                   // "qvMerk"
    void (*initDefaults)();                                    // settings defaults
    void (*driver)(const StringList& args, const String& programName);
    void (*finish)();                                          // joins writers, stops on a failed one
};

// main(argc, argv) of every program: defaults, argv words, driver, final join,
// flush, exit code 0.
int programEntry(int argc, char** argv, const ProgramHooks& hooks);

}  // namespace qv
