// End to end: qvMerk on a generated observation whose beam crosses the
// galactic plane twice in the first quadrant (two pointings, near longitudes
// 19..24 and 41..46). The velocity stage must draw every plot of 510..690 with
// one countdown, write the velocity-count text, and its rotation curve (plot
// 550, rebuilt in this process from the crossing that the run archived) must
// give back the generator's flat 220 km/s rotation to within the line width.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "codec/npy_reader.h"
#include "codec/npz_reader.h"
#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "condenser/plots/plot_velglon.h"
#include "plot/plot_context.h"
#include "runtime/text.h"
#include "tests/e2e_shell.h"
#include "tests/oracle.h"

namespace qvmerk {
namespace {

namespace fs = std::filesystem;

// The generator's model galaxy: flat rotation at 220 km/s, gas velocity
// dispersion 7 km/s; the line width is its full width at half maximum.
constexpr double kModelRotationKmS = 220.0;
constexpr double kLineWidthKmS = 2.3548200450309493 * 7.0;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class VelGLonEndToEnd : public ::testing::Test {
protected:
    std::string scratch;
    std::string console;

    void SetUp() override {
        scratch = qvtest::freshTestFolder();
        // Declination -10 (elevation 40) crosses the plane near longitude 21,
        // declination +10 (elevation 60) near 44, one day later.
        const std::string gen = std::string(QV_SAMPLE_OBS_PROGRAM) + " '" + scratch + "/obs' --samples 60 ";
        ASSERT_EQ(qvtest::runShell(gen + "--el-deg 40 --start '2024-03-01 14:00:00' --seed 3 > /dev/null"), 0);
        ASSERT_EQ(qvtest::runShell(gen + "--el-deg 60 --start '2024-03-02 14:40:00' --seed 4 > /dev/null"), 0);
        // Only the samples within 1 degree of the plane; edges at a fifth of
        // the power range.
        ASSERT_EQ(qvtest::runShell("cd '" + scratch + "' && " + QV_MERK_PROGRAM +
                                   " obs -qvMerkPlotRangeL 510 690 -qvMerkGalCrossingGLatNear 1"
                                   " -qvMerkVelGLonEdgeFrac 0.2 > console.txt 2>&1"),
                  0)
            << "see " << scratch << "/console.txt";
        console = readText(scratch + "/console.txt");
    }

    // The crossing the run kept, rebuilt from its archive: rows averaged by
    // their counts, as the stage reads them.
    GalCrossingVelocities archivedCrossing(double& freqCenter, double& freqStep) {
        std::vector<qv::NpzMember> members;
        std::string archive;
        for (const fs::directory_entry& e : fs::directory_iterator(scratch))
            if (e.path().filename().string().ends_with("p00.0Gal.npz")) archive = e.path().string();
        EXPECT_TRUE(qv::readNpzMembers(archive, members)) << archive;
        qv::NpyArray matrix, counts, decCounts, fMin, fMax;
        EXPECT_TRUE(qv::readNpyArray(members, "velGLonP180", matrix));
        EXPECT_TRUE(qv::readNpyArray(members, "velGLonP180Count", counts));
        EXPECT_TRUE(qv::readNpyArray(members, "galDecP90GLonP180Count", decCounts));
        EXPECT_TRUE(qv::readNpyArray(members, "fileFreqMin", fMin));
        EXPECT_TRUE(qv::readNpyArray(members, "fileFreqMax", fMax));
        GalCrossingVelocities c;
        const int64_t bins = matrix.shape.empty() ? 0 : matrix.shape[0];
        c.velGLonP180 = qv::newSpectraMatrix(bins, kGLonRows, 0.0);
        for (int64_t i = 0; i < kGLonRows; ++i) {
            const int64_t n = int64_t(counts.values[size_t(i)]);
            c.velGLonP180Count.push_back(n);
            c.velGLonP180CountSum += n;
            for (int64_t k = 0; k < bins && n != 0; ++k)
                c.velGLonP180.at(i, k) = matrix.values[size_t(k * kGLonRows + i)] / double(n);
        }
        for (double v : decCounts.values) c.galDecP90GLonP180Count.push_back(int64_t(v));
        freqCenter = (fMin.values[0] + fMax.values[0]) * 0.5;
        freqStep = (fMax.values[0] - fMin.values[0]) / double(bins - 1);
        return c;
    }
};

TEST_F(VelGLonEndToEnd, DrawsTheVelocityPlotsAndRecoversTheRotationCurve) {
    double freqCenter = 0.0, freqStep = 0.0;
    const GalCrossingVelocities crossing = archivedCrossing(freqCenter, freqStep);
    ASSERT_GT(crossing.velGLonP180CountSum, 0);

    // Every plot of the stage, one 690 file per longitude with spectra.
    std::set<std::string> expected = {"qvMerk510velGLon.png",          "qvMerk519velGLonCount.png",
                                      "qvMerk520velGLonPolar.png",     "qvMerk529velGLonPolarCount.png",
                                      "qvMerk530galDecGLon.png",       "qvMerk541velGLonEdges.png",
                                      "qvMerk550galRot.png"};
    std::set<int64_t> firstQuadrant;
    for (int64_t j = 0; j < kGLonRows; ++j)
        if (crossing.velGLonP180Count[size_t(j)] != 0) {
            expected.insert(velGLonSpectrumFileName(j));
            if (j >= 180 && j <= 270) firstQuadrant.insert(j - 180);
        }
    std::set<std::string> drawn;
    for (const fs::directory_entry& e : fs::directory_iterator(scratch))
        if (e.path().extension() == ".png") drawn.insert(e.path().filename().string());
    EXPECT_EQ(drawn, expected);
    // pngcheck and PIL: size, 300 dpi, white border, the series colours
    // ("C0", red and blue edges, green rotation) and the heat maps' colours.
    {
        const std::string manifest = scratch + "/manifest.txt";
        std::ofstream out(manifest);
        for (const std::string& name : drawn) {
            const char* checks = "colour=1f77b4";  // 519 and every 690
            if (name == "qvMerk510velGLon.png" || name == "qvMerk520velGLonPolar.png") checks = "distinct=40";
            if (name == "qvMerk529velGLonPolarCount.png" || name == "qvMerk530galDecGLon.png") checks = "distinct=5";
            if (name == "qvMerk541velGLonEdges.png") checks = "colour=ff0000 colour=0000ff";
            if (name == "qvMerk550galRot.png") checks = "colour=008000";
            out << scratch << "/" << name << " 1500 2800 1200 1700 " << checks << "\n";
        }
        out.close();
        EXPECT_EQ(qvtest::runPythonOracle(std::string(QV_PLOTS_TEST_DIR) + "/png_check.py", {manifest}), 0)
            << manifest;
    }
    // Both crossings: longitudes below 30 and above 30 degrees.
    ASSERT_FALSE(firstQuadrant.empty());
    EXPECT_LT(*firstQuadrant.begin(), 30);
    EXPECT_GT(*firstQuadrant.rbegin(), 30);

    // One "plotting" line per picture, all with the same countdown.
    static const std::regex line("\n  obs/sampleObs_[0-9_-]+\\.txt  (-?[0-9]+) plotting (qvMerk[56][0-9]+\\S*) ");
    std::set<std::string> countdowns;
    size_t lines = 0;
    for (std::sregex_iterator it(console.begin(), console.end(), line), end; it != end; ++it, ++lines)
        countdowns.insert((*it)[1].str());
    EXPECT_EQ(lines, expected.size());
    EXPECT_EQ(countdowns.size(), 1u);

    // The marker file and the count text with its to-do list.
    bool marker = false;
    for (const fs::directory_entry& e : fs::directory_iterator(scratch))
        marker = marker || e.path().filename().string().ends_with(".velPowerMax");
    EXPECT_TRUE(marker);
    const std::string countText = readText(scratch + "/qvMerk519velGLonCount.txt");
    EXPECT_EQ(countText, velGLonCountText(crossing));
    EXPECT_EQ(countText.rfind("\ngLonDeg   velGLonCount   gLonDegForHaystackSrt.cmd        (RtoL)\n\n", 0), 0u);
    size_t sparse = 0;
    for (int64_t j = 0; j < kGLonRows; ++j) {
        const int64_t n = crossing.velGLonP180Count[size_t(j)];
        if (n <= 15) ++sparse;
        if (j <= 180 || n == 0) continue;
        const std::string row = qv::formatString("\n%4lld  %5lld  %4lld  ", (long long)(j - 180), (long long)n,
                                                 (long long)(j - 180)) +
                                std::string(size_t(std::min<int64_t>(n, 80)), '#') + "\n";
        EXPECT_NE(countText.find(row), std::string::npos) << row;
    }
    size_t entries = 0;
    for (size_t p = countText.find("\n: G"); p != std::string::npos; p = countText.find("\n: G", p + 1)) ++entries;
    EXPECT_EQ(entries, sparse);
    EXPECT_NE(countText.find("\n\n\n\n\n* velGLonCount Things-To-Do for Haystack srt.cmd command file    (RtoL)"
                             "\n* velGLonCountTrigger = 15\n"),
              std::string::npos);

    // Plot 550's data: the rotation speed of every covered longitude.
    Settings settings;
    settings.qvMerkVelGLonEdgeFrac = 0.2;
    const VelGLonSummary summary = summarizeVelGLon(crossing, freqCenter, 1.2);
    const VelocityEdges edges = velGLonEdges(settings, crossing, summary, freqCenter, freqStep);
    qv::PlotContext plots;
    const qv::Figure rotation = newGalRotFigure(plots, edges);
    ASSERT_EQ(rotation.axes.lines.size(), 1u);
    for (int64_t l : firstQuadrant)
        EXPECT_NEAR(rotation.axes.lines[0].y[size_t(l)], kModelRotationKmS, kLineWidthKmS) << "longitude " << l;
}

// The marker's name follows from the data, so a link may wait under it: the
// marker replaces a dangling link without making a file where it points, and
// a link to a receiver file read stops the run with that file whole.
TEST_F(VelGLonEndToEnd, TheMarkerNeverFollowsALink) {
    std::string marker, input;
    for (const fs::directory_entry& e : fs::directory_iterator(scratch))
        if (e.path().filename().string().ends_with(".velPowerMax")) marker = e.path().filename().string();
    for (const fs::directory_entry& e : fs::directory_iterator(scratch + "/obs"))
        if (input.empty() || e.path().filename().string() < input) input = e.path().filename().string();
    ASSERT_FALSE(marker.empty());
    const std::string inputText = readText(scratch + "/obs/" + input);
    fs::create_directories(scratch + "/outside");
    struct Case {
        std::string target;
        int exitCode;
        std::string tail;
    };
    const Case cases[] = {
        {"outside/made.velPowerMax", 0, ""},
        {"obs/" + input, 1, " ========== FATAL ERROR:  Can not write " + marker + " over an input file\n\n\n\n\n\a\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        fs::remove(scratch + "/" + marker);
        fs::create_symlink(c.target, scratch + "/" + marker);
        const int code = qvtest::runShell("cd '" + scratch + "' && " + QV_MERK_PROGRAM +
                                          " obs -qvMerkPlotRangeL 510 510 -qvMerkGalCrossingGLatNear 1"
                                          " -qvMerkVelGLonEdgeFrac 0.2 > again.txt 2>&1");
        EXPECT_EQ(code, c.exitCode);
        const std::string again = readText(scratch + "/again.txt");
        EXPECT_TRUE(again.ends_with(c.tail)) << again.substr(again.size() > 300 ? again.size() - 300 : 0);
        if (c.exitCode == 0) {
            EXPECT_EQ(readText(scratch + "/" + marker), "\n");
        }
        EXPECT_TRUE(fs::is_empty(scratch + "/outside"));
        EXPECT_EQ(readText(scratch + "/obs/" + input), inputText);
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(scratch))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
}

}  // namespace
}  // namespace qvmerk
