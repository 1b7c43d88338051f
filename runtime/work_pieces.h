// Independent pieces of work shared out over helper threads, several at
// once; a caller that writes each piece's result to its own place, and
// combines them in piece order, gets the same bytes for any thread count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace qv {

// Threads runPieces may use: the processors this process may run on, at
// least 1 and at most 16.
int32_t helperThreadCount();

// Calls work(k) once for every k in 0 .. count-1, on up to `threads` threads
// at once, the calling thread among them; returns when every call is done.
// Where no helper thread can start, the calling thread does all of them.
void runPieces(int64_t count, int32_t threads, const std::function<void(int64_t)>& work);

// Bytes a helper thread makes present as one piece in populateInPieces.
constexpr size_t kPopulatePieceBytes = size_t(4) << 20;

// Makes the pages of [data, data + bytes) present and writable
// (populateForWriting), in pieces of kPopulatePieceBytes on up to `threads`
// threads: a large buffer about to be filled then takes no page fault on the
// thread that fills it. The bytes are not changed; a range of one piece or
// less is left to the faults.
void populateInPieces(void* data, size_t bytes, int32_t threads);

// Bytes of text a helper thread reads as one piece, at least: smaller texts
// are read in one pass.
constexpr size_t kMinTextPieceBytes = size_t(1) << 20;

// How many pieces a text of `bytes` is read in: one per kMinTextPieceBytes,
// at least 1 and at most `threads`.
int64_t textPieceCount(size_t bytes, int32_t threads);

// The text [begin, end) cut at line ends into `pieces` pieces (at least 1):
// piece k runs from starts[k] to starts[k + 1], and starts has pieces + 1
// entries, the last one end. Piece k > 0 starts at the first line start at or
// after k / pieces of the bytes, so every line lies whole in exactly one
// piece (a piece may be empty).
std::vector<const char*> lineAlignedPieceStarts(const char* begin, const char* end, int64_t pieces);

}  // namespace qv
