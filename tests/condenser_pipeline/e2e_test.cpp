// End to end: qvMerk on a generated observation with REF samples runs the
// reference split, the Ant and Ref cleaning, AntB, AntRA, AntRB and the
// signal selection. An independent numpy model of the observation rebuilds
// the four frequency studies, which the console must hold exactly, and checks
// that the .qvb file has one row per remaining Ant sample; the plots of these
// stages are written and checked with PIL and pngcheck.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e_shell.h"
#include "tests/oracle.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing console or study file shows
// up as a failed search or count further down. Binary mode keeps NUL bytes and line ends as they
// were written.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The piece after the last NUL is kept even when it is empty, so three NULs give exactly four
// parts, and a closing NUL would add an empty fifth one to the count checked below.
std::vector<std::string> splitAtNul(const std::string& all) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = all.find('\0', start)) != std::string::npos; start = at + 1)
        parts.push_back(all.substr(start, at - start));
    parts.push_back(all.substr(start));
    return parts;
}

// Copied unchanged into each manifest line, between the picture's path and its check.
constexpr const char kFigureSize[] = "1500 2800 1200 1700";

// The programs and oracles hand their results on through files in one fresh folder, so a step
// whose output the next one needs stops the test with ASSERT, while independent findings use
// EXPECT and let the rest run.
TEST(PipelineEndToEnd, StudiesQvbRowsAndPlotsOfTheSignalStages) {
    const std::string scratch = qvtest::freshTestFolder();
    ASSERT_EQ(qvtest::runShell(std::string(QV_SAMPLE_OBS_PROGRAM) + " '" + scratch +
                               "/obs' --samples 150 --bins 96 --seed 7 --files 2 > '" + scratch +
                               "/sampleobs.txt' 2>&1"),
              0);
    const std::string plotsOfTheseStages =
        " -qvMerkPlotRangeL 2 77 -qvMerkPlotRangeL 201 277 -qvMerkPlotRangeL 302 377";
    // The plucked sample 3 comes back below as the last argument of the study oracle. Change both
    // together, or the program and the model work on different samples.
    ASSERT_EQ(qvtest::runShell("cd '" + scratch + "' && " + QV_MERK_PROGRAM + " obs -qvMerkAntPluck 3" +
                               plotsOfTheseStages + " > console.txt 2>&1"),
              0)
        << scratch << "/console.txt";
    const std::string console = readText(scratch + "/console.txt");

    // The last data file names the outputs.
    std::vector<std::string> dataFiles;
    for (const fs::directory_entry& e : fs::directory_iterator(scratch + "/obs"))
        dataFiles.push_back(e.path().filename().string());
    // A directory iterator returns its entries in no fixed order, so back() is the last data file
    // only after this sort.
    std::sort(dataFiles.begin(), dataFiles.end());
    ASSERT_EQ(dataFiles.size(), 2u);
    // The four characters cut off are the extension; the stem that is left names the .qvb file
    // handed to the oracle.
    const std::string stem = dataFiles.back().substr(0, dataFiles.back().size() - 4);

    ASSERT_EQ(qvtest::runPythonOracle(std::string(QV_PIPELINE_TEST_DIR) + "/study_oracle.py",
                                      {scratch + "/obs", "obs/" + dataFiles.back(), scratch + "/studies.txt",
                                       scratch + "/" + stem + ".qvb", "3"}),
              0);
    const std::vector<std::string> studies = splitAtNul(readText(scratch + "/studies.txt"));
    ASSERT_EQ(studies.size(), 4u);
    size_t at = 0;
    for (const std::string& s : studies) {
        // Each search starts at the previous hit, so the order of the studies is checked as well
        // as their text. After a miss the start stays where it was, and the remaining studies are
        // still looked for.
        const size_t found = console.find(s + "\n", at);
        EXPECT_NE(found, std::string::npos) << "missing in the console:\n" << s;
        at = found == std::string::npos ? at : found;
    }
    // Of 150 generated samples 15 are REF samples, which leaves 135. This count is taken before
    // the pluck of sample 3.
    EXPECT_NE(console.find("   antLen = 135\n"), std::string::npos);
    EXPECT_NE(console.find("\n     refQty = 15  so qvMerkAntXInput changed to 6 for AntRB\n\n"), std::string::npos);

    // Every plot of these stages, and only those with a number in the ranges.
    std::set<std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(scratch))
        if (e.path().extension() == ".png") files.insert(e.path().filename().string());
    const std::set<std::string> expected{
        "qvMerk002antRaw.png", "qvMerk007ant.png", "qvMerk017antMax.png", "qvMerk027ref.png",
        "qvMerk037refMax.png", "qvMerk047antB.png", "qvMerk057antBMax.png", "qvMerk061antRA.png",
        "qvMerk067antRB.png", "qvMerk077antRBMax.png", "qvMerk201ArawAvg.png", "qvMerk201GrawAntRef.png",
        "qvMerk201HtimeUtcMjdDBetweenRaw.png", "qvMerk201ItimeUtcMjdDBetweenAntRaw.png",
        "qvMerk201JtimeUtcMjdDBetweenRefRaw.png", "qvMerk201ZantFileIndex.png", "qvMerk202antRawAvg.png",
        "qvMerk207antAvg.png", "qvMerk217antMax.png", "qvMerk227refAvg.png", "qvMerk237refMax.png",
        "qvMerk241antBaseline.png", "qvMerk247antBAvg.png", "qvMerk257antBMax.png", "qvMerk261antRAAvg.png",
        "qvMerk262antRABasAvg.png", "qvMerk267antRBAvg.png", "qvMerk277antRBMax.png",
        "qvMerk302antRawByFreqAvg.png", "qvMerk307antByFreqAvg.png", "qvMerk317antByFreqMax.png",
        "qvMerk327refByFreqAvg.png", "qvMerk337refByFreqMax.png", "qvMerk347antBByFreqAvg.png",
        "qvMerk357antBByFreqMax.png", "qvMerk361antRAByFreqAvg.png", "qvMerk367antRBByFreqAvg.png",
        "qvMerk377antRBByFreqMax.png"};
    // Comparing whole sets catches a missing plot and an unwanted one alike, so a new plot
    // numbered inside the three ranges has to be added to the list above.
    EXPECT_EQ(files, expected);

    // Pictures: heat maps with many colours, lines in each stage's colour.
    const std::string manifest = scratch + "/manifest.txt";
    std::ofstream out(manifest);
    const std::pair<const char*, const char*> checks[] = {
        {"qvMerk007ant.png", "distinct=200"},          {"qvMerk037refMax.png", "distinct=200"},
        {"qvMerk067antRB.png", "distinct=200"},        {"qvMerk207antAvg.png", "colour=0000ff"},
        {"qvMerk227refAvg.png", "colour=ee82ee"},      {"qvMerk247antBAvg.png", "colour=ff0000"},
        {"qvMerk267antRBAvg.png", "colour=ffa500"},    {"qvMerk201ZantFileIndex.png", "colour=0000ff"},
        {"qvMerk327refByFreqAvg.png", "colour=ee82ee"}, {"qvMerk201JtimeUtcMjdDBetweenRefRaw.png", "colour=ee82ee"},
    };
    for (const auto& [file, check] : checks) out << scratch << "/" << file << " " << kFigureSize << " " << check << "\n";
    // The checker is a separate process, so the manifest must be flushed and closed before it
    // starts.
    out.close();
    EXPECT_EQ(qvtest::runPythonOracle(std::string(QV_PLOTS_TEST_DIR) + "/png_check.py", {manifest}), 0) << manifest;
}

TEST(PipelineEndToEnd, EveryKindOfReferenceMode) {
    const std::string scratch = qvtest::freshTestFolder();
    ASSERT_EQ(qvtest::runShell(std::string(QV_SAMPLE_OBS_PROGRAM) + " '" + scratch +
                               "/obs' --samples 60 --bins 64 --seed 3 --files 1 > '" + scratch +
                               "/sampleobs.txt' 2>&1"),
              0);
    // The antLen text is the count before the plucks and qvbRows what is left after them: mode -3
    // with pluck 0 prints 60 and writes 59 rows.
    struct Case {
        const char* options;
        const char* antLen;  // the REF marks count in mode 10 only
        int64_t qvbRows;
    };
    // The 60 samples hold 6 REF samples, so the default run keeps 54. The Ref pluck in the mode 45
    // case replaces Ref rows instead of removing them, which is why all 60 rows remain.
    const Case cases[] = {
        {"", "   antLen = 54\n", 54},
        {"-qvMerkRefMode -3 -qvMerkAntPluck 0", "   antLen = 60\n", 59},
        {"-qvMerkRefMode 2", "   antLen = 60\n", 60},
        {"-qvMerkRefMode 7", "   antLen = 60\n", 60},
        {"-qvMerkRefMode31 16.5", "   antLen = 60\n", 60},
        {"-qvMerkRefMode 41 -qvMerkAntAvgPluckFracL 0.1 0.1", "   antLen = 60\n", 50},  // 59 x 0.1 -> 5 each side
        {"-qvMerkRefMode 45 -qvMerkRefAvgPluckQtyL 2 2", "   antLen = 60\n", 60},
        {"-qvMerkRefMode30L 1420.4 1419.8 0.8", "   antLen = 60\n", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // The cases share one folder and the rows are summed over every .qvb file in it, so a file
        // left by the case before would spoil the count.
        for (const fs::directory_entry& e : fs::directory_iterator(scratch))
            if (e.path().extension() == ".qvb") fs::remove(e.path());
        ASSERT_EQ(qvtest::runShell("cd '" + scratch + "' && " + QV_MERK_PROGRAM + " obs -qvMerkPlotRangeL 900 900 " +
                                   c.options + " > console.txt 2>&1"),
                  0);
        const std::string console = readText(scratch + "/console.txt");
        EXPECT_NE(console.find(c.antLen), std::string::npos) << console.substr(0, 4000);
        EXPECT_NE(console.find("Frequency study of RefByFreqBinMax"), std::string::npos);
        int64_t rows = 0;
        for (const fs::directory_entry& e : fs::directory_iterator(scratch)) {
            if (e.path().extension() != ".qvb") continue;
            std::istringstream qvb(readText(e.path().string()));
            // Data rows are the lines that begin with a digit. The test for an empty line comes
            // first, so that its missing first character is never counted.
            for (std::string line; std::getline(qvb, line);) rows += !line.empty() && std::isdigit(line[0]) ? 1 : 0;
        }
        EXPECT_EQ(rows, c.qvbRows);
    }
}

}  // namespace
