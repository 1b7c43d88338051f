// Two runs of the suite never write in one folder at once: a program that
// finds its folder held by another run stops before it prints or writes
// anything, and the hold a run takes leaves no file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/condenser/run_qvmerk.h"

namespace {

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

struct Program {
    const char* path;
    std::vector<std::string> words;      // a run that would write outputs
    std::vector<std::string> helpWords;  // a run that writes nothing
};

TEST(OneRunPerFolder, ARunFindingItsFolderHeldStopsAtOnceAndTheHoldLeavesNoFile) {
    const Program programs[] = {
        {QV_MERK_PROGRAM, {"obs.txt", "-qvMerkPlotRangeL", "5", "5"}, {"-help"}},
        {QV_VESK_PROGRAM, {"a.qvb"}, {"-h"}},
        {QV_TALV_PROGRAM, {"a.qvb"}, {"-h"}},
        {QV_BRIN_PROGRAM, {"."}, {"-h"}},
        {QV_LUMI_PROGRAM, {"-qvLumiGalCrossingGLonCenter", "30", "."}, {"-h"}},
    };
    for (const Program& p : programs) {
        SCOPED_TRACE(p.path);
        qvtest::ScratchDir dir;
        qvtest::writeFile(dir / "obs.txt",
                          "from qvFarn test\nlat 40.0 lon -100.0 amsl 500.0\nfreqMin 1419.0 freqMax 1421.0 bins 4\n"
                          "2024-03-01T12:34:56 1 2 3 4\n2024-03-01T12:35:56 1 2 3 4\n");
        qvtest::writeFile(dir / "a.qvb", "not a data file\n");
        const std::vector<std::string> before = namesIn(dir.path);
        {
            const qvtest::FolderHold hold(dir.path);
            ASSERT_GE(hold.fd, 0);
            const qvtest::RunResult busy = qvtest::runProgram(p.path, p.words, dir.path);
            EXPECT_EQ(busy.exitCode, 1);
            EXPECT_EQ(busy.out, "Another run is writing in this folder\n");
            EXPECT_EQ(namesIn(dir.path), before);
        }
        const qvtest::RunResult help = qvtest::runProgram(p.path, p.helpWords, dir.path);
        EXPECT_EQ(help.exitCode, 0) << help.out;
        EXPECT_EQ(namesIn(dir.path), before);
        // Once the folder is free the run goes ahead.
        const qvtest::RunResult free = qvtest::runProgram(p.path, p.words, dir.path);
        EXPECT_NE(free.out.rfind("Another run", 0), 0u);
        EXPECT_EQ(qvtest::temporaryFilesIn(dir.path), std::vector<std::string>{});
    }
}

}  // namespace
