// End to end: qvMerk draws the raw plots of a generated observation. The test
// checks which PNG files appear (and that no other does), the "plotting"
// lines with their countdown, and every picture with PIL and pngcheck.
#include <gtest/gtest.h>

#include "tests/e2e_shell.h"
#include "tests/oracle.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using qvtest::runShell;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Colours the plots draw their lines in: "green", "violet", "blue" and "g".
constexpr const char kGreen[] = "colour=008000";
constexpr const char kViolet[] = "colour=ee82ee";
constexpr const char kBlue[] = "colour=0000ff";
// Trimmed size of a 1920 x 1440 figure: its drawn content plus a 30-pixel
// border, the tick labels and axis labels outside the figure area included.
// The caption title (file name, site name, identification) is centred over
// the axes and may reach past the figure's sides, so widths run further.
constexpr const char kFigureSize[] = "1500 2800 1200 1700";

class RawPlotsEndToEnd : public ::testing::Test {
protected:
    std::string scratch;

    void SetUp() override {
        scratch = qvtest::freshTestFolder();
        ASSERT_EQ(runShell(std::string(QV_SAMPLE_OBS_PROGRAM) + " '" + scratch +
                           "/obs' --samples 150 --bins 96 --interval-s 60 --seed 7 > '" + scratch +
                           "/sampleobs.txt' 2>&1"),
                  0);
    }

    // Runs qvMerk on the observation in the scratch folder; returns its console text.
    std::string condense(const std::string& arguments) {
        const int code = runShell("cd '" + scratch + "' && " + QV_MERK_PROGRAM + " obs " + arguments +
                                  " > console.txt 2>&1");
        EXPECT_EQ(code, 0) << "see " << scratch << "/console.txt";
        return readText(scratch + "/console.txt");
    }

    std::set<std::string> pngFiles() {
        std::set<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(scratch))
            if (e.path().extension() == ".png") names.insert(e.path().filename().string());
        return names;
    }

    // The file name and countdown of every "plotting" line, in order.
    static std::vector<std::pair<std::string, long>> plottingLines(const std::string& console) {
        static const std::regex line("\n  obs/sampleObs_[0-9_-]+\\.txt  (-?[0-9]+) plotting (\\S+) "
                                     "================================\n");
        std::vector<std::pair<std::string, long>> found;
        for (std::sregex_iterator it(console.begin(), console.end(), line), end; it != end; ++it)
            found.emplace_back((*it)[2].str(), std::stol((*it)[1].str()));
        return found;
    }

    void checkPictures(const std::vector<std::string>& lines) {
        const std::string manifest = scratch + "/manifest.txt";
        std::ofstream out(manifest);
        for (const std::string& l : lines) out << scratch << "/" << l << "\n";
        out.close();
        EXPECT_EQ(qvtest::runPythonOracle(std::string(QV_PLOTS_TEST_DIR) + "/png_check.py", {manifest}), 0) << manifest;
    }
};

std::string entry(const char* file, const std::vector<const char*>& checks) {
    std::string line = std::string(file) + " " + kFigureSize;
    for (const char* c : checks) line += std::string(" ") + c;
    return line;
}

TEST_F(RawPlotsEndToEnd, DrawsTheRawAndRawRawPlots) {
    const std::string console =
        condense("-qvMerkPlotRangeL 0 1 -qvMerkPlotRangeL 200 200 -qvMerkPlotRangeL 300 301");

    const std::set<std::string> expected{"qvMerk000rawRaw.png",          "qvMerk001raw.png",
                                         "qvMerk200rawRawAvg.png",       "qvMerk300rawRawByFreqAvg.png",
                                         "qvMerk301ArawByFreqAvg.png",   "qvMerk301BrawByFreqAvg.png"};
    EXPECT_EQ(pngFiles(), expected);

    // Candidates in stage order count down from 97; 201A (92) is not drawn.
    const std::vector<std::pair<std::string, long>> lines{
        {"qvMerk000rawRaw.png", 96},        {"qvMerk200rawRawAvg.png", 95},
        {"qvMerk300rawRawByFreqAvg.png", 94}, {"qvMerk001raw.png", 93},
        {"qvMerk301ArawByFreqAvg.png", 91}, {"qvMerk301BrawByFreqAvg.png", 90}};
    EXPECT_EQ(plottingLines(console), lines) << console;

    checkPictures({
        entry("qvMerk000rawRaw.png", {"distinct=200"}),
        entry("qvMerk001raw.png", {"distinct=200"}),
        entry("qvMerk200rawRawAvg.png", {kGreen}),
        entry("qvMerk300rawRawByFreqAvg.png", {kGreen}),
        entry("qvMerk301ArawByFreqAvg.png", {kGreen}),
        entry("qvMerk301BrawByFreqAvg.png", {kGreen, kViolet, kBlue}),
    });
}

TEST_F(RawPlotsEndToEnd, Plot201DrawsOnly201Files) {
    const std::string console = condense("-qvMerkPlotRangeL 201 201");
    const std::set<std::string> files = pngFiles();
    EXPECT_EQ(files.count("qvMerk201ArawAvg.png"), 1u);
    for (const std::string& f : files) EXPECT_EQ(f.rfind("qvMerk201", 0), 0u) << f;

    const std::vector<std::pair<std::string, long>> lines = plottingLines(console);
    ASSERT_FALSE(lines.empty()) << console;
    EXPECT_EQ(lines[0], (std::pair<std::string, long>{"qvMerk201ArawAvg.png", 92}));
    checkPictures({entry("qvMerk201ArawAvg.png", {kGreen})});
}

}  // namespace
