// What the programs need of the operating system, on Linux.
#pragma once

#include <cstdint>

#include "containers.h"

namespace qv {

// Directory of the running program file, without a trailing "/"; argv0
// only when the system can not tell.
String programDirectory(const String& argv0);

// Names in a directory ("." and ".." skipped), sorted by bytes. False when the
// directory can not be read.
bool listDirectory(const String& dir, StringList& names);

bool fileExists(const String& path);
bool isDirectory(const String& path);
bool isRegularFile(const String& path);
// Removes a file; a missing file is no error. False on other failures.
bool deleteFile(const String& path);
// Creates a directory (mode 0777); the result tells whether it was made.
bool makeDirectory(const String& path);
// True when both paths name the same file (same device and inode).
bool sameFile(const String& a, const String& b);

// The text a run prints when another run of the suite holds its folder.
inline constexpr char kFolderBusyText[] = "Another run is writing in this folder\n";

// Takes the current folder (where every program writes its outputs) for this
// run, so that two runs never write in one folder at once: an exclusive lock
// on the folder itself, which the system drops when the process ends, so no
// lock file is made or left behind. When another run holds the folder it
// prints kFolderBusyText and ends the program with exit code 1 at once. A
// folder that can not be opened or locked (a file system without locks) is
// run in unguarded.
void holdOutputFolder();

// Seconds from an arbitrary start, monotonic, high resolution.
double monotonicSeconds();
// The most memory the process has held in RAM so far, in bytes (0 when unknown).
int64_t peakResidentBytes();
// Hands memory freed by this thread back to the system where the allocator
// keeps it otherwise (each thread's own heap); nothing where it does not.
void releaseFreedMemory();

// Processors this process may run on (its affinity mask).
int activeProcessorCount();

// Asks the system to back the whole 2 MiB pages inside a large buffer with
// huge pages, so that writing it first takes far fewer page faults. A hint
// only: the buffer's contents and size do not change.
void adviseHugePages(const void* data, size_t bytes);

// count floats in pages mapped for the caller alone, all 1.0 when white is
// true, else all 0.0. A page takes memory only once read or written, so a
// large drawing layer costs only the part that is drawn on. Null when the
// system gives no memory (or count is 0); mappedBytes is what unmapFloats
// takes back.
float* mapFloats(size_t count, bool white, size_t& mappedBytes);
// Makes the pages of [data, data + bytes) present and writable at once, as
// writing each would. A page of a mapFloats layer that is read before it is
// written takes two faults, the second replacing the page read and flushing
// it from every processor running one of the program's threads; populated at
// once it takes none. A hint only: nothing happens where the system can not.
void populateForWriting(void* data, size_t bytes);
// Returns pages from mapFloats; nothing for null.
void unmapFloats(float* data, size_t mappedBytes);

// A thread with a 16 MiB stack. Returns false when it can not start. The
// stack of a joined thread is kept for the next thread (up to
// kThreadStacksKept of them) rather than unmapped: every unmapping makes each
// processor running one of the program's threads flush its address cache,
// and a new stack takes its pages afresh.
struct ThreadHandle {
    uint64_t id = 0;
    bool valid = false;
    void* stack = nullptr;  // the mapping the thread runs on, its guard page first
};
constexpr size_t kThreadStacksKept = 32;
bool startThread(ThreadHandle& handle, void* (*entry)(void*), void* arg);
void joinThread(ThreadHandle& handle);

}  // namespace qv
