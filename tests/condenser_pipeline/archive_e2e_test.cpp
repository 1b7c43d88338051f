// End to end through the last stages: a day-long drift scan crosses the
// galactic plane at two longitudes. qvMerk integrates it by galactic
// longitude (plots 089 and 099), draws plot 800, writes the three archive
// kinds and the study file, and ends with the closing report. The archives are
// read with numpy and rebuilt from the .qvb table and the per-sample spectra
// of the plot-087 export (gal_archive_oracle.py); the study file's time
// studies are checked against the .qvb columns (time_study_oracle.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e_shell.h"
#include "tests/oracle.h"

namespace {

namespace fs = std::filesystem;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ArchiveEndToEnd, DayLongScanWritesEveryArchiveKindTheStudyFileAndTheClosingReport) {
    const std::string scratch = qvtest::freshTestFolder();
    const std::string obs = scratch + "/obs";
    ASSERT_EQ(qvtest::runShell(std::string(QV_SAMPLE_OBS_PROGRAM) + " '" + obs +
                               "' --samples 720 --interval-s 120 --bins 96 --files 3 --seed 3 > '" + scratch +
                               "/sampleobs.txt' 2>&1"),
              0);
    std::vector<std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(obs)) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 3u);
    const std::string stem = files.back().substr(0, files.back().size() - 4);
    const std::string run = scratch + "/run";
    fs::create_directories(run);
    // Latitude centres 0 and -2.5, longitude centres 45 and -160 (the two
    // crossings), and an RA/Dec box around the first crossing.
    ASSERT_EQ(qvtest::runShell("cd '" + run + "' && " + QV_MERK_PROGRAM +
                               " ../obs -qvMerk087Csv 4 -qvMerkAntXTVTIntegrate 4 -qvMerkPlotRangeL 87 87"
                               " -qvMerkPlotRangeL 89 89 -qvMerkPlotRangeL 99 99 -qvMerkPlotRangeL 800 800"
                               " -qvMerkGalCrossingGLatCenterL 0 -2.5 2 -qvMerkGalCrossingGLonCenterL 45 -160 2"
                               " -qvMerkGalCrossingGLonNear 3 -qvMerkGalRaDecNearNearL 19 10 1 5"
                               " > console.txt 2>&1"),
              0)
        << run << "/console.txt";

    const std::vector<std::string> archives = {stem + "_19.0_10.0_1.0_5.0RGal.npz", stem + "p00.0Gal.npz",
                                               stem + "n02.5Gal.npz", stem + "p045.0GLon.npz",
                                               stem + "n160.0GLon.npz"};
    std::vector<std::string> oracleArgs = {"run", run, stem, run + "/qvMerk087antRBTVTMsh.csv", "1419.2", "1421.6"};
    oracleArgs.insert(oracleArgs.end(), archives.begin(), archives.end());
    EXPECT_EQ(qvtest::runPythonOracle("tests/condenser_pipeline/gal_archive_oracle.py", oracleArgs), 0);
    EXPECT_EQ(qvtest::runPythonOracle("tests/condenser_pipeline/time_study_oracle.py",
                                      {run + "/" + stem + "_qvMerkStudy.txt", run + "/" + stem + ".qvb",
                                       "../obs/" + stem + ".txt", "AntRB"}),
              0);

    std::set<std::string> pictures;
    for (const fs::directory_entry& e : fs::directory_iterator(run))
        if (e.path().extension() == ".png") pictures.insert(e.path().filename().string());
    for (const char* name : {"qvMerk089antRBTVTIGLon.png", "qvMerk099antRBTVTMaxIGLon.png",
                             "qvMerk800antRBTVTMaxIdxGLon.png"})
        EXPECT_EQ(pictures.count(name), 1u) << name;
    // Plot 800 draws the peak bins in green (longitudes 0..180) and red
    // (180..360); the drift-scan heat maps are images of many colours, 099
    // with its green row maxima.
    const std::string manifest = run + "/manifest.txt";
    std::ofstream out(manifest);
    out << run << "/qvMerk800antRBTVTMaxIdxGLon.png 1500 2800 1200 1700 colour=008000 colour=ff0000\n"
        << run << "/qvMerk089antRBTVTIGLon.png 1500 2800 1200 1700 distinct=200\n"
        << run << "/qvMerk099antRBTVTMaxIGLon.png 1500 2800 1200 1700 distinct=200 colour=008000\n";
    out.close();
    EXPECT_EQ(qvtest::runPythonOracle(std::string(QV_PLOTS_TEST_DIR) + "/png_check.py", {manifest}), 0) << manifest;

    // Stage order on the console, each archive announced after its count sum,
    // and the run ending with the closing report and banner.
    const std::string console = readText(run + "/console.txt");
    size_t at = 0;
    for (const std::string& part :
         {std::string("plotting qvMerk800antRBTVTMaxIdxGLon.png"), std::string("\n   qvMerkAntXTVTIntegrateDo ===============\n"),
          std::string("plotting qvMerk089antRBTVTIGLon.png"), std::string("plotting qvMerk099antRBTVTMaxIGLon.png"),
          std::string("\n   writeFileQvb ===============\n"), std::string("\n   writeFileGalRaDecNear ===============\n"),
          std::string("\n   wrote ") + archives[0] + "\n", std::string("\n   writeFileGal ===============\n"),
          std::string("\n qvMerkGalCrossingGLatCenter = 00.0\n velGLonP180CountSum = "),
          std::string("\n   wrote ") + archives[1] + "\n",
          std::string("\n qvMerkGalCrossingGLatCenter = -2.5\n velGLonP180CountSum = "),
          std::string("\n   wrote ") + archives[2] + "\n", std::string("\n   writeFileGLon ===============\n"),
          std::string("\n qvMerkGalCrossingGLonCenter = 45.0\n velGLatP90CountSum = "),
          std::string("\n qvMerkGalCrossingGLonCenter = -160.0\n velGLatP90CountSum = "),
          std::string("\n\n\n qvMerkPlotRangeL = [87, 87, 89, 89, 99, 99, 800, 800]\n"),
          std::string("\n rawLen = 720\n refQty = 72\n antLen = 648\n\n That qvMerk command,\n   "),
          std::string(" seconds = "), std::string("\n Now = "),
          std::string("\n programRevision = qvMerk (qvTK suite data condenser, revision 1.0)\n")}) {
        const size_t found = console.find(part, at);
        ASSERT_NE(found, std::string::npos) << part;
        at = found + 1;
    }
    EXPECT_EQ(console.find("Warning"), std::string::npos);
    EXPECT_EQ(console.substr(console.size() - 6), "\n\n\n\n\n\n");
}

// An archive name that leads to a data file read (here through a link) stops
// the run before the archive is written; the data file keeps its bytes.
TEST(ArchiveEndToEnd, ArchiveOverAnInputFileStopsTheRun) {
    const std::string scratch = qvtest::freshTestFolder();
    ASSERT_EQ(qvtest::runShell(std::string(QV_SAMPLE_OBS_PROGRAM) + " '" + scratch +
                               "/obs' --samples 60 --interval-s 300 --bins 32 --files 1 > /dev/null 2>&1"),
              0);
    const std::string stem = "sampleObs_2024-03-01_120000";
    const std::string input = scratch + "/obs/" + stem + ".txt";
    const std::string before = readText(input);
    ASSERT_FALSE(before.empty());
    fs::create_directories(scratch + "/run");
    fs::create_symlink(input, scratch + "/run/" + stem + "p00.0Gal.npz");
    EXPECT_EQ(qvtest::runShell("cd '" + scratch + "/run' && " + QV_MERK_PROGRAM +
                               " ../obs -qvMerkPlotRangeL 999 999 > console.txt 2>&1"),
              1);
    const std::string console = readText(scratch + "/run/console.txt");
    EXPECT_NE(console.find(" velGLonP180CountSum = "), std::string::npos);
    EXPECT_NE(console.find("FATAL ERROR:  Can not write " + stem + "p00.0Gal.npz over an input file"),
              std::string::npos)
        << console.substr(console.size() > 600 ? console.size() - 600 : 0);
    EXPECT_EQ(readText(input), before);
}

}  // namespace
