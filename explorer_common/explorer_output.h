// The explorers' data files (CSV exports, edge files, masks): an output never
// replaces a file the run read, and every write is checked.
#pragma once

#include "runtime/containers.h"
#include "runtime/files.h"

namespace qv {

// Stops the run with "Can not write " + path + " over an input file" when path
// names the same file (device and inode) as one of the inputs read.
void refuseInputAsOutput(const String& path, const StringList& inputFiles);

// Refuses an input, then opens path for writing; when it can not be opened the
// run stops with openFailureMessage (each file has its own text).
void openExplorerOutput(OutputFile& out, const String& path, const StringList& inputFiles,
                        const String& openFailureMessage);

// Flushes and closes; a failed write removes the partial file and stops the
// run with "Can not write " + path.
void finishExplorerOutput(OutputFile& out);

}  // namespace qv
