// End to end: the galactic maps, the Mollweide map and the crossings of the
// sample observation, with a mask written, read back, refused or kept from
// replacing an input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "codec/npy.h"
#include "codec/npz_writer.h"
#include "tests/e2e_shell.h"
#include "tests/oracle.h"
#include "tests/sky/run_qvtalv.h"

namespace {

namespace fs = std::filesystem;
using qvtest::runQvTalv;
using qvtest::shellWord;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(SkyGalacticEndToEnd, SampleObservationMapsAndMasks) {
    const std::string folder = qvtest::freshTestFolder();
    ASSERT_EQ(qvtest::runShell(shellWord(QV_SAMPLEOBS) + " " + shellWord(folder + "/obs") + " > /dev/null"), 0);
    ASSERT_EQ(qvtest::runShell("cd " + shellWord(folder) + " && " + shellWord(QV_QVMERK) + " obs > merk.log 2>&1"), 0);
    const std::string file = "sampleObs_2024-03-01_170000.qvb";

    // Outside the galactic plots' range neither the grid nor the mask is made.
    qvtest::TalvRun run = runQvTalv(folder, {file, "-qvTalvPlotRangeL", "0", "499", "-qvTalvMaskOutL", "m", "-49.7", "-90"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_FALSE(has(run.out, "qvTalvGridGalactic"));
    EXPECT_FALSE(fs::exists(folder + "/m.npz"));

    run = runQvTalv(folder, {file, "-qvTalvInput", "5", "-qvTalvPlotRangeL", "500", "523", "-qvTalvMaskOutL", "m",
                             "-49.7", "-90", "-qvTalvGalCrossingGLatNear", "5", "-qvTalvGalCrossingGLonCenter", "40",
                             "-qvTalvGalCrossingGLonNear", "3", "-qvTalv500Csv", "1", "-qvTalv520Csv", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::vector<std::pair<std::string, int>> drawn = {
        {"qvTalv500GMI_05VLSR.png", 4},  {"qvTalv504GMP.png", 3},    {"qvTalv505GMIL_05VLSR.png", 2},
        {"qvTalv510GSI_05VLSR.png", 1},  {"qvTalv520GOI_05VLSR.png", 0}, {"qvTalv522GOLat.png", -1},
        {"qvTalv523GOLon.png", -2}};
    std::vector<std::string> pngs;
    for (const auto& [name, countdown] : drawn) {
        EXPECT_TRUE(has(run.out, "\n  " + file + "  " + std::to_string(countdown) + " plotting " + name + " ===="))
            << name << run.out;
        pngs.push_back(folder + "/" + name);
    }
    // The grid and the mask once; the shared interpolation reported by each map.
    EXPECT_EQ(countOf(run.out, "qvTalvGridGalactic ===="), 1u);
    EXPECT_EQ(countOf(run.out, " Saving maskGalactic to m.npz file ...\n"), 1u);
    EXPECT_EQ(countOf(run.out, "before filter np.nanmax(zi) = "), 3u);
    EXPECT_TRUE(has(run.out, " Modifying Galactic plot mask into m.npz file ...\n"));
    EXPECT_TRUE(fs::exists(folder + "/qvTalv500GMI_05VLSR.csv"));
    EXPECT_TRUE(fs::exists(folder + "/qvTalv520GOI_05VLSR.csv"));
    std::ofstream(folder + "/png_check.py") << "import sys\nfrom PIL import Image\n"
                                               "for name in sys.argv[1:]:\n"
                                               "    im = Image.open(name)\n"
                                               "    im.load()\n"
                                               "    assert im.mode == 'RGB' and im.size[0] > 500, name\n";
    EXPECT_EQ(qvtest::runPythonOracle(folder + "/png_check.py", pngs), 0);
    // The mask file loads with numpy to the band astropy gives.
    EXPECT_EQ(qvtest::runPythonOracle("tests/sky/mask_oracle.py", {folder + "/m.npz", "band", "-49.7", "-90"}), 0);

    // Read back; a zero half width draws no crossing.
    run = runQvTalv(folder, {file, "-qvTalvPlotRangeL", "500", "523", "-qvTalvMaskIn", "m.npz"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(has(run.out, " Loading maskGalactic from m.npz file ...\n"));
    EXPECT_TRUE(has(run.out, " plotting qvTalv522GOLat.png ====="));
    EXPECT_TRUE(has(run.out, "   qvTalvGalCrossingGLatNear = 0, no plot\n"));

    // The mask file read is never replaced by the one written.
    run = runQvTalv(folder, {file, "-qvTalvPlotRangeL", "504", "504", "-qvTalvMaskIn", "m.npz", "-qvTalvMaskOutL",
                             "m", "0", "-10"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(has(run.out, qvtest::fatalText("Can not write m.npz over an input file"))) << run.out;
    EXPECT_EQ(qvtest::runPythonOracle("tests/sky/mask_oracle.py", {folder + "/m.npz", "band", "-49.7", "-90"}), 0);

    // A name with a folder part is cleaned into one file name, and both lines name that file.
    run = runQvTalv(folder, {file, "-qvTalvPlotRangeL", "504", "504", "-qvTalvMaskOutL", "masks/m2", "0", "-10"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(has(run.out, " Modifying Galactic plot mask into masks_m2.npz file ...\n")) << run.out;
    EXPECT_TRUE(has(run.out, " Saving maskGalactic to masks_m2.npz file ...\n")) << run.out;
    EXPECT_FALSE(has(run.out, "into masks/m2")) << run.out;
    EXPECT_TRUE(fs::is_regular_file(folder + "/masks_m2.npz"));

    // Unreadable and wrongly shaped masks.
    std::ofstream(folder + "/bad.npz") << "PK\x05\x06 not an archive";
    run = runQvTalv(folder, {file, "-qvTalvPlotRangeL", "504", "504", "-qvTalvMaskIn", "bad.npz"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(has(run.out, qvtest::fatalText("Can not read maskGalactic from bad.npz"))) << run.out;
    run = runQvTalv(folder, {file, "-qvTalvPlotRangeL", "504", "504", "-qvTalvMaskIn", "missing.npz"});
    EXPECT_TRUE(has(run.out, qvtest::fatalText("Can not read maskGalactic from missing.npz"))) << run.out;
    const double values[3] = {1.0, 0.0, 1.0};
    ASSERT_TRUE(qv::writeNpzArchive(folder + "/small.npz", {{"maskGalactic", qv::npyBytes("<f8", "(3,)", values, 24)}}));
    run = runQvTalv(folder, {file, "-qvTalvPlotRangeL", "504", "504", "-qvTalvMaskIn", "small.npz"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(has(run.out, qvtest::fatalText("maskGalactic in small.npz is not 361 x 721"))) << run.out;
}

}  // namespace
