// The explorers' one error exit.
#pragma once

#include "plot/png_writers.h"
#include "runtime/containers.h"

namespace qv {

// Prints the message in the explorers' fatal frame (five newlines,
// " ========== FATAL ERROR:  ", the message up to a zero byte, six newlines)
// and ends the program through fatalExit: the registered cleanups (the
// writer pool given to stopOnPngFailure joins its writers quietly, so each
// picture handed to a writer is complete on disk), every output still open
// abandoned (temporary files removed, earlier files as they were), exit
// code 1. Words from input files or the command line inside the message are
// the caller's to pass through echoWord; the message's own newlines print as
// they are.
[[noreturn]] void explorerFatalError(const String& message);

// A picture that could not be written stops the run with "Can not write " +
// its file name, and a fatal exit joins the pool's writers first
// (joinPngWritersOnFatalExit). The pool must stay where it is for the rest
// of the run.
void stopOnPngFailure(PngWriterPool& writers);

}  // namespace qv
