// Hostile inputs through the programs, with each run's peak memory bounded:
// no archive, sparse file or text table makes a program take much more memory
// than the valid part of its input needs, and none ends in an abort.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../condenser/run_qvmerk.h"
#include "runtime/files.h"
#include "sky/galactic_mask.h"
#include "tests/oracle.h"

namespace {

namespace fs = std::filesystem;
using qvtest::RunResult;
using qvtest::ScratchDir;

// Far above what any of these runs needs (sanitizer builds included), far
// below what the hostile inputs used to take (2.4 GB and more).
constexpr long kPeakLimitKb = 400 * 1024;

const std::string kPlotNothing = "999";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string fatal(const std::string& message) { return " ========== FATAL ERROR:  " + message + "\n"; }

// The archives of bomb_archives.py, written once for the whole test program.
const std::string& bombFolder() {
    static ScratchDir dir;
    static const int made = qvtest::runPythonOracle("tests/hostile/bomb_archives.py", {dir.path});
    EXPECT_EQ(made, 0) << "the archive script failed";
    return dir.path;
}

// Runs fn in a child process; its exit code and peak resident memory.
struct ChildRun {
    int exitCode = -1;
    long peakKb = 0;
};
template <typename Fn>
ChildRun inChild(Fn fn) {
    const pid_t pid = fork();
    if (pid == 0) _exit(fn());
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

TEST(ArchiveBombs, ExplorersReadOnlyTheMembersTheyUseWithinTheirShapes) {
    const std::string& dir = bombFolder();
    struct Case {
        std::string program;
        std::vector<std::string> words;
        int exitCode;
        std::string expect;  // a text the output holds
    };
    const std::vector<std::string> brin = {"-qvBrinPlotRangeL", kPlotNothing, kPlotNothing};
    const std::vector<std::string> lumi = {"-qvLumiGalCrossingGLonCenter", "30", "-qvLumiPlotRangeL", kPlotNothing,
                                           kPlotNothing};
    const auto with = [](std::string archive, std::vector<std::string> words) {
        words.insert(words.begin(), archive);
        return words;
    };
    const std::vector<Case> cases = {
        // 268,435,456 one-byte elements in a flat array: refused on its header.
        {QV_BRIN_PATH, with("brinU1Gal.npz", brin), 1, fatal("Unexpected array shapes in brinU1Gal.npz")},
        {QV_LUMI_PATH, with("lumiU1GLon.npz", lumi), 1, fatal("Unexpected array shapes in lumiU1GLon.npz")},
        // A member of 4.29 GB: refused before it is inflated any further.
        {QV_BRIN_PATH, with("brinHugeGal.npz", brin), 1, fatal("Unexpected array shapes in brinHugeGal.npz")},
        {QV_LUMI_PATH, with("lumiHugeGLon.npz", lumi), 1, fatal("Unexpected array shapes in lumiHugeGLon.npz")},
        // Valid arrays and an unused member of 4.29 GB: never inflated.
        {QV_BRIN_PATH, with("brinJunkGal.npz", brin), 0, " velGLonP180.shape =  (2, 361)\n"},
        {QV_LUMI_PATH, with("lumiJunkGLon.npz", lumi), 0, " velGLatP90.shape =  (2, 181)\n"},
    };
    for (const Case& c : cases) {
        const RunResult run = qvtest::runProgram(c.program, c.words, dir);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.words[0] << run.out;
        EXPECT_TRUE(contains(run.out, c.expect)) << c.words[0] << run.out;
        EXPECT_LT(run.peakKb, kPeakLimitKb) << c.words[0];
    }
}

// An archive the program accepts but can not hold in the memory it may take:
// the reader's message, not an abort. (The sanitizers need far more address
// space than this limit, so their builds leave this case out.)
TEST(ArchiveBombs, MemoryRunningOutIsTheReadersMessage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "no address space limit under the sanitizers";
#endif
    const std::string& dir = bombFolder();
    const RunResult run = qvtest::runProgram(
        "/bin/sh",
        {"-c", "ulimit -v 1048576 && exec " + qvtest::shellWord(QV_BRIN_PATH) +
                   " brinTallGal.npz -qvBrinPlotRangeL 999 999"},
        dir);
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_TRUE(contains(run.out, fatal("Can not read brinTallGal.npz"))) << run.out;
}

TEST(ArchiveBombs, MaskFilesReadOnlyTheMaskWithinItsShape) {
    const std::string& dir = bombFolder();
    struct Case {
        const char* archive;
        qvtalv::MaskLoadResult result;
    };
    const Case cases[] = {
        {"maskU1Mask.npz", qvtalv::MaskLoadResult::WrongShape},
        {"maskHugeMask.npz", qvtalv::MaskLoadResult::WrongShape},
        {"maskJunkMask.npz", qvtalv::MaskLoadResult::Loaded},
    };
    for (const Case& c : cases) {
        const ChildRun run = inChild([&] {
            qv::String file;
            if (!qv::readWholeFile(dir + "/" + c.archive, file)) return 100;
            qvtalv::MaskCounts counts;
            return int(qvtalv::addMaskArchive({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, counts));
        });
        EXPECT_EQ(run.exitCode, int(c.result)) << c.archive;
        EXPECT_LT(run.peakKb, kPeakLimitKb) << c.archive;
    }
}

// Sparse files that claim 64 GiB on no disk: each reader treats them as
// unreadable (its fatal message or its skip), none aborts.
TEST(HugeFiles, SparseFilesAreUnreadableNeverAnAbort) {
    ScratchDir dir;
    fs::create_directories(dir / "d");
    for (const char* name : {"big.txt", "bigGal.npz", "bigGLon.npz", "big.qvb", "big.npz", "qvDefaults.txt"}) {
        const std::string path = dir / (std::string("d/") + name);
        std::ofstream{path};
        fs::resize_file(path, uint64_t(64) << 30);
    }
    struct Case {
        std::string program;
        std::vector<std::string> words;
        std::string expect;  // a text the output holds; each run exits 1
    };
    const std::vector<Case> cases = {
        {QV_MERK_PATH, {"d"}, " ========== Can not open d/big.txt\n"},
        {QV_BRIN_PATH, {"d", "-qvBrinPlotRangeL", kPlotNothing, kPlotNothing}, fatal("Can not read d/bigGal.npz")},
        {QV_LUMI_PATH,
         {"d", "-qvLumiGalCrossingGLonCenter", "30", "-qvLumiPlotRangeL", kPlotNothing, kPlotNothing},
         fatal("Can not read d/bigGLon.npz")},
        {QV_TALV_PATH, {"d", "-qvTalvPlotRangeL", kPlotNothing, kPlotNothing}, fatal("No .qvb data files found.")},
        {QV_VESK_PATH, {"d", "-qvVeskPlotRangeL", kPlotNothing, kPlotNothing}, fatal("No .qvb data files found.")},
        // A defaults file too large to read is passed over like a missing one.
        {QV_VESK_PATH, {"-qvDefaultsFile", "d/qvDefaults.txt", "d"}, fatal("No .qvb data files found.")},
    };
    for (const Case& c : cases) {
        const RunResult run = qvtest::runProgram(c.program, c.words, dir.path);
        EXPECT_EQ(run.exitCode, 1) << c.program << run.out;
        EXPECT_TRUE(contains(run.out, c.expect)) << c.program << run.out;
        EXPECT_LT(run.peakKb, kPeakLimitKb) << c.program;
    }
    // The sky mapper's mask reader.
    const ChildRun mask = inChild([&] {
        qv::String file;
        return qv::readWholeFile(dir / "d/big.npz", file) ? 1 : 0;
    });
    EXPECT_EQ(mask.exitCode, 0);
}

// A .qvb whose few rows are followed by 160 million empty lines: the table
// grows with the rows read, not with the lines.
TEST(QvbTables, EmptyLinesTakeNoRoom) {
    ScratchDir dir;
    std::string text =
        "lat 39.5 long -98.25 amsl 563.0 name Lebanon Kansas\nfreqMin 1419.0 freqMax 1421.0 freqBinQty 256\n"
        "qvbMenu: TimeUtcMjd\n";
    for (int s = 0; s < 3; ++s) {
        text += std::to_string(60511.0 + s / 24.0) + " 1.0 2.0 3.0 4.0 5.0 1 180.0 45.0 0.5";
        for (int c = 10; c < 20; ++c) text += " " + std::to_string(s + c);
        text += "\n";
    }
    {
        std::ofstream out(dir / "a.qvb", std::ios::binary);
        out << text;
        const std::string lines(size_t(1) << 24, '\n');
        for (int k = 0; k < 10; ++k) out << lines;  // 167,772,160 newlines
    }
    const RunResult run = qvtest::runProgram(QV_VESK_PATH, {"a.qvb", "-qvVeskPlotRangeL", kPlotNothing, kPlotNothing},
                                             dir.path);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(contains(run.out, " Total samples read          = 1 through 3\n")) << run.out;
    EXPECT_LT(run.peakKb, kPeakLimitKb);
}

}  // namespace
