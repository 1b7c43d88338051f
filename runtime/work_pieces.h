// Independent pieces of work shared out over helper threads, several at
// once; a caller that writes each piece's result to its own place, and
// combines them in piece order, gets the same bytes for any thread count.
#pragma once

#include <cstdint>
#include <functional>

namespace qv {

// Threads runPieces may use: the processors this process may run on, at
// least 1 and at most 16.
int32_t helperThreadCount();

// Calls work(k) once for every k in 0 .. count-1, on up to `threads` threads
// at once, the calling thread among them; returns when every call is done.
// Where no helper thread can start, the calling thread does all of them.
void runPieces(int64_t count, int32_t threads, const std::function<void(int64_t)>& work);

}  // namespace qv
