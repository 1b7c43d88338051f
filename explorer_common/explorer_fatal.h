// The explorers' one error exit.
#pragma once

#include "plot/png_writers.h"
#include "runtime/containers.h"

namespace qv {

// Waits for every PNG writer of the program still running (so each picture
// handed to a writer is complete on disk; failures print nothing more), then
// prints five newlines, the frame
// " ========== FATAL ERROR:  ", the message (up to a zero byte) and six
// newlines, abandons every output still open (abandonOpenOutputs: temporary
// files removed, earlier files as they were) and ends the program with exit
// code 1. Words from input files or
// the command line inside the message are the caller's to pass through
// echoWord; the message's own newlines print as they are.
// Before the first picture the program's pool is empty, and an empty pool
// may stand in for it.
[[noreturn]] void explorerFatalError(PngWriterPool& writers, const String& message);

// Ends the program with this exit code once its output is flushed: the one
// place the explorers leave (fatal error, help). It lives alone in
// explorer_exit.cpp so that the fuzz targets can link their own definition,
// which returns to the fuzzer instead of ending it; the programs and tests
// link the library's, which calls std::exit.
[[noreturn]] void explorerExit(int code);

// A picture that could not be written stops the run with "Can not write " +
// its file name. The pool must stay where it is for the rest of the run.
void stopOnPngFailure(PngWriterPool& writers);

}  // namespace qv
