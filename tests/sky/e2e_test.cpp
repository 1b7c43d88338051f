// End to end: the sample observation through qvMerk and then qvTalv, and a
// generated .qvb with every column filled.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/text.h"
#include "tests/e2e_shell.h"
#include "tests/oracle.h"
#include "tests/sky/run_qvtalv.h"

namespace {

namespace fs = std::filesystem;
using qvtest::runQvTalv;
using qvtest::shellWord;

// One expected plot. The test builds its log line from countdown and file, then looks for file in
// the folder. A candidate that is not drawn still uses up its countdown, so the list below has
// gaps at 22 and 17.
struct Drawn {
    int number;
    std::string file;
    int countdown;  // 31 minus the candidate's place in the run
};

// Values of one column of a .qvb file's data lines, read independently.
std::vector<double> qvbColumn(const std::string& path, int column) {
    // Blank lines and # lines do not count. Of the lines left, the first three are headers (site,
    // frequency, qvbMenu) and the rest are data. A missing file gives an empty vector, which the
    // caller must check before it takes vlsr[0].
    std::ifstream in(path);
    std::string line;
    std::vector<double> values;
    int headerLines = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        // The failed read catches a blank line first, so first[0] is looked at only when there is
        // a word.
        if (!(words >> first) || first[0] == '#') continue;
        if (headerLines < 3) {
            ++headerLines;
            continue;
        }
        std::vector<double> row{std::strtod(first.c_str(), nullptr)};
        std::string w;
        while (words >> w) row.push_back(std::strtod(w.c_str(), nullptr));
        // at() throws when a data line has too few columns, so a short line fails the test instead
        // of shifting the statistics.
        values.push_back(row.at(size_t(column)));
    }
    return values;
}

// Writes the script and returns its path. The stream closes on return, so the script is complete
// before Python starts. Pillow reads pixels lazily, hence im.load(), which makes a truncated image
// fail. A failed assert ends Python with a nonzero exit code.
std::string pngCheckScript(const std::string& folder) {
    const std::string script = folder + "/png_check.py";
    std::ofstream py(script);
    py << "import sys\nfrom PIL import Image\n"
          "for name in sys.argv[1:]:\n"
          "    im = Image.open(name)\n"
          "    im.load()\n"
          "    assert im.mode == 'RGB' and im.size[0] > 500 and im.size[1] > 400, name\n";
    return script;
}

TEST(SkyEndToEnd, SampleObservationThroughTheCondenserAndTheSkyMapper) {
    const std::string folder = qvtest::freshTestFolder();
    // Both commands must succeed before anything else makes sense, hence ASSERT: the .qvb file the
    // test maps is made from their output.
    ASSERT_EQ(qvtest::runShell(shellWord(QV_SAMPLEOBS) + " " + shellWord(folder + "/obs") + " > /dev/null"), 0);
    // Runs inside the test folder with the relative name obs, because the .qvb file is looked for
    // in that folder next.
    ASSERT_EQ(qvtest::runShell("cd " + shellWord(folder) + " && " + shellWord(QV_QVMERK) + " obs > merk.log 2>&1"), 0);
    const std::string qvb = folder + "/sampleObs_2024-03-01_170000.qvb";
    ASSERT_TRUE(fs::exists(qvb));

    // Column 5 (VLSR) is one the condenser fills today.
    const qvtest::TalvRun run = runQvTalv(
        folder, {".", "-qvTalvInput", "5", "-qvTalvPlotRangeL", "0", "309", "-qvTalvGalCrossingGLatNear", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // Listed in the order of the run, which is not quite numeric: plot 600 holds countdown 17,
    // between plots 100 and 200. The other gap, 22, is the longitude crossing 042.
    const Drawn drawn[] = {
        {10, "qvTalv010raH.png", 30},           {20, "qvTalv020decDeg.png", 29},
        {21, "qvTalv021decDegHoriz.png", 28},   {30, "qvTalv030gLatDeg.png", 27},
        {31, "qvTalv031gLatDegSorted.png", 26}, {32, "qvTalv032gLatDegSortedCross.png", 25},
        {40, "qvTalv040gLonDeg.png", 24},       {41, "qvTalv041gLonDegSorted.png", 23},
        {70, "qvTalv070azDeg.png", 21},         {80, "qvTalv080elDeg.png", 20},
        {90, "qvTalv090fileIndex.png", 19},     {100, "qvTalv100input_05VLSR.png", 18},
        {200, "qvTalv200RBVO_05VLSR.png", 16},  {201, "qvTalv201RBMax_05VLSR.png", 15},
        {300, "qvTalv300RB_05VLSR.png", 14},    {301, "qvTalv301RBT_05VLSR.png", 13},
        {306, "qvTalv306RBP.png", 12},          {307, "qvTalv307RBPT.png", 11},
        {308, "qvTalv308RBCS.png", 10},         {309, "qvTalv309RBCT.png", 9},
    };
    std::vector<std::string> pngs;
    size_t previous = 0;
    for (const Drawn& d : drawn) {
        SCOPED_TRACE(d.file);
        // The leading newline ties the match to the start of a line, and the file name with its
        // countdown makes the text differ for each plot.
        const std::string line = "\n  sampleObs_2024-03-01_170000.qvb  " + std::to_string(d.countdown) +
                                 " plotting " + d.file + " ================================\n";
        const size_t at = run.out.find(line);
        ASSERT_NE(at, std::string::npos) << run.out;
        EXPECT_GT(at, previous);  // in the run's fixed order
        previous = at;
        EXPECT_TRUE(fs::exists(folder + "/" + d.file));
        pngs.push_back(folder + "/" + d.file);
    }
    // Not drawn: the longitude crossing (no half width), plot 600 (outside the range).
    EXPECT_FALSE(fs::exists(folder + "/qvTalv042gLonDegSortedCross.png"));
    EXPECT_FALSE(fs::exists(folder + "/qvTalv600azEl_05VLSR.png"));
    EXPECT_EQ(run.out.find("plotting qvTalv042"), std::string::npos);

    // The statistics lines of the mapped column, against the file's own numbers.
    const std::vector<double> vlsr = qvbColumn(qvb, 5);
    ASSERT_FALSE(vlsr.empty());
    // Started from the first value rather than zero, so a column wholly above or below zero still
    // gets its true limits.
    double lo = vlsr[0], hi = vlsr[0], sum = 0.0;
    for (double v : vlsr) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
    }
    const std::string pad(25, ' ');
    // Maximum and minimum are values taken straight from the column, so their printed text must
    // match exactly. The average depends on rounding in the sum and is compared as a number
    // further down.
    EXPECT_NE(run.out.find(pad + "VLSRMax = " + qv::formatFloatRepr(hi) + "\n"), std::string::npos);
    EXPECT_NE(run.out.find(pad + "VLSRMin = " + qv::formatFloatRepr(lo) + "\n"), std::string::npos);
    const size_t avgAt = run.out.find(pad + "VLSRAvg = ");
    ASSERT_NE(avgAt, std::string::npos);
    // The number starts 35 characters after the match: 25 blanks of pad plus the 10 characters of
    // "VLSRAvg = ". strtod stops by itself at the end of the number.
    EXPECT_NEAR(std::strtod(run.out.c_str() + avgAt + 35, nullptr), sum / double(vlsr.size()), 1e-9);
    // Samples are numbered from 0, so the last number is one less than the count of data lines.
    EXPECT_NE(run.out.find(" Total samples read          = 0 through " + qv::formatThousands(int64_t(vlsr.size()) - 1)),
              std::string::npos);
    EXPECT_NE(run.out.find("\n qvTalvInput = 5\n qvTalvPlotRangeL = [0, 309]\n"), std::string::npos);
    EXPECT_NE(run.out.find("\n       Last sample = " + qv::formatThousands(int64_t(vlsr.size()) - 1) + "\n"),
              std::string::npos);

    // Plot 600 alone, the 14th candidate.
    const qvtest::TalvRun azEl = runQvTalv(folder, {".", "-qvTalvInput", "5", "-qvTalvPlotRangeL", "600", "600"});
    ASSERT_EQ(azEl.exitCode, 0);
    // Countdown 31 - 14 = 17, the same as in a full run: a narrow plot range does not renumber the
    // candidates.
    EXPECT_NE(azEl.out.find("\n  sampleObs_2024-03-01_170000.qvb  17 plotting qvTalv600azEl_05VLSR.png ==="),
              std::string::npos);
    EXPECT_EQ(azEl.out.find("qvTalvGridRadec"), std::string::npos);
    // Joins the plots of the first run, so one Python call checks the images of both runs.
    pngs.push_back(folder + "/qvTalv600azEl_05VLSR.png");
    EXPECT_EQ(qvtest::runPythonOracle(pngCheckScript(folder), pngs), 0);
}

// A .qvb of every column: column c of sample i holds c * 100 + i.
std::string fullFixture(int samples) {
    // Three header lines, the number qvbColumn skips as well. The names in qvbMenu stand in column
    // order from 0, which makes AntBAvg column 14.
    std::string text = "lat 40.0 long -100.0 amsl 300.0 name Fixture Hill\nfreqMin 1419.2 freqMax 1421.6 freqBinQty 256\n"
                       "qvbMenu: TimeUtcMjd  RaH  DecDeg  GLatDeg  GLonDeg  VLSR  Count  AzimuthDeg  ElevationDeg  "
                       "AntXTVTCmDop AntAvg AntMax RefAvg RefMax AntBAvg AntBMax AntRBAvg AntRBMax TVTAvg TVTMax\n";
    for (int i = 0; i < samples; ++i) {
        // Columns 0 to 8 hold plain sky values, of which only RaH moves, by 0.01 per sample. The c
        // * 100 + i rule starts at column 9: sample 3 of column 14 holds 1403.
        std::string line = "60370.5 " + std::to_string(20.0 + i * 0.01) + " 35.0 10.0 70.0 1.0 1 180.0 85.0";
        for (int c = 9; c < 20; ++c) line += " " + std::to_string(c * 100 + i);
        text += line + "\n";
    }
    return text;
}

TEST(SkyEndToEnd, FullFixtureWithTheDefaultColumnAndLimitedRanges) {
    const std::string folder = qvtest::freshTestFolder();
    fs::create_directories(folder + "/data");
    {
        // The enclosing block closes the stream, so the data is on disk before qvTalv opens it.
        std::ofstream f(folder + "/data/full.qvb");
        f << fullFixture(50);
    }
    // Plot 600 alone: every other candidate still counts down.
    qvtest::TalvRun run = runQvTalv(folder, {"data", "-qvTalvPlotRangeL", "600", "600"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("\n  full.qvb  17 plotting qvTalv600azEl_14AntBAvg.png =="), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(folder + "/qvTalv600azEl_14AntBAvg.png"));
    EXPECT_EQ(run.out.find("qvTalvGridRadec"), std::string::npos);  // no RaDec plot: no grid

    // The default column's statistics and plot 100's name.
    run = runQvTalv(folder, {"data/full.qvb", "-qvTalvPlotRangeL", "100", "100"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::string pad(25, ' ');
    // The label follows the argument: the folder data gave "full.qvb" above, while the path
    // data/full.qvb is printed with its folder part.
    EXPECT_NE(run.out.find("\n  data/full.qvb  18 plotting qvTalv100input_14AntBAvg.png ====="), std::string::npos);
    // Column 14 runs from 1400 to 1449 over the 50 samples, so its mean is (1400 + 1449) / 2 =
    // 1424.5.
    EXPECT_NE(run.out.find(pad + "AntBAvgMax = 1449.0\n" + pad + "AntBAvgAvg = 1424.5\n" + pad +
                           "AntBAvgMin = 1400.0\n"),
              std::string::npos)
        << run.out;
    // The progress line begins with a carriage return, not a newline, so it overwrites itself on a
    // terminal.
    EXPECT_NE(run.out.find("\r file = 1 of 1 in dir 1 of 1 = ./data/full.qvb"), std::string::npos);

    // Low above high: nothing drawn, the run still reads, prepares and reports.
    run = runQvTalv(folder, {"data", "-qvTalvPlotRangeL", "0", "-1", "-qvTalvThreads", "1"});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.find(" plotting "), std::string::npos);
    EXPECT_NE(run.out.find("\n  plotPrep ===============\n"), std::string::npos);
    // The reversed range is echoed as given, neither swapped nor clamped.
    EXPECT_NE(run.out.find("\n qvTalvInput = 14\n qvTalvPlotRangeL = [0, -1]\n"), std::string::npos);
    EXPECT_NE(run.out.find("\n took "), std::string::npos);
}

}  // namespace
