#include "fatal_exit.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "files.h"

namespace qv {

namespace {

struct FatalCleanup {
    FatalCleanupRoutine routine = nullptr;
    void* context = nullptr;
    std::thread::id owner;
};

// The registrations, oldest first (see registerFatalCleanup). Never
// destroyed: a thread may still unregister while the program exits.
std::mutex fatalCleanupsLock;
std::vector<FatalCleanup>& fatalCleanups() {
    static std::vector<FatalCleanup>* list = new std::vector<FatalCleanup>;
    return *list;
}

// Takes the newest cleanup of this thread out of the registrations; false
// when none is left. No lock is held while a cleanup runs.
bool takeNewestOwnCleanup(FatalCleanup& taken) {
    std::lock_guard<std::mutex> hold(fatalCleanupsLock);
    std::vector<FatalCleanup>& list = fatalCleanups();
    const std::thread::id self = std::this_thread::get_id();
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i].owner != self) continue;
        taken = list[i];
        list.erase(list.begin() + std::ptrdiff_t(i));
        return true;
    }
    return false;
}

void writeBytes(const char* bytes, size_t count) { std::fwrite(bytes, 1, count, stdout); }

}  // namespace

void registerFatalCleanup(FatalCleanupRoutine routine, void* context) {
    std::lock_guard<std::mutex> hold(fatalCleanupsLock);
    for (const FatalCleanup& cleanup : fatalCleanups())
        if (cleanup.routine == routine && cleanup.context == context) return;
    fatalCleanups().push_back({routine, context, std::this_thread::get_id()});
}

void unregisterFatalCleanup(FatalCleanupRoutine routine, void* context) {
    std::lock_guard<std::mutex> hold(fatalCleanupsLock);
    std::vector<FatalCleanup>& list = fatalCleanups();
    std::erase_if(list, [&](const FatalCleanup& c) { return c.routine == routine && c.context == context; });
}

void runFatalCleanups() {
    FatalCleanup cleanup;
    while (takeNewestOwnCleanup(cleanup)) cleanup.routine(cleanup.context);
    // An output still open is abandoned: its earlier file stays as it was.
    abandonOpenOutputs();
}

void fatalExit(const String& message, std::string_view frameEnd) {
    static const char kFrameStart[] = "\n\n\n\n\n ========== FATAL ERROR:  ";
    writeBytes(kFrameStart, sizeof kFrameStart - 1);
    writeBytes(message.c_str(), std::strlen(message.c_str()));
    writeBytes("\n", 1);
    std::fflush(stdout);
    writeBytes(frameEnd.data(), frameEnd.size());
    std::fflush(stdout);
    runFatalCleanups();
    exitProgram(1);
}

}  // namespace qv
