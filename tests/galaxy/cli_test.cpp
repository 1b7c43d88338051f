// qvBrin end to end: help, command words and defaults files, the plot gate
// with its countdown, the files of plots 510 and 519, and an output that
// names an input.
#include <gtest/gtest.h>

#include <filesystem>

#include "explorer_common/explorer_options.h"
#include "galaxy/settings.h"
#include "galaxy/velocity_counts.h"
#include "runtime/text.h"
#include "galaxy_fixtures.h"

namespace {

using galtest::endsWith;
using galtest::fatalTail;
using galtest::runBrin;
using qvtest::ScratchDir;

// The generator's path comes from a macro that this code does not define, so the target compiles
// only when the build supplies it. The archives that these tests read are made by running that
// program.
const std::string kGalGen = QV_GALGEN_PATH;

// The "plotting" lines of a run, in order.
std::vector<std::string> plottingLines(const std::string& out) {
    // A line counts only with a space on both sides of "plotting". The whole line is kept, so a
    // comparison covers the countdown number, the file name, the closing bar and the order
    // together.
    std::vector<std::string> found;
    for (const std::string& line : galtest::splitLines(out))
        if (line.find(" plotting ") != std::string::npos) found.push_back(line);
    return found;
}

// A small model archive "aGal.npz" in dir.
void modelArchive(const ScratchDir& dir, std::vector<std::string> extra = {}) {
    // From -180 to 180 in steps of 5 gives 360 / 5 + 1 = 73 longitudes with data. Other tests rely
    // on this: "73 of 361" in the edge runs, 73 plots of the 710 kind, and 22 as a longitude
    // without spectra.
    std::vector<std::string> words = {"-bins", "32", "-lons", "-180", "180", "5"};
    words.insert(words.end(), extra.begin(), extra.end());
    // The name word must stay last, after any extra options. It starts the generated file's name,
    // so "a" gives "ap00.0Gal.npz", which is then renamed to the shorter name the tests pass to
    // qvBrin.
    words.push_back("a");
    const qvtest::RunResult made = qvtest::runProgram(kGalGen, words, dir.path);
    // ASSERT_EQ needs a function that returns void, and on failure it leaves only this helper, not
    // the test that called it. The generator's output is attached so that the cause shows up
    // before the failures that follow from it.
    ASSERT_EQ(made.exitCode, 0) << made.out;
    std::filesystem::rename(dir / "ap00.0Gal.npz", dir / "aGal.npz");
}

// No archive is made here, although one case names aGal.npz: the help has to end the run before
// any input is opened. "--H" and "-HELP" show that letter case does not matter, and the unknown
// option after "-HELP" shows that words behind a help word are not judged.
TEST(QvBrinCommandLine, HelpWordsAndAnEmptyLinePrintTheHelpAfterTheDefaultsFiles) {
    ScratchDir dir;
    // The expected text is built from the program's own option record, so a changed option needs
    // no change here. What is tested is that the help appears, where it appears and that the exit
    // code is 0, not its wording.
    const std::string help = qv::helpText(qvbrin::qvBrinProgram());
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {}, {"-help"}, {"-h"}, {"--help"}, {"--H"}, {"aGal.npz", "-HELP", "-qvBrinNoSuchOption"}}) {
        const qvtest::RunResult run = runBrin(words, dir.path);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(endsWith(run.out, "\n   qvBrinArgumentsCommandLine ===============\n" + help)) << run.out;
        // The defaults stage announces its file although the folder holds none, which shows that
        // it ran before the command line was looked at.
        EXPECT_NE(run.out.find("qvBrinArgumentsFile(qvDefaults.txt) ==============="), std::string::npos);
    }
}

// Most of the successful cases use a range that holds no plot, such as 7 to 8, 0 to 0 or the
// reversed 5 to 1, so they test the reading of words without the cost of drawing.
TEST(QvBrinCommandLine, WordsAndTheirOutcomes) {
    struct Case {
        std::vector<std::string> words;
        int exitCode;
        std::string expected;  // a fatal message, or a text the output holds
    };
    // Option words match in any letter case, and the fatal messages quote them in lower case.
    // Words such as "-qXyz" and "-qvqv" are passed over, while "-qvq", a lone "-" and unknown
    // qvBrin words are fatal. "#note" ends the command line, so the bad option and "nodir" behind
    // it do no harm. A missing value is fatal after "-qvBrinThreads" but not after a closing
    // "-qvDefaultsFile". The second and third edge levels lose their fraction towards zero: 20.9
    // becomes 20 and -3.7 becomes -3.
    const Case cases[] = {
        {{"aGal.npz", "--qvBrinPlotRangeL", "7", "8"}, 0, "   qvBrinPlotRangeL = [7, 8]\n"},
        {{"aGal.npz", "-QVBRINPLOTRANGEL", "5", "1"}, 0, "   qvBrinPlotRangeL = [5, 1]\n"},
        {{"-qXyz", "aGal.npz", "-qvqvAnything", "-qvBrinPlotRangeL", "0", "0"}, 0, " VelNpz_Qty   = 1\n"},
        {{"aGal.npz", "-qvBrinNoSuchOption"}, 1, "Command line has this unrecognized first word:\n-qvbrinnosuchoption"},
        {{"aGal.npz", "-qvqv"}, 0, " VelNpz_Qty   = 1\n"},
        {{"aGal.npz", "-qvq"}, 1, "Command line has this unrecognized first word:\n-qvq"},
        {{"aGal.npz", "-"}, 1, "Command line has this unrecognized first word:\n-"},
        {{"aGal.npz", "-qvBrinPlotRangeL", "0", "0", "#note", "-qvBrinNoSuchOption", "nodir"}, 0, "   qvBrinPlotRangeL = [0, 0]\n"},
        {{"aGal.npz", "-qvBrinThreads"}, 1, "Missing value after -qvbrinthreads"},
        {{"aGal.npz", "-qvBrinPlotRangeL", "500"}, 1, "Missing value after -qvbrinplotrangel"},
        {{"aGal.npz", "-qvBrinVelGLonEdgeLevelL", "1.5", "20.9", "-3.7", "-qvBrinPlotRangeL", "0", "0"},
         0,
         "\n qvBrinVelGLonEdgeLevelL = [1.5, 20, -3]\n qvBrinPlotRangeL = [0, 0]\n"},
        {{"aGal.npz", "-qvBrinPlotRangeL", "0", "0", "-qvBrin61XGain", "2.5", "-qvBrinDispGrid", "3", "-qvTKObsName",
          "Lab", "-qvBrin540edgesUFile", "u.txt"},
         0,
         "\n   qvTKObsName = Lab\n\n   qvBrin510Csv = 0\n   qvBrin540edgesUFile = u.txt\n   qvBrin540edgesLFile = \n"
         "   qvBrinVelGLonEdgeLevelL = [1.01, 20, 160]\n\n   qvBrin61XGain           = 2.5\n\n"
         "   qvBrinPlotRangeL = [0, 0]\n   qvBrinDispGrid   = 3\n"},
        // Extreme values: the edge levels' whole parts beyond int64 (and NaN) read as its smallest value, and
        // the edge search still runs.
        {{"aGal.npz", "-qvBrinVelGLonEdgeLevelL", "nan", "inf", "-9223372036854775808", "-qvBrinPlotRangeL", "540",
          "540", "-qvBrinThreads", "9223372036854775807"},
         0,
         "\n qvBrinVelGLonEdgeLevelL = [nan, -9223372036854775808, -9223372036854775808]\n"},
        {{"aGal.npz", "-qvBrinVelGLonEdgeLevelL", "-inf", "9223372036854775807", "nan", "-qvBrinPlotRangeL",
          "-9223372036854775808", "-9223372036854775808"},
         0,
         "\n qvBrinVelGLonEdgeLevelL = [-inf, -9223372036854775808, -9223372036854775808]\n"},
        {{"aGal.npz", "-qvDefaultsFile", "more.txt"}, 0, "\n   qvBrinArgumentsFile(more.txt) ===============\n      success opening more.txt\n"},
        {{"aGal.npz", "-qvBrinPlotRangeL", "0", "0", "-qvDefaultsFile"}, 0, " VelNpz_Qty   = 1\n"},
    };
    ScratchDir dir;
    // One archive and one folder serve all the cases, so files drawn by an earlier case are still
    // there for later ones. The checks below therefore look at the printed output and not at which
    // plots exist.
    modelArchive(dir);
    // The reversed range keeps the case that reads this file from drawing anything.
    qvtest::writeFile(dir / "more.txt", "-qvBrinPlotRangeL 5 1\n");
    for (const Case& c : cases) {
        const qvtest::RunResult run = runBrin(c.words, dir.path);
        std::string words;
        for (const std::string& w : c.words) words += w + " ";
        EXPECT_EQ(run.exitCode, c.exitCode) << words << "\n" << run.out;
        // A fatal message must be the very last thing printed, so it is compared with the end of
        // the output. For a successful run the expected text may stand anywhere, since reports
        // follow it.
        if (c.exitCode == 1)
            EXPECT_TRUE(endsWith(run.out, fatalTail(c.expected))) << words << "\n" << run.out;
        else
            EXPECT_NE(run.out.find(c.expected), std::string::npos) << words << "\n" << run.out;
        // Checked after failed runs as well as good ones: a fatal exit must not leave a
        // half-written temporary file behind.
        EXPECT_EQ(qvtest::temporaryFilesIn(dir.path), std::vector<std::string>{}) << words;
    }
}

TEST(QvBrinCommandLine, DefaultsFileTakesOwnOptionsPassesOverOthersAndStopsOnUnknownOwnWords) {
    ScratchDir dir;
    modelArchive(dir);
    // The file mixes four kinds of line: a comment, options of other programs and a plain word
    // that must be passed over, a nested defaults file that must not be opened, and options that
    // qvBrin takes. The shared "-qvTKObsName" is taken although it lacks the qvBrin prefix, and
    // the range is matched in capitals.
    qvtest::writeFile(dir / "qvDefaults.txt",
                      "# comment\n-qvMerkRefMode 30\n-qvDefaultsFile nested.txt\n-qvTKObsLat 40\n"
                      "-qvTKObsName Hill\n-QVBRINPLOTRANGEL 0 0\nnotAnOption 1\n");
    // If this file were read, its range of 1 to 2 could replace the 0 to 0 that is expected below,
    // and its name would appear in a heading.
    qvtest::writeFile(dir / "nested.txt", "-qvBrinPlotRangeL 1 2\n");
    qvtest::RunResult run = runBrin({"aGal.npz"}, dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("   qvTKObsName = Hill\n"), std::string::npos);
    EXPECT_NE(run.out.find("   qvBrinPlotRangeL = [0, 0]\n"), std::string::npos);
    EXPECT_EQ(run.out.find("nested.txt)"), std::string::npos);  // defaults files do not nest
    // The command line comes after the defaults files.
    run = runBrin({"aGal.npz", "-qvTKObsName", "Other"}, dir.path);
    // The defaults file still says Hill, so finding Other proves that the later command line wins.
    EXPECT_NE(run.out.find("      fileObsName =  Other\n"), std::string::npos);

    // The option stands alone on its line. Its value must come from the same line, so this is a
    // fatal error, as it would be at the end of a command line.
    qvtest::writeFile(dir / "qvDefaults.txt", "-qvTKObsName\n");
    run = runBrin({"aGal.npz"}, dir.path);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(endsWith(run.out, fatalTail("Missing value after -qvtkobsname"))) << run.out;

    // An unknown word with qvBrin's own prefix is fatal, unlike the foreign options above. The
    // message quotes the whole line with its letter case kept, whereas the command line's message
    // shows only the word, in lower case.
    qvtest::writeFile(dir / "qvDefaults.txt", "-qvBrinBogus 1 2\n");
    run = runBrin({"aGal.npz"}, dir.path);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(endsWith(run.out, fatalTail("Defaults file ( qvDefaults.txt )\n has this line's unrecognized first "
                                            "word:\n-qvBrinBogus 1 2")))
        << run.out;
}

// Both ends of the range are inclusive, so 540 to 540 draws exactly one plot. The CSV file needs
// two things at once: plot 510 within the range and qvBrin510Csv set to 1. The cases with only one
// of the two list it as not made.
TEST(QvBrinRun, PlotRangeGatesThePlotsAndTheirFilesWithTheCountdown) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> plotting;
        // Both file lists are samples, not the folder's full contents. The plotting lines are the
        // complete record of what was drawn.
        std::vector<std::string> made;
        std::vector<std::string> notMade;
    };
    // The announcements of plots numbered below 600 close with the long bar, those from 601 on
    // with the short one.
    const std::string r32 = " ================================";
    const std::string r12 = " ============";
    // Not const, because the 710 lines are appended to the first case below. The first 15
    // candidates, 510 to 580, lower the countdown whether drawn or not: 540 is the ninth, so it
    // shows 25 - 9 = 16 in a full run and also when drawn alone. After all 15 the count is 10, so
    // the next plot that lowers it shows 9, be it 601, 605 or 610. The lines follow drawing order,
    // in which 519 comes before 516.
    Case cases[] = {
        {{},
         {"  24 plotting qvBrin510velGLon.png" + r32, "  23 plotting qvBrin519velGLonCount.png" + r32,
          "  22 plotting qvBrin516velGLonAvg.png" + r32, "  21 plotting qvBrin517velGLonMax.png" + r32,
          "  20 plotting qvBrin520velGLonPolarI.png" + r32, "  19 plotting qvBrin521velGLonPolarD.png" + r32,
          "  18 plotting qvBrin529velGLonPolarCount.png" + r32, "  17 plotting qvBrin530galDecGLon.png" + r32, "  16 plotting qvBrin540velGLonEdgesB_1.0100.png" + r32,
          "  15 plotting qvBrin541velGLonEdges_1.0100.png" + r32, "  14 plotting qvBrin550galRot_1.0100.png" + r32,
          "  13 plotting qvBrin559planetRot.png" + r32, "  12 plotting qvBrin560galMass_1.0100.png" + r32,
          "  11 plotting qvBrin570galArmsSun.png" + r32, "  10 plotting qvBrin580galArmsGC.png" + r32,
          "  9 plotting qvBrin601gLonSpectra.png" + r12, "  8 plotting qvBrin602gLonSpectra.png" + r12,
          "  7 plotting qvBrin603gLonSpectra.png" + r12, "  6 plotting qvBrin604gLonSpectra.png" + r12,
          "  5 plotting qvBrin605gLonSpectra.png" + r12, "  4 plotting qvBrin610gLonSpectraCascade.png" + r12,
          "  3 plotting qvBrin611gLonSpectraCascade.png" + r12, "  2 plotting qvBrin612gLonSpectraCascade.png" + r12,
          "  1 plotting qvBrin613gLonSpectraCascade.png" + r12, "  0 plotting qvBrin614gLonSpectraCascade.png" + r12},
         {"qvBrin510velGLon.png", "qvBrin520velGLonPolarI.png", "qvBrin521velGLonPolarD.png",
          "qvBrin529velGLonPolarCount.png", "qvBrin601gLonSpectra.png", "qvBrin605gLonSpectra.png",
          "qvBrin614gLonSpectraCascade.png", "qvBrin710gLonDegP180_000ByFreqBinAvg.png",
          "qvBrin710gLonDegP180_360ByFreqBinAvg.png", "qvBrin519velGLonCount.png", "qvBrin519velGLonCount.txt", "qvBrin530galDecGLon.png",
          "qvBrin516velGLonAvg.png", "qvBrin517velGLonMax.png", "qvBrin540edgesUFileOut.txt",
          "qvBrin540edgesLFileOut.txt", "qvBrin540velGLonEdgesB_1.0100.png", "qvBrin541velGLonEdges_1.0100.png",
          "qvBrin550galRot_1.0100.png", "qvBrin559planetRot.png", "qvBrin560galMass_1.0100.png",
          "qvBrin570galArmsSun.png", "qvBrin580galArmsGC.png"},
         {"qvBrin510velGLonMsh.csv"}},
        // The edge stage runs for 540 alone; 540 is the ninth candidate.
        {{"-qvBrinPlotRangeL", "540", "540"},
         {"  16 plotting qvBrin540velGLonEdgesB_1.0100.png" + r32},
         {"qvBrin540edgesUFileOut.txt", "qvBrin540edgesLFileOut.txt"},
         {"qvBrin559planetRot.png"}},
        {{"-qvBrinPlotRangeL", "530", "530", "-qvBrin510Csv", "1"},
         {"  17 plotting qvBrin530galDecGLon.png" + r32},
         {"qvBrin530galDecGLon.png"},
         {"qvBrin510velGLon.png", "qvBrin510velGLonMsh.csv", "qvBrin519velGLonCount.txt"}},
        {{"-qvBrinPlotRangeL", "510", "510", "-qvBrin510Csv", "1"},
         {"  24 plotting qvBrin510velGLon.png" + r32},
         {"qvBrin510velGLon.png", "qvBrin510velGLonMsh.csv"},
         {"qvBrin519velGLonCount.txt"}},
        {{"-qvBrinPlotRangeL", "519", "519"},
         {"  23 plotting qvBrin519velGLonCount.png" + r32},
         {"qvBrin519velGLonCount.png", "qvBrin519velGLonCount.txt"},
         {"qvBrin510velGLon.png"}},
        // The arm maps only: no edge stage, no spectra blocks.
        {{"-qvBrinPlotRangeL", "570", "600"},
         {"  11 plotting qvBrin570galArmsSun.png" + r32, "  10 plotting qvBrin580galArmsGC.png" + r32},
         {"qvBrin570galArmsSun.png", "qvBrin580galArmsGC.png"},
         {"qvBrin510velGLon.png", "qvBrin540edgesUFileOut.txt"}},
        {{"-qvBrinPlotRangeL", "5", "1"}, {}, {}, {"qvBrin510velGLon.png", "qvBrin519velGLonCount.txt"}},
        // The block of 601 to 604 lowers the countdown for each of its plots.
        {{"-qvBrinPlotRangeL", "603", "603"},
         {"  7 plotting qvBrin603gLonSpectra.png" + r12},
         {"qvBrin603gLonSpectra.png"},
         {"qvBrin601gLonSpectra.png", "qvBrin605gLonSpectra.png"}},
        {{"-qvBrinPlotRangeL", "601", "602"},
         {"  9 plotting qvBrin601gLonSpectra.png" + r12, "  8 plotting qvBrin602gLonSpectra.png" + r12},
         {"qvBrin601gLonSpectra.png", "qvBrin602gLonSpectra.png"},
         {"qvBrin603gLonSpectra.png"}},
        // Outside its range the block of 601 to 604 leaves the countdown alone,
        // and 605 lowers it only when drawn.
        {{"-qvBrinPlotRangeL", "605", "610"},
         {"  9 plotting qvBrin605gLonSpectra.png" + r12, "  8 plotting qvBrin610gLonSpectraCascade.png" + r12},
         {"qvBrin605gLonSpectra.png", "qvBrin610gLonSpectraCascade.png"},
         {"qvBrin611gLonSpectraCascade.png"}},
        {{"-qvBrinPlotRangeL", "610", "610"},
         {"  9 plotting qvBrin610gLonSpectraCascade.png" + r12},
         {"qvBrin610gLonSpectraCascade.png"},
         {"qvBrin605gLonSpectra.png"}},
        {{"-qvBrinPlotRangeL", "615", "709"}, {}, {}, {"qvBrin614gLonSpectraCascade.png"}},
    };
    // The whole range ends with one 710 plot per longitude with spectra (every
    // fifth degree from -180 to 180), counting down from 73 to 1.
    for (int k = 0; k <= 72; ++k)
        cases[0].plotting.push_back("  " + std::to_string(73 - k) + " plotting " +
                                    qv::formatString("qvBrin710gLonDegP180_%03dByFreqBinAvg.png", 5 * k) + r12);
    for (const Case& c : cases) {
        // Each case gets a fresh folder. With a shared one, a picture left by an earlier case
        // could satisfy the made list or break the notMade list.
        ScratchDir dir;
        modelArchive(dir);
        std::vector<std::string> words = c.words;
        // The archive comes after the options here, while other tests put it first. Each option
        // must therefore take exactly its own values and leave the file name as an input.
        words.push_back("aGal.npz");
        const qvtest::RunResult run = runBrin(words, dir.path);
        ASSERT_EQ(run.exitCode, 0) << run.out;
        // Comparing the whole list also catches surplus plots, a wrong order and a wrong
        // countdown, which a search for single lines would miss.
        EXPECT_EQ(plottingLines(run.out), c.plotting) << run.out;
        for (const std::string& name : c.made) EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
        for (const std::string& name : c.notMade) EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
        EXPECT_NE(run.out.find("\n qvBrinPlotRangeL = ["), std::string::npos);  // the closing report
        EXPECT_NE(run.out.find(" took "), std::string::npos);
        // The revision line, an empty line, then the banner after five newlines.
        EXPECT_TRUE(endsWith(run.out, std::string(" programRevision = ") + qvbrin::kQvBrinRevisionText + "\n\n\n" +
                                          qv::kExplorerClosingBanner + "\n"))
            << run.out;
    }
}

TEST(QvBrinRun, CountFileOfAThreeLongitudeArchive) {
    ScratchDir dir;
    // Longitudes -180, 0 and 180 with 3, 10 and 4 spectra.
    const qvtest::RunResult made =
        qvtest::runProgram(kGalGen, {"-bins", "16", "-lons", "-180", "180", "180", "-spectra", "3", "13", "t"}, dir.path);
    ASSERT_EQ(made.exitCode, 0) << made.out;
    const qvtest::RunResult run = runBrin({"tp00.0Gal.npz", "-qvBrinPlotRangeL", "519", "519"}, dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("                         velGLonP180CountNonzero = 3 of 361\n\n"), std::string::npos);
    // One entry per degree, indexed by longitude + 180: -180 lies at 0, 0 at 180 and 180 at 360.
    // Longitudes without spectra stay at zero.
    qv::Int64Array counts(361, 0);
    counts[0] = 3;
    counts[180] = 10;
    counts[360] = 4;
    const std::string text = qvtest::readFile(dir / "qvBrin519velGLonCount.txt");
    // This compares the file with the program's own formatter applied to the known counts, so it
    // proves the counts, not the layout. The literal lines below pin the layout itself.
    EXPECT_EQ(text, qvbrin::velGLonCountFileText(counts));
    const std::vector<std::string> lines = galtest::splitLines(text);
    EXPECT_EQ(lines[3], "-180      3   180  ###");
    EXPECT_EQ(lines[183], "0000     10  0000  ##########");
    EXPECT_EQ(lines[363], " 180      4   180  ####");
    // Longitudes -180 and 180 are the same direction, and both are written as G180. The count
    // tells them apart: the entry with 4 spectra closes the file, and the one with 3 comes first
    // after the data collection heading.
    EXPECT_TRUE(endsWith(text, ": G180    * have     4\n:600\n:240\n:060\n*\n"));
    EXPECT_NE(text.find("15 min data collection\n\n: G180    * have     3\n"), std::string::npos);
}

TEST(QvBrinRun, AnOutputThatIsAnInputStopsTheRunAndTheArchiveStays) {
    ScratchDir dir;
    modelArchive(dir);
    // The archive's bytes are kept because the message alone would not show whether the file had
    // already been truncated or overwritten through the link.
    const std::string before = qvtest::readFile(dir / "aGal.npz");
    std::filesystem::create_symlink(dir / "aGal.npz", dir / "qvBrin510velGLonMsh.csv");
    const qvtest::RunResult run = runBrin({"aGal.npz", "-qvBrin510Csv", "1", "-qvBrinPlotRangeL", "510", "510"}, dir.path);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(endsWith(run.out, fatalTail("Can not write qvBrin510velGLonMsh.csv over an input file"))) << run.out;
    EXPECT_EQ(qvtest::readFile(dir / "aGal.npz"), before);
    // A picture's name too.
    std::filesystem::create_hard_link(dir / "aGal.npz", dir / "qvBrin530galDecGLon.png");
    // A hard link is a second name for the same file and has no target to resolve, so comparing
    // resolved paths would not reveal it. The symbolic link from the first half is still in place
    // but does not matter, as this run asks for no CSV file.
    const qvtest::RunResult picture = runBrin({"aGal.npz", "-qvBrinPlotRangeL", "530", "530"}, dir.path);
    EXPECT_EQ(picture.exitCode, 1);
    EXPECT_TRUE(endsWith(picture.out, fatalTail("Can not write qvBrin530galDecGLon.png over an input file")))
        << picture.out;
    EXPECT_EQ(qvtest::readFile(dir / "aGal.npz"), before);
}

// The edge files: written by one run, read back by the next with the
// edge-file options, they give the same files again.
TEST(QvBrinEdges, EdgeFilesRoundTripThroughTheEdgeFileOptions) {
    ScratchDir dir;
    modelArchive(dir);
    // This range covers the five plots that depend on the edge stage or stand among them (540,
    // 541, 550, 559 and 560) and stops short of the arm maps at 570.
    const std::vector<std::string> range = {"-qvBrinPlotRangeL", "540", "569"};
    std::vector<std::string> words = range;
    words.push_back("aGal.npz");
    const qvtest::RunResult first = runBrin(words, dir.path);
    ASSERT_EQ(first.exitCode, 0) << first.out;
    // Without the edge-file options the file names are empty. That is reported as no error with
    // zero values read, and the edges are then searched for in the spectra.
    EXPECT_NE(first.out.find("      no error opening \n      len(velGLonUEdgeFile) = 0\n\n"
                             "      no error opening \n      len(velGLonLEdgeFile) = 0\n"
                             "                         velGLonP180CountNonzero = 73 of 361\n"),
              std::string::npos)
        << first.out;
    const std::string upper = qvtest::readFile(dir / "qvBrin540edgesUFileOut.txt");
    const std::string lower = qvtest::readFile(dir / "qvBrin540edgesLFileOut.txt");
    ASSERT_EQ(galtest::splitLines(upper).size(), 402u);
    // The files are moved out of the way, not copied. The next run must then write its own, and
    // the comparison can not pass on leftovers of the first run.
    std::filesystem::create_directories(dir / "first");
    std::filesystem::rename(dir / "qvBrin540edgesUFileOut.txt", dir / "first/u.txt");
    std::filesystem::rename(dir / "qvBrin540edgesLFileOut.txt", dir / "first/l.txt");

    // Both files named: no statistics and no search, the same files out.
    words = range;
    words.insert(words.end(), {"aGal.npz", "-qvBrin540edgesUFile", "first/u.txt", "-qvBrin540edgesLFile", "first/l.txt"});
    const qvtest::RunResult both = runBrin(words, dir.path);
    ASSERT_EQ(both.exitCode, 0) << both.out;
    EXPECT_NE(both.out.find("      no error opening first/u.txt\n      len(velGLonUEdgeFile) = 361\n\n"
                            "      no error opening first/l.txt\n      len(velGLonLEdgeFile) = 361\n\n"),
              std::string::npos)
        << both.out;
    // The velGLonP180Max report belongs to the statistics for the edge search, so its absence
    // shows that no search took place. It is back below, where only one side is named.
    EXPECT_EQ(both.out.find("velGLonP180Max"), std::string::npos);
    EXPECT_EQ(qvtest::readFile(dir / "qvBrin540edgesUFileOut.txt"), upper);
    EXPECT_EQ(qvtest::readFile(dir / "qvBrin540edgesLFileOut.txt"), lower);
    // The plots of the run are the same plots.
    EXPECT_EQ(plottingLines(both.out), plottingLines(first.out));

    // One side named: the other side is searched again.
    qvtest::writeFile(dir / "short.txt", "# two values\n-5 nan\n");
    words = range;
    words.insert(words.end(), {"aGal.npz", "-qvBrin540edgesLFile", "short.txt"});
    const qvtest::RunResult one = runBrin(words, dir.path);
    ASSERT_EQ(one.exitCode, 0) << one.out;
    EXPECT_NE(one.out.find("velGLonP180Max"), std::string::npos);
    // The upper side has to equal the first run's search result, so the values given for the lower
    // side must not influence it.
    EXPECT_EQ(qvtest::readFile(dir / "qvBrin540edgesUFileOut.txt"), upper);
    const std::vector<std::string> lowerLines = galtest::splitLines(qvtest::readFile(dir / "qvBrin540edgesLFileOut.txt"));
    // The first value line belongs to longitude -180. The two values share one input line, so
    // values are split at blanks, and the comment line is skipped. The third entry had no value in
    // the file: a short list is filled up with nan to the full 361.
    EXPECT_EQ(lowerLines[3], "-5.000000");
    EXPECT_EQ(lowerLines[4], "nan");
    EXPECT_EQ(lowerLines[5], "nan");
}

// All upper edges NaN (empty edge files) and all exactly zero.
TEST(QvBrinEdges, AllNanEdgesStillDrawAndAllZeroEdgesSkipTheirPlots) {
    ScratchDir dir;
    modelArchive(dir);
    // A file without values is accepted and leaves all 361 edges nan, by the same filling as for a
    // short list.
    qvtest::writeFile(dir / "empty.txt", "");
    const qvtest::RunResult nan = runBrin({"aGal.npz", "-qvBrinPlotRangeL", "540", "569", "-qvBrin540edgesUFile",
                                           "empty.txt", "-qvBrin540edgesLFile", "empty.txt"},
                                          dir.path);
    ASSERT_EQ(nan.exitCode, 0) << nan.out;
    const std::string r32 = " ================================";
    const std::vector<std::string> drawn = {"  16 plotting qvBrin540velGLonEdgesB_1.0100.png" + r32,
                                            "  15 plotting qvBrin541velGLonEdges_1.0100.png" + r32,
                                            "  14 plotting qvBrin550galRot_1.0100.png" + r32,
                                            "  13 plotting qvBrin559planetRot.png" + r32,
                                            "  12 plotting qvBrin560galMass_1.0100.png" + r32};
    EXPECT_EQ(plottingLines(nan.out), drawn);
    // The report lines are indented by 25 blanks. With nothing but nan to compare, the Q1 maxima
    // print as -1e+300, while galGasRadiusKpc.max() prints nan.
    const std::string b25(25, ' ');
    for (const std::string& line :
         {b25 + "velGLonUEdgeQ1Max = -1e+300 at glon = -1\n", b25 + "galGasRadiusKpc.max() = nan\n",
          b25 + "galGasVelMaxKmQ1Max = -1e+300 at glon = 0\n", b25 + "galMassSolarMassesQ1Max = -1e+300 at glon = 0\n",
          b25 + "np.nanmax(galMassKg) / 1.98e30 = -1e+300 solar masses\n"})
        EXPECT_NE(nan.out.find(line), std::string::npos) << line << nan.out;
    // The y range 0 .. 1.1 x -1e300 still gives pictures.
    for (const char* name : {"qvBrin550galRot_1.0100.png", "qvBrin560galMass_1.0100.png"})
        EXPECT_GT(std::filesystem::file_size(dir / name), 1000u) << name;
    // The nan edges must also be written out as nan, so the file can be read back as the same
    // edges.
    EXPECT_NE(qvtest::readFile(dir / "qvBrin540edgesUFileOut.txt").find("+000\nnan\n"), std::string::npos);

    // Exactly 361 zeros fill every longitude, so no nan is added. Only the upper side is given.
    std::string zeros;
    for (int k = 0; k < 361; ++k) zeros += "0\n";
    qvtest::writeFile(dir / "zeros.txt", zeros);
    const qvtest::RunResult zero =
        runBrin({"aGal.npz", "-qvBrinPlotRangeL", "540", "569", "-qvBrin540edgesUFile", "zeros.txt"}, dir.path);
    ASSERT_EQ(zero.exitCode, 0) << zero.out;
    // Plots 540 and 559 remain, and 541, 550 and 560 are skipped. The two lines are the same as in
    // the full list, with 16 and 13, so skipped plots still lower the countdown.
    EXPECT_EQ(plottingLines(zero.out), (std::vector<std::string>{drawn[0], drawn[3]}));
}

TEST(QvBrinEdges, EdgeStageFailures) {
    ScratchDir dir;
    modelArchive(dir);
    // A missing file and a directory (".") must give the same message form. In the last case the
    // message names the nearest longitudes with data on both sides of 22, which are 20 and 25 in
    // an archive with steps of 5.
    const struct {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{"aGal.npz", "-qvBrin540edgesUFile", "nope.txt"}, "   Error in opening file or reading nope.txt file."},
        {{"aGal.npz", "-qvBrin540edgesLFile", "."}, "   Error in opening file or reading . file."},
        // Longitude 22 has no spectra (the archive holds every fifth degree).
        {{"aGal.npz", "-qvBrinVelGLonEdgeLevelL", "1.01", "22", "160"},
         "   Error: qvBrinVelGLonEdgeLevelL[1] (22) value is invalid.\n"
         "          qvBrinVelGLonEdgeLevelL = [1.01, 22, 160]\n"
         "          No data is available for gLon = 22 degrees.\n"
         "          Closest gLon with data are 20 and 25 degrees.\n"
         "          Try one of those ?"},
    };
    for (const auto& c : cases) {
        const qvtest::RunResult run = runBrin(c.words, dir.path);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(endsWith(run.out, fatalTail(c.message))) << run.out;
        EXPECT_EQ(qvtest::temporaryFilesIn(dir.path), std::vector<std::string>{});
    }
    // An output that can not be opened.
    std::filesystem::create_directories(dir / "qvBrin540edgesLFileOut.txt/x");
    // A directory with something in it now has the output's name, so the file can neither be
    // opened for writing nor moved into place. The run must still end with its fatal message and
    // no temporary file left.
    const qvtest::RunResult blocked = runBrin({"aGal.npz", "-qvBrinPlotRangeL", "540", "540"}, dir.path);
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_TRUE(endsWith(blocked.out, fatalTail("Can not open \n qvBrin540edgesLFileOut.txt"))) << blocked.out;
    EXPECT_EQ(qvtest::temporaryFilesIn(dir.path), std::vector<std::string>{});
}

}  // namespace
