// Every plot of qvVesk from the real program: the 94 candidates in
// plot-number order with their countdown, the pictures checked by an
// independent PNG reader, plot ranges, and data with missing times.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "../condenser/run_qvmerk.h"
#include "tests/oracle.h"

using qvtest::RunResult;
using qvtest::ScratchDir;
using qvtest::runProgram;
using qvtest::writeFile;

namespace {

const std::string kExe = QV_VESK_PATH;
const std::string kTestDir = QV_PLOTTER_TEST_DIR;
constexpr const char kFigureSize[] = "1500 2800 1200 1700";

const std::string kHeader =
    "\n# from qvMerk (test)\n# qvMerk  t.txt\n\nlat 39.5 long -98.25 amsl 563.0 name Test Hill\n"
    "freqMin 1419.0 freqMax 1421.0 freqBinQty 256\n"
    "qvbMenu: TimeUtcMjd  RaH  DecDeg  GLatDeg  GLonDeg  VLSR  Count  AzimuthDeg  ElevationDeg  AntXTVTCmDop    "
    "AntAvg  AntMax    RefAvg  RefMax    AntBAvg  AntBMax    AntRBAvg  AntRBMax    AntRBTVTAvg  AntRBTVTMax\n"
    "#        0           1    2       3        4        5     6      7           8             9\n";

// 600 samples over three UTC days from 07:12 (so four UTC days are touched),
// right ascension wrapping at 24, galactic latitude crossing the plane three
// times, signals varying with the hour of the day. nanEvery > 0 puts a NaN
// time into every nanEvery-th sample; nanLatitudeAt >= 0 a NaN galactic
// latitude into that sample.
std::string fixtureQvb(int nanEvery = 0, int nanLatitudeAt = -1) {
    std::string text = kHeader;
    const int n = 600;
    for (int s = 0; s < n; ++s) {
        const double t = 60511.3 + 3.0 * s / n;
        const double ra = std::fmod(s * 0.09, 24.0);
        const double glat = s == nanLatitudeAt ? NAN : 60.0 * std::sin(2.0 * M_PI * (s + 50) / 400.0);
        char line[512];
        std::snprintf(line, sizeof line, "%.6f %.4f 40 %.4f %.3f -1.5 1 180 45 0.5",
                      nanEvery > 0 && s % nanEvery == 3 ? NAN : t, ra, glat, 80.0 + s * 0.1);
        text += line;
        for (int c = 10; c < 20; ++c) {
            const double v = 1.0 + 0.1 * c + 0.05 * std::sin(2.0 * M_PI * std::fmod(t, 1.0)) + 0.01 * std::sin(s + c);
            std::snprintf(line, sizeof line, " %.6f", v);
            text += line;
        }
        text += "\n";
    }
    return text;
}

// The 94 plot file names in the order the program draws them.
std::vector<std::string> allPlotNames() {
    std::vector<std::string> names = {"qvVesk000timeUtcMjdSorted.png", "qvVesk001timeUtcMjdUnsorted.png",
                                      "qvVesk002timeUtcMjd24hours.png", "qvVesk003timeUtcMjdBetween.png"};
    const char* columns[] = {"010raH",        "020decDeg",    "030gLatDeg",          "040gLonDeg",
                             "050vLSR",       "070azimuthDeg", "080elevationDeg",     "090antXTVTCmDop",
                             "100ant",        "110antMax",    "120ref",               "130refMax",
                             "140antB",       "150antBMax",   "160antRB",             "170antRBMax",
                             "180antXTVT",    "190antXTVTMax"};
    for (const char* c : columns) names.push_back(std::string("qvVesk") + c + ".png");
    names.push_back("qvVesk191sigProg.png");
    const char* signals[] = {"Ant", "AntMax", "Ref", "RefMax", "AntB", "AntBMax", "AntRB", "AntRBMax", "AntXTVT",
                             "AntXTVTMax"};
    const char* families[] = {"ra", "utc", "sid", "sorted", "hist", "cal", "slope"};
    for (int f = 0; f < 7; ++f) {
        for (int i = 0; i < 10; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "qvVesk%03d%s%s.png", 200 + 100 * f + 10 * i, families[f], signals[i]);
            names.push_back(name);
        }
        if (f == 2) names.push_back("qvVesk481avgAntXTVT.png");
    }
    return names;
}

// (countdown, file name) of every "plotting" line of the console.
std::vector<std::pair<long, std::string>> plottingLines(const std::string& console) {
    static const std::regex line("\n  \\S+\\.qvb  (-?[0-9]+) plotting (\\S+) ================================\n");
    std::vector<std::pair<long, std::string>> found;
    for (std::sregex_iterator it(console.begin(), console.end(), line), end; it != end; ++it)
        found.emplace_back(std::stol((*it)[1].str()), (*it)[2].str());
    return found;
}

std::set<std::string> pngFiles(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".png") names.insert(e.path().filename().string());
    return names;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(QvVeskPlots, FullRunDrawsEveryPlotWithItsCountdown) {
    ScratchDir dir;
    writeFile(dir / "fix.qvb", fixtureQvb());
    const RunResult r = runProgram(kExe, {"fix.qvb"}, dir.path);
    ASSERT_EQ(r.exitCode, 0) << r.out;

    const std::vector<std::string> names = allPlotNames();
    ASSERT_EQ(names.size(), 94u);
    const auto lines = plottingLines(r.out);
    ASSERT_EQ(lines.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(lines[i].first, long(94 - i)) << names[i];
        EXPECT_EQ(lines[i].second, names[i]);
    }
    EXPECT_EQ(pngFiles(dir.path), std::set<std::string>(names.begin(), names.end()));

    // Three UTC days from 07:12 touch four: the utc plots print four runs.
    EXPECT_TRUE(contains(r.out, "qvVesk300utcAnt.png ================================\n"
                                "\r         plotting 0          ,       139\n"
                                "\r         plotting 140          ,       339\n"));
    EXPECT_TRUE(contains(r.out, "\n         calendar366Days.max() = "));
    EXPECT_TRUE(contains(r.out, "                         raHMax = "));

    // Every picture passes an independent PNG reader; some carry the
    // colours of their lines.
    const std::string manifest = dir / "manifest.txt";
    std::ofstream out(manifest);
    for (const std::string& name : names) {
        std::string line = dir / name + " " + kFigureSize;
        if (name == "qvVesk191sigProg.png")
            line += " colour=ff0000 colour=0000ff colour=ee82ee colour=ffa500 colour=008000";
        else if (name == "qvVesk300utcAnt.png")
            line += " colour=a52a2a colour=ff0000 colour=ffa500";  // brown, red, orange days
        else if (name == "qvVesk600histAnt.png")
            line += " colour=0000ff";
        else if (name == "qvVesk500sortedAnt.png" || name == "qvVesk800slopeAnt.png")
            line += " colour=1f77b4";
        else if (name == "qvVesk481avgAntXTVT.png" || name == "qvVesk010raH.png")
            line += " colour=008000";
        out << line << "\n";
    }
    out.close();
    EXPECT_EQ(qvtest::runPythonOracle(kTestDir + "/../condenser_plots/png_check.py", {manifest}), 0);
}

TEST(QvVeskPlots, PlotRangesDrawOnlyTheirPlotsAndEveryCandidateCounts) {
    ScratchDir dir;
    writeFile(dir / "fix.qvb", fixtureQvb());
    struct Case {
        std::vector<std::string> range;
        std::vector<std::string> drawn;
        std::vector<long> countdowns;
    };
    std::vector<std::string> ra;
    std::vector<long> raCountdowns;
    const std::vector<std::string> all = allPlotNames();
    for (int i = 0; i < 10; ++i) {
        ra.push_back(all[23 + i]);
        raCountdowns.push_back(94 - 23 - i);
    }
    const std::vector<Case> cases = {
        {{"3", "3"}, {"qvVesk003timeUtcMjdBetween.png"}, {91}},
        {{"200", "299"}, ra, raCountdowns},
        {{"481", "481"}, {"qvVesk481avgAntXTVT.png"}, {41}},
        {{"191", "191"}, {"qvVesk191sigProg.png"}, {72}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir.path);
        std::filesystem::create_directories(dir.path);
        writeFile(dir / "fix.qvb", fixtureQvb());
        const RunResult r = runProgram(kExe, {"fix.qvb", "-qvVeskPlotRangeL", c.range[0], c.range[1]}, dir.path);
        ASSERT_EQ(r.exitCode, 0) << r.out;
        const auto lines = plottingLines(r.out);
        std::vector<std::string> drawn;
        std::vector<long> countdowns;
        for (const auto& l : lines) {
            drawn.push_back(l.second);
            countdowns.push_back(l.first);
        }
        EXPECT_EQ(drawn, c.drawn) << c.range[0];
        EXPECT_EQ(countdowns, c.countdowns) << c.range[0];
        EXPECT_EQ(pngFiles(dir.path), std::set<std::string>(c.drawn.begin(), c.drawn.end()));
    }
}

TEST(QvVeskPlots, MissingTimesRunCleanAndDrawEveryPlot) {
    ScratchDir dir;
    writeFile(dir / "fix.qvb", fixtureQvb(7));
    const RunResult r = runProgram(kExe, {"fix.qvb"}, dir.path);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(plottingLines(r.out).size(), 94u);
    EXPECT_EQ(pngFiles(dir.path).size(), 94u);
    // The time column's range and texts are NaN; its statistics say so.
    EXPECT_TRUE(contains(r.out, "                         timeUtcMjdMax = nan\n"));
    EXPECT_TRUE(contains(r.out, "         calendar366Days.max() = "));
    // The samples without a time join no calendar run: the cal plots draw
    // one run of all the samples, none at 1 March.
    EXPECT_TRUE(contains(r.out, "qvVesk710calAntMax.png ================================\n"
                                "\r         plotting 0          ,       599\n\n"))
        << r.out;
}

TEST(QvVeskPlots, NaNLatitudeIsAGapInTheLatitudeTrace) {
    // The latitude trace is drawn across the plot, with and without one NaN
    // latitude in the middle of the samples.
    for (const int nanAt : {-1, 300}) {
        ScratchDir dir;
        writeFile(dir / "fix.qvb", fixtureQvb(0, nanAt));
        const RunResult r = runProgram(kExe, {"fix.qvb", "-qvVeskPlotRangeL", "191", "191"}, dir.path);
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_EQ(qvtest::runPythonOracle(kTestDir + "/latitude_trace_oracle.py",
                                          {dir / "qvVesk191sigProg.png", "0.9"}),
                  0)
            << "NaN latitude at " << nanAt;
    }
}
