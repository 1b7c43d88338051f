// End to end: a large data file read alone is parsed in pieces on helper
// threads. Run on one processor (one piece) and on all of them, qvMerk must
// print the same console text (every sample's pointing among it) and write
// the same table, whatever the pieces' bounds cut: pointing lines in some
// pieces and none in others, comments, blank lines, carriage returns and
// reference marks.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e_shell.h"

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text without the lines of the run's clock, the only ones allowed to differ.
std::string withoutClock(const std::string& text) {
    std::istringstream in(text);
    std::string kept, line;
    while (std::getline(in, line))
        if (line.find("now = ") == std::string::npos && line.find("Now = ") == std::string::npos &&
            line.find(" seconds = ") == std::string::npos)
            kept += line + "\n";
    return kept;
}

// About 11 MB of sample lines of 256 bins, one every 10 s: several pieces of
// at least 2 MB on a machine of several processors. With badTimes, two lines
// far apart have time stamps that can not be read.
void writeLargeFile(const fs::path& path, bool badTimes) {
    constexpr int kLines = 6000, kBins = 256;
    std::ofstream out(path, std::ios::binary);
    out << "from qvFarn format - a large file for the reader's pieces\n"
        << "lat 40.0 lon -100.0 amslM 300.0 name Pieces Test\n"
        << "freqMinMHz 1419.2 freqMaxMHz 1421.6 freqBinQty 256\n";
    char value[32];
    for (int line = 0; line < kLines; ++line) {
        // Pointing lines: two together in the second piece, then none for
        // about two pieces, then one more; the lines before the first take
        // the starting pointing.
        if (line == 1500) out << "azDeg 170.0 elDeg 50.0\n";
        if (line == 1501 || line == 1502) out << "  azDeg 171.5 elDeg 51.25  \n";
        if (line == 4100) out << "azDeg 200.0 elDeg 70.0\n";
        if (line % 397 == 0) out << "# a comment line\n\n   \n";
        if (badTimes && (line == 1000 || line == 4500))
            out << "2024-03-01Tbad" << line << " 1.0 2.0\n";
        const int seconds = line * 10;  // within the one day
        char time[32];
        std::snprintf(time, sizeof time, "2024-03-01T%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
        out << time;
        for (int bin = 0; bin < kBins; ++bin) {
            const double v = 20.0 + 80.0 * bin / kBins + double((line * 131 + bin * 17) % 1000) / 997.0;
            std::snprintf(value, sizeof value, " %.3f", v);
            out << value;
        }
        if (line % 10 == 9) out << " REF";
        out << (line >= 2000 && line < 2300 ? "\r\n" : "\n");
    }
}

// Runs qvMerk without plots on ../obs in folder; returns its exit code.
int condense(const fs::path& folder, const std::string& prefix, const std::string& arguments = "") {
    fs::create_directories(folder);
    return qvtest::runShell("cd '" + folder.string() + "' && " + prefix + QV_MERK_PROGRAM +
                            " ../obs -qvMerkPlotRangeL 999 999 " + arguments + " > console.txt 2>&1");
}

TEST(ReaderPiecesEndToEnd, ALargeFileReadsAsOnOneProcessor) {
    if (qvtest::runShell("taskset -c 0 true > /dev/null 2>&1") != 0) GTEST_SKIP() << "no taskset";
    const fs::path scratch = qvtest::freshTestFolder();
    fs::create_directories(scratch / "obs");
    writeLargeFile(scratch / "obs" / "pieces.txt", false);
    EXPECT_EQ(condense(scratch / "one", "taskset -c 0 "), 0);
    EXPECT_EQ(condense(scratch / "all", ""), 0);
    const std::string console = readText(scratch / "all" / "console.txt");
    EXPECT_NE(console.find("data file = 0"), std::string::npos) << console.substr(0, 2000);
    for (const char* name : {"console.txt", "pieces.qvb", "pieces_qvMerkStudy.txt"}) {
        const std::string one = readText(scratch / "one" / name), all = readText(scratch / "all" / name);
        EXPECT_FALSE(all.empty()) << name;
        EXPECT_TRUE(withoutClock(one) == withoutClock(all)) << name;
    }
}

// Lines outside the -qvMerkRawSamplesUseL window are passed over, bad or not;
// the first bad line inside it stops the run, named by its own time word
// (the second of the file's bad lines here, in a later piece).
TEST(ReaderPiecesEndToEnd, ABadTimeInALaterPieceStopsTheRunWithItsOwnWord) {
    if (qvtest::runShell("taskset -c 0 true > /dev/null 2>&1") != 0) GTEST_SKIP() << "no taskset";
    const fs::path scratch = qvtest::freshTestFolder();
    fs::create_directories(scratch / "obs");
    writeLargeFile(scratch / "obs" / "pieces.txt", true);
    const std::string window = "-qvMerkRawSamplesUseL 2600 9999";
    EXPECT_EQ(condense(scratch / "one", "taskset -c 0 ", window), 1);
    EXPECT_EQ(condense(scratch / "all", "", window), 1);
    const std::string one = readText(scratch / "one" / "console.txt"), all = readText(scratch / "all" / "console.txt");
    EXPECT_NE(all.find("can not read time '2024-03-01Tbad4500'"), std::string::npos) << all.substr(all.size() - 600);
    EXPECT_TRUE(withoutClock(one) == withoutClock(all));
}

}  // namespace
