// The fatal exit's registered cleanups: which run, in what order, and that
// the open outputs go only after them.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "runtime/fatal_exit.h"
#include "runtime/files.h"
#include "runtime/platform.h"
#include "tests/explorer_settings/child_run.h"

using namespace qv;

namespace {

// What each cleanup saw: its name and how many files its folder held then.
struct CleanupLog {
    String dir;
    StringList seen;
};

size_t fileCount(const String& dir) {
    StringList names;
    EXPECT_TRUE(listDirectory(dir, names));
    return names.size();
}

template <char Name>
void noteCleanup(void* context) {
    CleanupLog& log = *static_cast<CleanupLog*>(context);
    log.seen.push_back(String(1, Name) + std::to_string(fileCount(log.dir)));
}

String freshFolder(const char* name) {
    std::filesystem::remove_all(name);
    std::filesystem::create_directories(name);
    return name;
}

TEST(FatalCleanup, RunsThisThreadsCleanupsNewestFirstOnceEachThenAbandonsTheOpenOutputs) {
    CleanupLog log{freshFolder("fatal_cleanup_order"), {}};
    OutputFile out;
    ASSERT_TRUE(openOutputFile(out, log.dir + "/open.txt"));
    writeOutput(out, "never finished");

    registerFatalCleanup(noteCleanup<'A'>, &log);
    registerFatalCleanup(noteCleanup<'B'>, &log);
    registerFatalCleanup(noteCleanup<'A'>, &log);  // kept once, in its first place
    registerFatalCleanup(noteCleanup<'C'>, &log);
    unregisterFatalCleanup(noteCleanup<'C'>, &log);
    // A writer thread's registration is its own: this thread's exit leaves it.
    std::thread other([&] { registerFatalCleanup(noteCleanup<'W'>, &log); });
    other.join();

    runFatalCleanups();
    // Each saw the open output's temporary file still there.
    EXPECT_EQ(log.seen, (StringList{"B1", "A1"}));
    EXPECT_EQ(fileCount(log.dir), 0u);
    EXPECT_FALSE(finishOutputFile(out));

    // Each cleanup is taken out as it runs: a second exit runs none again.
    runFatalCleanups();
    EXPECT_EQ(log.seen, (StringList{"B1", "A1"}));
    unregisterFatalCleanup(noteCleanup<'W'>, &log);
}

TEST(FatalCleanup, TheExitPrintsTheFrameThenCleansUpAndEndsWithCodeOne) {
    const String dir = freshFolder("fatal_exit_frame");
    const qvtest::ChildRun run = qvtest::runInChild([&] {
        static OutputFile out;
        if (!openOutputFile(out, dir + "/open.txt")) _exit(98);
        registerFatalCleanup([](void*) { std::fputs("[cleanup]", stdout); }, nullptr);
        fatalExit("Can not read x\n second", "<end>\n");
    });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "\n\n\n\n\n ========== FATAL ERROR:  Can not read x\n second\n<end>\n[cleanup]");
    EXPECT_EQ(fileCount(dir), 0u);
}

}  // namespace
