// Files and outputs: opening, reading whole, and writing whole through a temporary name.
#pragma once

#include <cstdio>
#include <span>
#include <string_view>

#include "containers.h"

namespace qv {

// Opens a file by its UTF-8 name with a C mode ("rb", "wb"). Input opens ("r...")
// accept regular files only. Returns null on failure; prints nothing.
FILE* openUtf8(const String& path, const char* mode);

// Whole file into buffer (its size is the byte count). False when the file can
// not be opened, is not a regular file, a read fails, or the file is too
// large to hold (larger than the machine's memory, or more than the process
// can allocate); the buffer is then left untouched.
bool readWholeFile(const String& path, String& buffer);

// A data file written whole through one buffer, so that a failed or cut-short
// run never destroys the previous file of that name:
// - openOutputFile creates a temporary file in the target's folder (the
//   target's name + ".tmp" + the process id, a number added if that is
//   taken); the target itself is not touched; the open fails when the
//   folder takes no new file or the target is a directory or another
//   non-regular file that the finished file could never replace;
// - every write is checked; finishOutputFile writes what is pending, flushes
//   and closes, and only when all of that succeeded renames the temporary
//   over the target, which then holds either its old bytes or all the new
//   ones, never a mixture;
// - on any failure the temporary file is removed and the target keeps its
//   old bytes (or stays missing), and finishOutputFile returns false, so the
//   caller can stop with "Can not write " + name;
// - an OutputFile that goes away unfinished (destroyed, moved over, or
//   abandoned) closes and removes its temporary file;
// - a program that stops from inside a write (std::exit runs no destructors
//   of local objects) calls abandonOpenOutputs, which removes the temporary
//   files of every OutputFile still open in the process;
// - temporary files of the same target left by a run that was killed before
//   its rename (the process of the number in their name no longer runs) are
//   removed when the target is opened again; those of a running process stay.
struct OutputFile {
    FILE* file = nullptr;  // the temporary file while open
    String path;           // the target
    String tempPath;       // where the bytes go until finishOutputFile
    String pending;        // bytes not yet handed to the file
    bool failed = false;   // a write failed; finishing will fail

    OutputFile() = default;
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();
};
// Creates the temporary file for the target path; false (and nothing
// created) when it can not be created, as in a missing or read-only folder.
// An OutputFile that was open is abandoned first.
bool openOutputFile(OutputFile& out, const String& path);
void writeOutput(OutputFile& out, const char* bytes, size_t count);
inline void writeOutput(OutputFile& out, std::string_view text) { writeOutput(out, text.data(), text.size()); }
void writeOutputFormat(OutputFile& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Flushes, closes and renames over the target; true when the target now holds
// exactly the bytes written. False for a file that is not open.
bool finishOutputFile(OutputFile& out);
// Closes and removes the temporary file; the target is untouched.
void abandonOutputFile(OutputFile& out);
// Removes the temporary file of every OutputFile open in the process (any
// thread), leaving each target as it was: for an exit that destroys no
// OutputFile. The OutputFiles themselves are left to the exit.
void abandonOpenOutputs();

// The text after the last "/" or "\" of a path (all of it when there is none).
String baseName(std::string_view path);

// True when path names the same file (same device and inode) as one of the
// inputs, however either is spelt: such an output would overwrite the data
// it is made from, and a program stops with "Can not write " + name + " over
// an input file". False when path does not exist yet.
bool outputIsAnInput(const String& path, std::span<const String> inputs);

}  // namespace qv
