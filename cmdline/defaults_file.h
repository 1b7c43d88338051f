// The qvDefaults.txt files every program of the suite reads before its
// command line: where they are, how a file is opened beneath the files that
// name it, and how its text falls into lines. What a line means is the
// program's own affair.
#pragma once

#include <cstdint>
#include <functional>

#include "runtime/containers.h"

namespace qv {

inline constexpr char kDefaultsFileName[] = "qvDefaults.txt";

// Deepest nesting of defaults files; top-level files are level 1.
constexpr size_t kMaxDefaultsFileDepth = 16;

// True when the program directory (as programDirectory gives it) is the
// current directory. A program at the root has the directory text "" (its
// defaults file joins as "/qvDefaults.txt"); that directory is "/".
bool programDirectoryIsCurrent(const String& programDir);

// The two top-level defaults files: programDir + "/qvDefaults.txt", then
// "qvDefaults.txt" of the current directory, each handed to readFile. When
// both are one directory its file is read once: the second name goes to
// announceOnly instead (the program prints its progress line alone).
void readTopDefaultsFiles(const String& programDir, const std::function<void(const String& path)>& readFile,
                          const std::function<void(const String& path)>& announceOnly);

// What became of opening one defaults file.
enum class DefaultsFileOpen : uint8_t {
    Unreadable,  // missing, a directory or unreadable: the program passes it over
    Opened,      // its text is in hand
    Nested,      // on the chain already, or one level too many: the program stops
};

// Reads path for reading beneath the files of chain (outermost first). Its
// text ends at the end of the file or at its first zero byte. Only a file
// that can be read is checked against the chain.
DefaultsFileOpen openDefaultsFile(const String& path, const StringList& chain, String& text);

// Hands each line of a defaults text to lineRoutine, without its "\n" (a
// "\r" before it stays part of the line); stops early when the routine
// returns false.
void forEachDefaultsLine(const String& text, const std::function<bool(const String& line)>& lineRoutine);

// "Defaults file ( " + path + " )\n nests deeper than 16 files or names a
// file already being read".
String defaultsNestingMessage(const String& path);

// "Defaults file ( " + path + " )\n has this line's unrecognized first
// word:\n" + the line.
String unrecognizedDefaultsLineMessage(const String& path, const String& line);

}  // namespace qv
