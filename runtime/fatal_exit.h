// The one fatal exit of every program: the framed message, the registered
// cleanups, every open output abandoned, exit code 1.
#pragma once

#include <string_view>

#include "containers.h"

namespace qv {

// Something a fatal exit must finish before the program ends, such as the
// PNG writer threads of a pool (plot/ registers those; this layer can not
// see them): a routine and the record it works on.
using FatalCleanupRoutine = void (*)(void* context);

// Registers a cleanup for the fatal exit, owned by the calling thread. A
// routine registered twice with the same context is kept once.
//
// The registrations are the one program-wide mutable state of this exit: a
// fatal error can arise in any routine, down to the reading of one option
// value, and passing what must be cleaned up through every such routine
// would only carry it to this exit. A lock guards them, since writer threads
// may register, unregister or meet a fatal error of their own.
void registerFatalCleanup(FatalCleanupRoutine routine, void* context);
// Removes that registration (nothing when there is none); due before the
// context goes away.
void unregisterFatalCleanup(FatalCleanupRoutine routine, void* context);

// What the fatal exit runs after its message: the cleanups that the calling
// thread registered, the last registered first, each taken out of the
// registrations before it runs (so each runs once, and one that meets a
// fatal error itself is not run again); then abandonOpenOutputs. Cleanups
// registered by another thread are left alone: a writer thread can not wait
// for its own pool.
void runFatalCleanups();

// Prints five newlines, " ========== FATAL ERROR:  ", the message (up to its
// first zero byte) and a newline, then frameEnd (each program's own closing
// lines), runs runFatalCleanups and ends the program with exit code 1
// (exitProgram). Words from input files or the command line inside the
// message are the caller's to pass through echoWord; the message's own
// newlines print as they are.
[[noreturn]] void fatalExit(const String& message, std::string_view frameEnd);

// Ends the program with this exit code once its output is flushed: the one
// place the programs leave early (fatal error, help). It lives alone in
// program_exit.cpp so that a fuzz target can link its own definition, which
// returns to the fuzzer instead of ending it; the programs and tests link
// this library's, which calls std::exit.
[[noreturn]] void exitProgram(int code);

}  // namespace qv
