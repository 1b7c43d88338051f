// What the explorer fuzz targets share: the exit that returns to the fuzzer,
// silenced output, and the split of one input into command-line words and a
// defaults-file text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/containers.h"

using qv::DoubleArray;
using qv::String;
using qv::StringList;

namespace fuzz {

// Thrown by the fuzz build's exitProgram: an orderly fatal exit or the help
// ends one input, not the fuzzer. Only these targets throw; the programs
// call std::exit.
struct ExplorerExit {
    int code = 0;
};

// Runs one input's work; an orderly explorer exit ends it quietly.
template <typename Work>
void untilExplorerExit(Work&& work) {
    try {
        work();
    } catch (const ExplorerExit&) {
    }
}

// Progress lines and fatal messages would flood the fuzzer's log.
inline void silenceStdout() {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) __builtin_trap();
}

// One fuzz input: the bytes before the first zero byte are the command line,
// split into words at blanks, tabs, carriage returns and newlines; the bytes
// after it are a defaults file's text.
struct ExplorerInput {
    StringList commandWords;
    String defaultsText;
};
ExplorerInput splitExplorerInput(const uint8_t* data, size_t size);

// The defaults text written to this process's own scratch file; returns its
// path (the same path each time, so the file never piles up).
String writeDefaultsScratchFile(const String& text);

}  // namespace fuzz
