// The explorers' rules for qvDefaults.txt files, read by the suite's one
// defaults-file reader. One file serves every program of the suite: each
// program hands its own option words to its option routine and passes over
// the rest without a word (rules in ExplorerProgram).
#pragma once

#include "cmdline/defaults_file.h"
#include "explorer_common/explorer_options.h"
#include "runtime/containers.h"

namespace qv {

// Reads one defaults file: prints "\n   <programWord>ArgumentsFile(" + path +
// ") ===============\n"; a file that can not be read is then left without a
// further word; otherwise "      success opening " + path + "\n" and every
// line with words (a first word starting with "#" makes a comment) is handed
// to the option routine by the program's rule, the option word at index 0.
// The text ends at the end of the file or at its first zero byte; lines end at
// "\n" only. A rejected own word stops the program with "Defaults file ( " +
// path + " )\n has this line's unrecognized first word:\n" + the line.
void readExplorerDefaultsFile(const ExplorerProgram& program, const OptionRoutine& optionWord, const String& path);

// qvDefaults.txt of the program's directory, then of the current directory;
// when both are one directory (a program at the root included) it is read
// once and the second progress line stands alone.
void readExplorerDefaultsFiles(const ExplorerProgram& program, const OptionRoutine& optionWord,
                               const String& programDirectory);

}  // namespace qv
