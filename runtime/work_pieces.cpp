/*
 * Shares numbered pieces of work among threads through one atomic counter, with the calling thread
 * taking pieces beside its helpers until none are left. populateInPieces runs on top of this,
 * while the text functions just work out how many pieces to use and where to cut.
 */
#include "runtime/work_pieces.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "runtime/platform.h"

namespace qv {

namespace {

constexpr int32_t kMostHelperThreads = 16;

struct PieceQueue {
    std::atomic<int64_t> next{0};
    int64_t count = 0;
    const std::function<void(int64_t)>* work = nullptr;
};

void takePieces(PieceQueue& queue) {
    // The atomic increment hands each index to one thread; a thread stops at its first index past
    // the end.
    for (int64_t k = queue.next++; k < queue.count; k = queue.next++) (*queue.work)(k);
}

void* pieceThread(void* arg) {
    takePieces(*static_cast<PieceQueue*>(arg));
    return nullptr;
}

}  // namespace

int32_t helperThreadCount() { return std::clamp(int32_t(activeProcessorCount()), 1, kMostHelperThreads); }

void runPieces(int64_t count, int32_t threads, const std::function<void(int64_t)>& work) {
    // The queue lives on this stack frame and points to the caller's work, so the helpers must be
    // joined before returning.
    PieceQueue queue;
    queue.count = count;
    queue.work = &work;
    // The calling thread counts as one: 4 threads and 2 pieces need 1 helper. A count of 0 gives
    // -1, which the next line raises to 0.
    const int64_t helpers = std::min<int64_t>(std::max(threads, 1), count) - 1;
    std::vector<ThreadHandle> handles(size_t(std::max<int64_t>(helpers, 0)));
    for (ThreadHandle& h : handles)
        if (!startThread(h, pieceThread, &queue)) break;
    takePieces(queue);
    for (ThreadHandle& h : handles) joinThread(h);
}

void populateInPieces(void* data, size_t bytes, int32_t threads) {
    if (data == nullptr || bytes <= kPopulatePieceBytes) return;
    char* const begin = static_cast<char*>(data);
    // Rounds up, so 9 MiB makes 3 pieces, the last of 1 MiB.
    const int64_t pieces = int64_t((bytes + kPopulatePieceBytes - 1) / kPopulatePieceBytes);
    runPieces(pieces, threads, [&](int64_t k) {
        const size_t from = size_t(k) * kPopulatePieceBytes;
        populateForWriting(begin + from, std::min(kPopulatePieceBytes, bytes - from));
    });
}

int64_t textPieceCount(size_t bytes, int32_t threads) {
    return std::clamp<int64_t>(int64_t(bytes / kMinTextPieceBytes), 1, std::max(threads, 1));
}

std::vector<const char*> lineAlignedPieceStarts(const char* begin, const char* end, int64_t pieces) {
    pieces = std::max<int64_t>(pieces, 1);
    const size_t bytes = size_t(end - begin);
    std::vector<const char*> starts(size_t(pieces) + 1, end);
    starts[0] = begin;
    for (int64_t k = 1; k < pieces; ++k) {
        // Starting no earlier than the previous cut keeps the starts in order when one long line
        // spans several cut points; the pieces in between are then empty.
        const char* from = std::max(starts[size_t(k - 1)], begin + size_t(double(bytes) * double(k) / double(pieces)));
        const char* lineEnd = static_cast<const char*>(std::memchr(from, '\n', size_t(end - from)));
        starts[size_t(k)] = lineEnd != nullptr ? lineEnd + 1 : end;
    }
    return starts;
}

}  // namespace qv
