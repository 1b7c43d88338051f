// End to end: qvMerk runs on a generated sample observation and on a
// hand-written file with sky pointing lines; an astropy oracle checks the
// time, sky, VLSR, count and pointing columns of the .qvb file it writes.
#include <gtest/gtest.h>

#include "tests/e2e_shell.h"
#include "tests/oracle.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

using qvtest::runShell;

class ReaderEndToEnd : public ::testing::Test {
protected:
    std::string scratch;

    void SetUp() override {
        scratch = qvtest::freshTestFolder();
    }

    void makeSampleObservation() {
        ASSERT_EQ(runShell(std::string(QV_SAMPLE_OBS_PROGRAM) + " '" + scratch +
                           "/obs' --samples 40 --bins 64 --interval-s 150 > '" + scratch + "/sampleobs.txt' 2>&1"),
                  0);
    }

    // Runs qvMerk in the scratch folder; the plot range 300 200 selects no plot.
    void condense(const std::string& arguments) {
        const int code = runShell("cd '" + scratch + "' && " + QV_MERK_PROGRAM + " " + arguments +
                                  " -qvMerkPlotRangeL 300 200 > console.txt 2>&1");
        ASSERT_EQ(code, 0) << "see " << scratch << "/console.txt";
    }

    std::string onlyQvbFile() {
        std::string found;
        int count = 0;
        for (const fs::directory_entry& e : fs::directory_iterator(scratch)) {
            if (e.path().extension() == ".qvb") {
                found = e.path().string();
                ++count;
            }
        }
        EXPECT_EQ(count, 1);
        return found;
    }

    void checkWithOracle(int astroMath, const std::string& input) {
        const std::string qvb = onlyQvbFile();
        ASSERT_FALSE(qvb.empty());
        EXPECT_EQ(qvtest::runPythonOracle(std::string(QV_READER_TEST_DIR) + "/qvb_sky_oracle.py",
                                          {qvb, std::to_string(astroMath), input}),
                  0)
            << qvb;
    }
};

TEST_F(ReaderEndToEnd, PreciseSkyColumnsOfSampleObservation) {
    makeSampleObservation();
    condense("obs -qvMerkAstroMath 2");
    checkWithOracle(2, scratch + "/obs");
}

TEST_F(ReaderEndToEnd, CompactSkyColumnsOfSampleObservation) {
    makeSampleObservation();
    condense("obs");  // -qvMerkAstroMath 1 by default
    checkWithOracle(1, scratch + "/obs");
}

TEST_F(ReaderEndToEnd, SkyPointingLines) {
    const std::string file = std::string(QV_READER_TEST_DIR) + "/data/sky_pointing.txt";
    condense("'" + file + "' -qvMerkAstroMath 2");
    checkWithOracle(2, file);
    EXPECT_TRUE(fs::exists(scratch + "/sky_pointing.qvb"));
}

}  // namespace
