// Independent pieces of work shared out over helper threads: the sky
// mapper's exports format their lines this way, several pieces at once, and
// write them in order, so a file's bytes do not depend on the thread count.
#pragma once

#include <cstdint>
#include <functional>

namespace qvtalv {

// Threads runPieces may use: the processors this process may run on, at
// least 1 and at most 16.
int32_t helperThreadCount();

// Calls work(k) once for every k in 0 .. count-1, on up to `threads` threads
// at once, the calling thread among them; returns when every call is done.
// Where no helper thread can start, the calling thread does all of them.
void runPieces(int64_t count, int32_t threads, const std::function<void(int64_t)>& work);

}  // namespace qvtalv
