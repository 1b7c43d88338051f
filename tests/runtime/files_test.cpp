#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "runtime/files.h"
#include "runtime/platform.h"
#include "runtime/sorting.h"

using namespace qv;

namespace {
String scratchDir() {
    String dir = "runtime_scratch";
    mkdir(dir.c_str(), 0777);
    return dir;
}
void writeFile(const String& path, const String& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
}  // namespace

TEST(ReadWholeFile, ReadsEveryByteAndRejectsNonFiles) {
    String dir = scratchDir();
    String buffer = "untouched";
    EXPECT_FALSE(readWholeFile(dir + "/missing.txt", buffer));
    EXPECT_EQ(buffer, "untouched");
    EXPECT_FALSE(readWholeFile(dir, buffer));  // a directory fails like an unreadable file
    EXPECT_EQ(buffer, "untouched");

    writeFile(dir + "/empty.txt", "");
    ASSERT_TRUE(readWholeFile(dir + "/empty.txt", buffer));
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.c_str()[0], 0);

    String big(3 * 1048576 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 131 % 251);
    writeFile(dir + "/big.bin", big);
    ASSERT_TRUE(readWholeFile(dir + "/big.bin", buffer));
    EXPECT_EQ(buffer, big);
    EXPECT_EQ(openUtf8(dir, "rb"), nullptr);
}

TEST(SelectMaskedRows, KeepsMarkedRowsInOrder) {
    SpectraMatrix m = newSpectraMatrix(2, 3);
    for (int i = 0; i < 6; ++i) m.values[size_t(i)] = i;
    SpectraMatrix kept = selectMaskedRows(m, {1, 0, 7});
    EXPECT_EQ(kept.rows, 2);
    EXPECT_EQ(kept.values, (DoubleArray{0, 1, 4, 5}));
    SpectraMatrix none = selectMaskedRows(m, {0, 0, 0});
    EXPECT_EQ(none.rows, 0);
    EXPECT_TRUE(none.values.empty());
}

// An empty folder of the running test's own, so its listing shows every file
// the test leaves behind.
String ownFolder() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const String dir = String("output_") + info->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

StringList namesIn(const String& dir) {
    StringList names;
    EXPECT_TRUE(listDirectory(dir, names));
    return names;
}

String contentOf(const String& path) {
    String bytes;
    EXPECT_TRUE(readWholeFile(path, bytes)) << path;
    return bytes;
}

TEST(OutputFile, SuccessReplacesTheOldFileWhole) {
    const String dir = ownFolder(), target = dir + "/out.txt";
    writeFile(target, "old bytes");
    OutputFile out;
    ASSERT_TRUE(openOutputFile(out, target));
    const String line(1000, 'q');
    for (int i = 0; i < 3000; ++i) writeOutput(out, line);  // more than one buffer
    writeOutputFormat(out, "%d\n", 42);
    // Until it is finished the target keeps its old bytes; the new ones sit
    // in a temporary file beside it.
    EXPECT_EQ(contentOf(target), "old bytes");
    EXPECT_EQ(namesIn(dir).size(), 2u);
    ASSERT_TRUE(finishOutputFile(out));
    const String back = contentOf(target);
    EXPECT_EQ(back.size(), 3000u * 1000u + 3u);
    EXPECT_EQ(back.substr(back.size() - 3), "42\n");
    EXPECT_EQ(namesIn(dir), StringList{"out.txt"});
    EXPECT_FALSE(finishOutputFile(out));  // finished already: nothing more happens
    EXPECT_EQ(namesIn(dir), StringList{"out.txt"});
}

// The write fails when the file size limit cuts it short: the old file keeps
// its bytes, a missing one stays missing, and no temporary file is left.
TEST(OutputFile, FailedWriteKeepsTheOldFileAndLeavesNothingElse) {
    const String dir = ownFolder();
    writeFile(dir + "/old.txt", "old bytes");
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    bool finished[2] = {true, true};
    {
        OutputFile replacing, fresh;
        ASSERT_TRUE(openOutputFile(replacing, dir + "/old.txt"));
        ASSERT_TRUE(openOutputFile(fresh, dir + "/new.txt"));
        rlimit small = saved;
        small.rlim_cur = 2000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const String line(1000, 'x');
        for (int i = 0; i < 10; ++i) {
            writeOutput(replacing, line);
            writeOutput(fresh, line);
        }
        finished[0] = finishOutputFile(replacing);
        finished[1] = finishOutputFile(fresh);
        setrlimit(RLIMIT_FSIZE, &saved);
    }
    EXPECT_FALSE(finished[0]);
    EXPECT_FALSE(finished[1]);
    EXPECT_EQ(contentOf(dir + "/old.txt"), "old bytes");
    EXPECT_EQ(namesIn(dir), StringList{"old.txt"});
}

// The last step can fail too: a folder that takes the target's name while
// the file is written can not be replaced by it.
TEST(OutputFile, FailedRenameKeepsWhatHasTheName) {
    const String dir = ownFolder(), target = dir + "/taken";
    OutputFile out;
    ASSERT_TRUE(openOutputFile(out, target));
    writeOutput(out, "new bytes");
    ASSERT_TRUE(makeDirectory(target));
    writeFile(target + "/inside.txt", "kept");
    EXPECT_FALSE(finishOutputFile(out));
    EXPECT_TRUE(isDirectory(target));
    EXPECT_EQ(contentOf(target + "/inside.txt"), "kept");
    EXPECT_EQ(namesIn(dir), StringList{"taken"});
}

TEST(OutputFile, UnfinishedFileIsRemovedWhenItGoesAway) {
    const String dir = ownFolder(), target = dir + "/out.txt";
    writeFile(target, "old bytes");
    {
        OutputFile out;
        ASSERT_TRUE(openOutputFile(out, target));
        writeOutput(out, String(3000000, 'n'));
    }
    EXPECT_EQ(namesIn(dir), StringList{"out.txt"});

    OutputFile first, second;
    ASSERT_TRUE(openOutputFile(first, target));
    ASSERT_TRUE(openOutputFile(second, dir + "/other.txt"));
    writeOutput(first, "first");
    EXPECT_EQ(namesIn(dir).size(), 3u);
    first = std::move(second);  // the file first was writing is given up
    EXPECT_EQ(namesIn(dir).size(), 2u);
    OutputFile moved(std::move(first));
    writeOutput(moved, "second");
    ASSERT_TRUE(finishOutputFile(moved));
    EXPECT_EQ(contentOf(dir + "/other.txt"), "second");

    ASSERT_TRUE(openOutputFile(moved, target));
    writeOutput(moved, "dropped");
    abandonOutputFile(moved);
    EXPECT_FALSE(finishOutputFile(moved));
    EXPECT_EQ(contentOf(target), "old bytes");
    EXPECT_EQ(namesIn(dir), (StringList{"other.txt", "out.txt"}));
}

TEST(OutputFile, OpenFailsInAMissingFolderAndOverAFolder) {
    const String dir = ownFolder();
    OutputFile out;
    ASSERT_TRUE(makeDirectory(dir + "/sub"));
    EXPECT_FALSE(openOutputFile(out, dir + "/sub"));
    EXPECT_EQ(namesIn(dir), StringList{"sub"});
    ASSERT_EQ(rmdir((dir + "/sub").c_str()), 0);
    EXPECT_FALSE(openOutputFile(out, dir + "/no/such/dir/x.txt"));
    writeOutput(out, "nowhere");
    EXPECT_FALSE(finishOutputFile(out));
    EXPECT_TRUE(namesIn(dir).empty());
}

// What a fatal exit does before std::exit: every output still open loses its
// temporary file, each target keeps what it held, and a finished output is
// not touched.
TEST(OutputFile, AbandoningTheOpenOutputsLeavesEveryTargetAsItWas) {
    const String dir = ownFolder();
    writeFile(dir + "/old.txt", "old bytes");
    OutputFile finished, replacing, fresh;
    ASSERT_TRUE(openOutputFile(finished, dir + "/done.txt"));
    writeOutput(finished, "done");
    ASSERT_TRUE(finishOutputFile(finished));
    ASSERT_TRUE(openOutputFile(replacing, dir + "/old.txt"));
    ASSERT_TRUE(openOutputFile(fresh, dir + "/new.txt"));
    writeOutput(replacing, String(3000000, 'r'));
    writeOutput(fresh, "new");
    EXPECT_EQ(namesIn(dir).size(), 4u);
    abandonOpenOutputs();
    EXPECT_EQ(namesIn(dir), (StringList{"done.txt", "old.txt"}));
    EXPECT_EQ(contentOf(dir + "/old.txt"), "old bytes");
    EXPECT_EQ(contentOf(dir + "/done.txt"), "done");
    EXPECT_FALSE(finishOutputFile(fresh));  // its file is gone: nothing is made
    EXPECT_EQ(namesIn(dir), (StringList{"done.txt", "old.txt"}));
}

// Temporary files of the target whose process no longer runs were left by a
// killed run: opening the target removes them. Those of a running process
// (this one, process 1) and those of other names stay.
TEST(OutputFile, OpeningRemovesTheStaleTemporariesOfItsOwnName) {
    const String dir = ownFolder();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const String dead = std::to_string(child), self = std::to_string(getpid());
    const struct {
        String name;
        bool stays;
    } planted[] = {
        {"out.png.tmp" + dead, false},
        {"out.png.tmp" + dead + ".4", false},
        {"out.png.tmp" + self, true},
        {"out.png.tmp1", true},
        {"out.png.tmp" + dead + "x", true},
        {"out.png.tmp" + dead + ".", true},
        {"out.png.tmp", true},
        {"other.png.tmp" + dead, true},
        {"xout.png.tmp" + dead, true},
    };
    StringList expected{"out.png"};
    for (const auto& p : planted) {
        writeFile(dir + "/" + p.name, "left");
        if (p.stays) expected.push_back(p.name);
    }
    sortStrings(expected);
    OutputFile out;
    ASSERT_TRUE(openOutputFile(out, dir + "/out.png"));
    writeOutput(out, "picture");
    ASSERT_TRUE(finishOutputFile(out));
    EXPECT_EQ(namesIn(dir), expected);
    EXPECT_EQ(contentOf(dir + "/out.png"), "picture");
}

TEST(OutputIsAnInput, SameFileUnderAnyNameIsFound) {
    const String dir = ownFolder();
    writeFile(dir + "/a.txt", "a");
    writeFile(dir + "/b.txt", "b");
    writeFile(dir + "/c.txt", "c");
    ASSERT_EQ(link((dir + "/b.txt").c_str(), (dir + "/hard.txt").c_str()), 0);
    const StringList inputs{dir + "/a.txt", dir + "/b.txt"};
    EXPECT_TRUE(outputIsAnInput(dir + "/a.txt", inputs));
    EXPECT_TRUE(outputIsAnInput(dir + "/./a.txt", inputs));
    EXPECT_TRUE(outputIsAnInput(dir + "/hard.txt", inputs));
    EXPECT_FALSE(outputIsAnInput(dir + "/c.txt", inputs));        // another file
    EXPECT_FALSE(outputIsAnInput(dir + "/missing.txt", inputs));  // not made yet
    EXPECT_FALSE(outputIsAnInput(dir + "/a.txt", {}));
}

TEST(Platform, DirectoryListingIsByteSorted) {
    String dir = scratchDir() + "/list";
    mkdir(dir.c_str(), 0777);
    for (const char* name : {"b.txt", "B.txt", "a.txt", "_x"}) writeFile(dir + "/" + name, "");
    StringList names;
    ASSERT_TRUE(listDirectory(dir, names));
    EXPECT_EQ(names, (StringList{"B.txt", "_x", "a.txt", "b.txt"}));
    EXPECT_FALSE(listDirectory(dir + "/missing", names));
    EXPECT_TRUE(sameFile(dir, dir + "/."));
    EXPECT_FALSE(sameFile(dir, scratchDir()));
    EXPECT_TRUE(deleteFile(dir + "/a.txt"));
    EXPECT_TRUE(deleteFile(dir + "/a.txt"));  // already gone: no error
    EXPECT_GE(activeProcessorCount(), 1);
    String self = programDirectory("");
    EXPECT_TRUE(isDirectory(self));
    EXPECT_NE(self.back(), '/');
}

namespace {
void* storeAnswer(void* arg) {
    char big[8 << 20];  // needs more than the default 8 MiB stack
    big[sizeof big - 1] = 42;
    *static_cast<int*>(arg) = big[sizeof big - 1];
    return nullptr;
}
}  // namespace

TEST(Platform, ThreadHasSixteenMegabyteStack) {
    int answer = 0;
    ThreadHandle h;
    ASSERT_TRUE(startThread(h, storeAnswer, &answer));
    joinThread(h);
    EXPECT_EQ(answer, 42);
}

// Stacks of joined threads serve the next threads: more threads at once than
// are kept, twice over, each with its whole stack, and each handle left empty
// by its join.
TEST(Platform, KeptStacksServeLaterThreads) {
    constexpr size_t kThreads = kThreadStacksKept + 8;
    for (int round = 0; round < 2; ++round) {
        std::vector<int> answers(kThreads, 0);
        std::vector<ThreadHandle> handles(kThreads);
        for (size_t k = 0; k < kThreads; ++k) ASSERT_TRUE(startThread(handles[k], storeAnswer, &answers[k]));
        for (ThreadHandle& h : handles) {
            joinThread(h);
            EXPECT_FALSE(h.valid);
            EXPECT_EQ(h.stack, nullptr);
        }
        for (size_t k = 0; k < kThreads; ++k) EXPECT_EQ(answers[k], 42) << "round " << round << ", thread " << k;
    }
}

TEST(BaseName, TextAfterTheLastSlashOfEitherKind) {
    const struct {
        const char* path;
        const char* base;
    } cases[] = {
        {"data.qvb", "data.qvb"},       {"dir/data.qvb", "data.qvb"}, {"a\\b/c\\data.qvb", "data.qvb"},
        {"a/b\\data.qvb", "data.qvb"}, {"dir/", ""},                 {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(baseName(c.path), c.base) << c.path;
}
