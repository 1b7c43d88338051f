#include "runtime/work_pieces.h"

#include <algorithm>
#include <atomic>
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
    for (int64_t k = queue.next++; k < queue.count; k = queue.next++) (*queue.work)(k);
}

void* pieceThread(void* arg) {
    takePieces(*static_cast<PieceQueue*>(arg));
    return nullptr;
}

}  // namespace

int32_t helperThreadCount() { return std::clamp(int32_t(activeProcessorCount()), 1, kMostHelperThreads); }

void runPieces(int64_t count, int32_t threads, const std::function<void(int64_t)>& work) {
    PieceQueue queue;
    queue.count = count;
    queue.work = &work;
    const int64_t helpers = std::min<int64_t>(std::max(threads, 1), count) - 1;
    std::vector<ThreadHandle> handles(size_t(std::max<int64_t>(helpers, 0)));
    for (ThreadHandle& h : handles)
        if (!startThread(h, pieceThread, &queue)) break;
    takePieces(queue);
    for (ThreadHandle& h : handles) joinThread(h);
}

}  // namespace qv
