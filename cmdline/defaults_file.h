// The qvDefaults.txt files every program of the suite reads before its
// command line: where they are, how a file is read beneath the files that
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

// One program's rules for its defaults files. Lines without words and lines
// whose first word starts with "#" are passed over in every program.
struct DefaultsFileReader {
    // Prints the progress line of a file about to be read, and of the second
    // top-level file when it is the first.
    std::function<void(const String& path)> announce;
    // Prints what the program says once a file could be read; may be null.
    std::function<void(const String& path)> opened;
    // A line whose first word is "-qvDefaultsFile" (ASCII case ignored) reads
    // the file its second word names where it stands; without one it is
    // passed over.
    bool nests = false;
    // A line whose first word is "-qvDefaultsEnd" ends its file.
    bool endWord = false;
    // Every other line with words: the path of its file, its bytes and its words.
    std::function<void(const String& path, const String& line, const StringList& words)> line;
    // Stops the program with the message (a file nested too deep).
    std::function<void(const String& message)> fatal;
};

// Reads one defaults file beneath the files of chain (outermost first; empty
// for a top-level file): announces it; a file that can not be read (missing,
// a directory) is then passed over; a file already on the chain (same device
// and inode) or one level deeper than kMaxDefaultsFileDepth stops the program
// with "Defaults file ( " + path + " )\n nests deeper than 16 files or names
// a file already being read". The text ends at the end of the file or at its
// first zero byte; lines end at "\n" only, so a "\r" before it stays part of
// the line.
void readDefaultsFile(const DefaultsFileReader& reader, const String& path, StringList& chain);

// The two top-level defaults files: programDir + "/qvDefaults.txt", then
// "qvDefaults.txt" of the current directory. When both are one directory
// (programDirectoryIsCurrent) its file is read once and the second name is
// only announced.
void readTopDefaultsFiles(const DefaultsFileReader& reader, const String& programDir);

// "Defaults file ( " + path + " )\n has this line's unrecognized first
// word:\n" + the line.
String unrecognizedDefaultsLineMessage(const String& path, const String& line);

}  // namespace qv
