// The qvMerk program end to end: help, settings from defaults files and the
// command line with their echo, the fatal exits of the settings stage, and
// the opening test of the output files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run_qvmerk.h"

using qvtest::RunResult;
using qvtest::ScratchDir;
using qvtest::readFile;
using qvtest::runProgram;
using qvtest::writeFile;

namespace {

// The path of the built program comes from the build as a macro. Tests that need defaults files
// beside the program run a copy of it in a scratch folder instead.
const std::string kExe = QV_MERK_PATH;
// The indent of the continuation lines in the fatal messages about values.
const std::string kB28(28, ' ');
// Marks where the command line starts to be read. The tests cut the output here, because the lines
// before it name defaults files and so vary with the scratch folder.
const std::string kCommandLineProgress = "\n   qvMerkArgumentsCommandLine ===============\n";

// The whole fatal frame: five line ends before and after the message, then the bell character and
// a last line end. Used with endsWith, it also requires that nothing is printed after the frame.
std::string fatalTail(const std::string& message) {
    return "\n\n\n\n\n ========== FATAL ERROR:  " + message + "\n\n\n\n\n\a\n";
}

// The length is compared first; without that, text.size() - tail.size() would wrap round for a
// text shorter than the tail.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A line end closes a line and does not open another: "a\n\n" gives "a" and "", with no third
// entry. The line count and the last index in expectHelpText depend on this.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The path is printed as the program names it: in full for the file beside the program, bare for
// the one in the current directory.
std::string defaultsProgress(const std::string& path) {
    return "\n   qvMerkArgumentsFile(" + path + ") ===============\n";
}

// ---------------------------------------------------------------- help

// Lines of the help body (between the two rules) that are given word for word.
const std::map<int, std::string> kQuotedHelpLines = {
    {0, "USAGE:"},
    {1, "  Windows:   qvMerk.exe [optional arguments] radioDataFileDirectories"},
    {2, "  Linux:     ./qvMerk    [optional arguments] radioDataFileDirectories"},
    {4, "  Oskavel (qvTK) qvMerk data Condenser program"},
    {5, "  to read qvFarn format .txt radio data file(s),"},
    {6, "  analyse them, optionally creating many .png plot files,"},
    {7, "  and maybe write one Gal.npz Galaxy crossing velocity data file."},
    {9, "  \"radioDataFileDirectories\" may be one or more .txt radio data files:"},
    {10, "         qvMerk  hillArray220320_05.txt"},
    {11, "         qvMerk  hillArray220320_05.txt hillArray220321_00.txt"},
    {12, "         qvMerk  hillArray22032*.txt"},
    {13, "  \"radioDataFileDirectories\" may be one or more directories:"},
    {14, "         qvMerk  hillArray2203"},
    {15, "         qvMerk  hillArray2203 hillArray2204"},
    {16, "         qvMerk  hillArray22*"},
    {17, "  \"radioDataFileDirectories\" may be a mix of .txt radio data files and directories"},
    {19, "  Arguments and \"radioDataFileDirectories\" may be in any mixed order."},
    {21, "  Arguments are read first from inside the qvMerk program,"},
    {22, "  then in order from the qvDefaults.txt in the qvMerk's directory,"},
    {23, "  then in order from the qvDefaults.txt in current directory,"},
    {24, "  then in order from the command line.  For duplicates, last read wins."},
    {26, "EXAMPLES:"},
    {52, "    -qvMerkRefMode                    (Dicke Reference sample creation method, default = 10)"},
    {53, "    -qvMerkRefMode N < 1: REF = spectrum from -Nth ANT sample"},
    {54, "    -qvMerkRefMode -1403: REF = spectrum from ANT sample number 1403"},
    {55, "    -qvMerkRefMode     0: REF = spectrum from first ANT sample, sample number 0"},
    {56, "    -qvMerkRefMode     1: REF = 1.0 (no REF, neutral spectrum)"},
    {57, "    -qvMerkRefMode     2: REF = spectrum from rawByFreqBinAvg spectrum average"},
    {58, "    -qvMerkRefMode     5: REF = the one ant spectrum at sample of minimum of antAvg"},
    {59, "    -qvMerkRefMode     7: REF = the one antB spectrum at sample of minimum of antBAvg"},
    {60, "    -qvMerkRefMode    10: REF = last REF sample marked in data, if none will use sample 0"},
    {61, "    -qvMerkRefMode30L  freqAnt  freqRef  bwAnt   = Ant beside Ref in each Raw sample"},
    {62, "    -qvMerkRefMode31 11.5 REF = the one antB spectrum closest to Right Ascension 11.5 hours"},
    {63, "    -qvMerkRefMode    40: REF = spectrum from antAvgByFreqBinAvg spectrum average"},
    {64, "    -qvMerkRefMode    41: REF = spectrum from antMaxByFreqBinAvg spectrum average"},
    {65, "    -qvMerkRefMode    44: REF = spectrum from antBAvgByFreqBinAvg spectrum average"},
    {66, "    -qvMerkRefMode    45: REF = spectrum from antBMaxByFreqBinAvg spectrum average"},
    {98, "    -qvMerkAntXInput      6           (AntX choice: default -1 for Auto, 0/2/4/5/6 for "
         "Ant/Ref/AntB/AntRA/AntRB)"},
    {134, "    -qvMerk087Csv         2           (... and also write out qvMerk087 as one directory of ifAvg "
          "format files)"},
    {143, "    -qvMerkAstroMath      0           (astroMath choice)"},
    {144, "      -qvMerkAstroMath  0:    no math (good for faster plots of most signals, but AntXTV is wrong)"},
    {145, "      -qvMerkAstroMath  1:    using math from MIT Haystack SRT"},
    {149, "         (velGLon level fraction for plotQvMerk430velGLonEdges)"},
    {166, "         (add spectra to RGal.npz, from RaDec span 0.8 +/-0.1 hours, 41.3 +/-0.2 degrees)"},
    {169, "         (normalize each .npz file, 0/1/2 for None/Average/Maximum of its AntXTVT samples)"},
    {172, "         (plot antenna sample 1423 spectrum By FreqBin of signal 18 (of qvbMenu columns 10, 12, 14, "
          "16, 18))"},
    {174, "    -qvDefaultsFile ../hillArray8.txt     (additional file of qvTK arguments)"},
    {175, "    -qvDefaultsEnd                      (ignore the rest of this qvDefaults file"},
    {177, "    -qXXXXXXXXXXXXXXvIgonoreThisWholeOneWord"},
    {178, "         (any one word starting with -qX is ignored, handy for long command line editing)"},
};

// Body lines that must be empty, numbered like the quoted ones above. A number may stand in one of
// the two lists only. Body lines in neither list are not compared word for word, so their wording
// can change, but adding or removing a line shifts the numbers after it in both lists.
const std::vector<int> kEmptyHelpLines = {3,   8,   18,  20,  25,  27,  30,  35,  41,  43,  45,  51,  67,
                                          76,  80,  82,  87,  91,  94,  97,  99,  102, 104, 107, 112, 117,
                                          120, 123, 126, 129, 132, 136, 142, 147, 150, 157, 164, 167, 170,
                                          173, 176, 179, 180, 182, 183, 184, 185, 186};

// Checks the help text at the end of the output and returns its lines.
void expectHelpText(const std::string& out) {
    // Takes what follows the progress line, so the same check works whatever was printed about
    // defaults files before it.
    size_t at = out.find(kCommandLineProgress);
    ASSERT_NE(at, std::string::npos);
    std::vector<std::string> lines = splitLines(out.substr(at + kCommandLineProgress.size()));
    const std::string rule(94, '#');
    // This has to stop the function, because the fixed indices below would otherwise read past the
    // end of the vector.
    ASSERT_EQ(lines.size(), 198u);
    EXPECT_TRUE(endsWith(out, "\n" + rule + "\n\n"));
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], rule);
    EXPECT_EQ(lines[2], "");
    // The body starts after an empty line, the rule and another empty line, so body line n is
    // lines[3 + n].
    const int body = 3;  // first body line
    for (const auto& [index, text] : kQuotedHelpLines) EXPECT_EQ(lines[size_t(body + index)], text) << index;
    for (int index : kEmptyHelpLines) EXPECT_EQ(lines[size_t(body + index)], "") << index;
    // The two help examples end in the same explanation in the same column.
    const std::string& help1 = lines[body + 28];
    const std::string& help2 = lines[body + 29];
    EXPECT_NE(help1.find("-help"), std::string::npos);
    EXPECT_NE(help2.find("-h"), std::string::npos);
    EXPECT_TRUE(endsWith(help1, "(print this help)"));
    // Equal positions prove the alignment without fixing the column itself.
    EXPECT_EQ(help1.find("(print this help)"), help2.find("(print this help)"));
    // Only the start of the line is compared, so a new revision text does not break the test.
    EXPECT_EQ(lines[body + 181].rfind(" programRevision = ", 0), 0u);
    EXPECT_EQ(lines[192], "");
    // The extra option stands after the numbered body and is therefore checked by its index in the
    // whole output.
    EXPECT_EQ(lines[193], "  qvMerk extra option:");
    EXPECT_EQ(lines[194],
              "    -qvMerkThreads        4           (number of threads writing .png files, default = all CPU cores)");
    EXPECT_EQ(lines[195], "");
    EXPECT_EQ(lines[196], rule);
    EXPECT_EQ(lines[197], "");
}

// Help words count with one or two dashes and in either case, and a run with no words at all acts
// like one. In the last run an unknown option follows the help word; if it were read, the run
// would end in a fatal exit with code 1 and not in help with code 0.
TEST(QvMerkHelp, NoWordsAndEveryHelpWordPrintHelpAndExitZero) {
    ScratchDir dir;
    const std::vector<std::vector<std::string>> runs = {
        {}, {"-h"}, {"-help"}, {"--h"}, {"--help"}, {"-H"}, {"--HELP"}, {"-Help"},
        // Words after the help word are not read.
        {"-qvMerkDispGrid", "1", "--help", "-qvMerkNoSuchOption"},
    };
    for (const auto& words : runs) {
        SCOPED_TRACE(words.empty() ? std::string("(no words)") : words.back());
        RunResult r = runProgram(kExe, words, dir.path);
        EXPECT_EQ(r.exitCode, 0);
        expectHelpText(r.out);
    }
}

// The program is copied to bin and run in work, so its own folder and the current one differ.
// Neither holds a defaults file, yet both progress lines must appear, in reading order, ahead of
// the command line's.
TEST(QvMerkHelp, DefaultsProgressLinesComeBeforeTheHelp) {
    ScratchDir dir;
    std::string exe = qvtest::copyProgram(kExe, dir / "bin");
    std::filesystem::create_directories(dir / "work");
    RunResult r = runProgram(exe, {}, dir / "work");
    EXPECT_EQ(r.exitCode, 0);
    std::string expected = defaultsProgress(dir / "bin/qvDefaults.txt") + defaultsProgress("qvDefaults.txt") +
                           kCommandLineProgress + "\n" + std::string(94, '#') + "\n";
    // The expected text runs on to the help's first rule, so nothing may be printed between the
    // progress lines and the help.
    EXPECT_NE(r.out.find(expected), std::string::npos) << r.out.substr(0, 600);
}

// ---------------------------------------------------------------- settings echo

// One echo line: the field name, the blanks that align its group, the value text.
struct EchoLine {
    std::string name;
    // Written out by hand because it does not follow from the names: qvMerkAzDeg gets 0 blanks
    // although qvMerkAddMHz in the same group is one letter longer.
    int blanks;
    std::string value;
};

// The settings echo with its starting values; empty name = empty line.
std::vector<EchoLine> defaultEcho() {
    // The order is that of the printout. A new setting needs its line at the right place here, and
    // the blanks of its group checked.
    return {
        {"qvTKObsName", 0, ""}, {"qvTKObsLat", 1, "-999.0"}, {"qvTKObsLon", 1, "-999.0"},
        {"qvTKObsAmsl", 0, "-999.0"}, {"", 0, ""},
        {"qvMerkAddMHz", 0, "0.0"}, {"qvMerkAzDeg", 0, "-999.0"}, {"qvMerkElDeg", 0, "-999.0"},
        {"qvMerkAddAzDeg", 0, "0.0"}, {"qvMerkAddElDeg", 0, "0.0"}, {"", 0, ""},
        {"qvMerkInputdB", 1, "0"}, {"", 0, ""},
        {"qvMerkRawSamplesUseL", 2, "[]"}, {"qvMerkRawFreqBinTrimL", 1, "[]"}, {"qvMerkRawFreqTrimL", 4, "[]"},
        {"qvMerkRawFreqBinHideL", 1, "[]"}, {"qvMerkAntFreqBinHideL", 1, "[]"},
        {"qvMerkRefFreqBinHideL", 1, "[]"}, {"", 0, ""},
        {"qvMerkRefMode", 9, "10"}, {"qvMerkRefMode30L", 6, "[]"}, {"qvMerkRefMode31", 7, "-1.0"}, {"", 0, ""},
        {"qvMerkAntMaxPluckValL", 1, "[]"}, {"qvMerkAntSamplesUseL", 2, "[]"}, {"qvMerkAntPluckL", 7, "[]"},
        {"qvMerkAntAvgPluckQtyL", 1, "[]"}, {"qvMerkAntAvgPluckFracL", 0, "[]"},
        {"qvMerkAntFreqBinSmooth", 0, "999999.0"}, {"", 0, ""},
        {"qvMerkRefAvgPluckQtyL", 1, "[]"}, {"qvMerkRefAvgPluckFracL", 0, "[]"}, {"", 0, ""},
        {"qvMerkUseRefSub", 7, "0"}, {"", 0, ""},
        {"qvMerkAntBaselineFreqBinsFracL", 2, "[0.0, 0.2344, 0.7656, 1.0]"},
        {"qvMerkAntRABaselineFreqBinsFracL", 0, "[0.0, 0.2344, 0.7656, 1.0]"}, {"", 0, ""},
        {"qvMerkAntXInput", 17, "-1"}, {"qvMerkAntXTVTLevelL", 13, "[1.0, 0.0, 1.0, 0.0]"}, {"", 0, ""},
        {"qvMerkAntXTFreqBinsFracL", 8, "[0.15, 0.85]"}, {"qvMerkUseVlsr", 19, "1"},
        {"qvMerkAntXTVTFreqBinsFracL", 6, "[0.25, 0.75]"}, {"", 0, ""},
        {"qvMerkAntXTVTMaxPluckQtyL", 7, "[]"}, {"qvMerkAntXTVTMaxPluckValL", 7, "[]"},
        {"qvMerkAntXTVTAvgPluckQtyL", 7, "[]"}, {"qvMerkAntXTVTAvgPluckValL", 7, "[]"},
        {"qvMerkAntXTVTPluckL", 13, "[]"}, {"qvMerkAntXTVTClipL", 14, "[]"}, {"qvMerkAntXTVTSmooth", 13, "0"},
        {"qvMerkAntXTVTFreqBinsClipL", 6, "[]"}, {"qvMerkAntXTVTIntegrate", 10, "0"},
        {"qvMerkGalNormalize", 14, "0"}, {"qvMerk087Csv", 20, "0"}, {"", 0, ""},
        {"qvMerk399SignalSampleByFreqBinL", 1, "[10, 0]"}, {"", 0, ""},
        {"qvMerkRawDispIndex", 4, "0"}, {"qvMerkDispGrid", 8, "0"}, {"qvMerkDispFreqBin", 5, "0"},
        {"qvMerkHeatVMinMaxL", 4, "[0.0, 0.0]"}, {"", 0, ""},
        {"qvMerkAstroMath", 7, "1"}, {"", 0, ""},
        {"qvMerkGalCrossingGLatCenterL", 0, "[0.0]"}, {"qvMerkGalCrossingGLatNear", 3, "5.0"}, {"", 0, ""},
        {"qvMerkGalCrossingGLonCenterL", 0, "[]"}, {"qvMerkGalCrossingGLonNear", 3, "0.5"}, {"", 0, ""},
        {"qvMerkGalRaDecNearNearL", 5, "[]"}, {"", 0, ""},
        {"qvMerkVelGLonEdgeFrac", 1, "0.5"}, {"qvMerkVelGLonEdgeLevel", 0, "0.0"}, {"", 0, ""},
        {"qvMerkPlotRangeL", 6, "[]"},
    };
}

// Gives the full echo with some values replaced by field name; the other fields keep their
// starting values. {"qvMerkRefMode", "2"} turns that one line into the name, 9 blanks and " = 2".
// A key that matches no field is ignored, so a misspelt one leaves the starting value in the
// expected text.
std::string echoText(const std::map<std::string, std::string>& values) {
    std::string text;
    for (const EchoLine& line : defaultEcho()) {
        if (line.name.empty()) {
            text += "\n";
            continue;
        }
        auto it = values.find(line.name);
        text += "   " + line.name + std::string(size_t(line.blanks), ' ') + " = " +
                (it == values.end() ? line.value : it->second) + "\n";
    }
    return text;
}

// The 95 plots chosen when no range is given. The gaps matter to the tests: 5 and 106 are not
// plots, and a range holding just one of them requests nothing.
std::string allKnownPlots() {
    return "[0, 1, 2, 7, 17, 27, 37, 47, 57, 61, 67, 77, 81, 82, 86, 87, 88, 89, 96, 97, 98, 99, 100, 101, 102, "
           "103, 104, 105, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 191, 200, 201, 202, "
           "207, 217, 227, 237, 241, 247, 257, 261, 262, 267, 277, 281, 282, 287, 297, 300, 301, 302, 307, 317, "
           "327, 337, 347, 357, 361, 367, 377, 381, 382, 383, 386, 387, 388, 391, 392, 393, 394, 396, 397, 398, "
           "399, 510, 519, 520, 529, 530, 541, 550, 690, 800]";
}

// The count is passed in and not derived from the list, so the printed length is checked against a
// number given by the test.
std::string plotSelectionText(const std::string& range, const std::string& requested, int count) {
    return "================== qvMerkPlotRangeL = " + range + "\n================== qvMerkPlotRequestedL = " +
           requested + "\n================== len(qvMerkPlotRequestedL) = " + std::to_string(count) + "\n\n";
}

// The output from the command-line progress line on must begin with this.
void expectSettingsOutput(const std::string& out, const std::string& expected) {
    // Compares the beginning alone. These runs name no data files, and what they print after the
    // settings is left open here, as is their exit code.
    size_t at = out.find(kCommandLineProgress);
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.substr(at, expected.size()), expected);
}

// An empty command line would print help, so the run needs some words that set nothing: one
// starting with -qX and one starting with -qvqv, the latter a handy way to switch an option off in
// place. An empty plot range stands for the whole catalogue.
TEST(QvMerkSettings, StartingValuesWhenOnlyIgnoredWordsAreGiven) {
    ScratchDir dir;
    RunResult r = runProgram(kExe, {"-qXIgnoreThis", "-qvqvMerkRefMode"}, dir.path);
    expectSettingsOutput(r.out, kCommandLineProgress + plotSelectionText("[]", allKnownPlots(), 95) + echoText({}));
}

// Sends most settings through the four places they can come from: the file beside the program, the
// file in the current directory, a file named inside that one, and the command line. The echo then
// shows which value won, which lists grew, and how the values were put into order or cut to whole
// numbers.
TEST(QvMerkSettings, DefaultsFilesAndCommandLineAreEchoedInOrder) {
    ScratchDir dir;
    std::string exe = qvtest::copyProgram(kExe, dir / "bin");
    // The lines cover what a hand-edited file may hold: a comment, an empty line with a carriage
    // return, leading blanks, a tab between words and extra words after the values. The name
    // setting takes one word, so the echo shows Lebanon without Kansas. The -qvTalv line belongs
    // to no setting here and must be passed over.
    writeFile(dir / "bin/qvDefaults.txt",
              "# defaults beside the program\n"
              "-qvTKObsName Lebanon Kansas\n"
              "-qvMerkAntSamplesUseL 1 2\n"
              "\r\n"
              "-qvMerkRefMode 5\n"
              "-qvTalvThreads 3\n"
              "-qvMerkAntMaxPluckValL 0.1 0.2\n"
              "  -qvMerkRawSamplesUseL\t0 100 words after the values\r\n");
    // The end word counts in any case and hides the unknown option after it, which would otherwise
    // be fatal. The line after the nested file must still be read: it sets 4.9, which the echo
    // shows cut to 4.
    writeFile(dir / "work/qvDefaults.txt",
              "-qvMerkAddMHz 0.25\n"
              "-qvDefaultsFile nested.txt\n"
              "-qvMerkAntXTVTIntegrate 4.9\n"
              "-QVDEFAULTSEND\n"
              "-qvMerkNoSuchOption 1\n");
    // The end word in a nested file ends that file alone. The 9 after it is never read, so
    // qvMerkAddMHz stays at the 0.25 set before the nesting.
    writeFile(dir / "work/nested.txt",
              "-qvMerkRawFreqTrimL 2.5 1.5 0.4\n"
              "-qvMerkAntBaselineFreqBinsFracL 0.1 0.2 0.3 0.4\n"
              "-qvDefaultsEnd\n"
              "-qvMerkAddMHz 9\n");
    // Mixes the spellings that must be accepted: option names in capitals, qvMerkAzimuth for
    // qvMerkAzDeg, and qvMerkInputdBxyz, which goes on after the full name. Each list option is
    // given in its range form, its single form or both. The lone "#" ends the command line, so the
    // qvMerkDispGrid 0 after it has no effect and the echo shows 1.
    const std::vector<std::string> words = {
        "-qvMerkRefMode30L", "1420", "1421", "1", "-qvMerkRefMode", "2",
        "-qvMerkAntSamplesUseL", "3", "4", "-qvMerkAntMaxPluckValL", "0.3", "0.4",
        "-qvMerkRawFreqBinHideL", "127", "125", "-qvMerkRawFreqBinHide", "7",
        "-qvMerkGalCrossingGLonCenterL", "69.6", "82.4", "1", "-qvMerkGalCrossingGLonCenter", "72.4",
        "-qvMerkAzimuth", "180.5", "-QVMERKELDEG", "35", "-qvMerkInputdBxyz", "1",
        "-qvMerkPlotRangeL", "100", "119", "-qvMerkPlotRangeL", "800", "800",
        "-qvMerkAntXTVTLevelL", "1", "2", "3", "4", "-qvMerk399SignalSampleByFreqBinL", "18", "2.9",
        "-qvMerkHeatVMinMaxL", "1e-1", "1.4", "-qvMerkThreads", "-3",
        "-qXignored", "-qvqvThing", "-qvTalvSomething",
        "-qvMerkAntXTFreqBinsFracL", "0.2", "0.8", "-qvMerkAntXTVTFreqBinsClipL", "203", "407",
        "-qvMerkRawFreqBinTrimL", "9", "3", "1.5", "-qvMerkGalRaDecNearNearL", "0.8", "41.3", "0.1", "0.2",
        "-qvMerkAntPluck", "29", "-qvMerkAntPluck", "30",
        "-qvMerkDispGrid", "1", "-qvMerkDispFreqBin", "2", "-qvMerkRawDispIndex", "1",
        "-qvMerkAstroMath", "2", "-qvMerkUseVlsr", "0", "-qvMerkUseRefSub", "1", "-qvMerkAntXInput", "6",
        "-qvMerkGalNormalize", "2", "-qvMerk087Csv", "4", "-qvMerkAntXTVTSmooth", "2",
        "-qvMerkVelGLonEdgeFrac", "0.25", "-qvMerkVelGLonEdgeLevel", "1.5",
        "-qvMerkGalCrossingGLatNear", "2.3", "-qvMerkGalCrossingGLonNear", "2.7",
        "-qvTKObsLat", "39.8282", "-qvTKObsLon", "-98.5696", "-qvTKObsAmsl", "563.88",
        "-qvMerkAddAzDeg", "9.4", "-qvMerkAddElDeg", "-2.6", "-qvMerkAntFreqBinSmooth", "1.1",
        "-qvMerkAntAvgPluckQtyL", "3", "5", "-qvMerkAntAvgPluckFracL", ".02", ".03",
        "-qvMerkRefAvgPluckQtyL", "1", "2", "-qvMerkRefAvgPluckFracL", "0", "1",
        "-qvMerkRefFreqBinHideL", "5", "5", "-qvMerkAntFreqBinHide", "125",
        "-qvMerkAntRABaselineFreqBinsFracL", "0", "0.5", "0.5", "1", "-qvMerkAntXTVTFreqBinsFracL", "0.4", "0.6",
        "-qvMerkAntXTVTMaxPluckQtyL", "3", "5", "-qvMerkAntXTVTMaxPluckValL", ".01", ".03",
        "-qvMerkAntXTVTAvgPluckQtyL", "1", "1", "-qvMerkAntXTVTAvgPluckValL", "-1", "1e3",
        "-qvMerkAntXTVTPluck", "33", "-qvMerkAntXTVTClipL", ".01", ".03",
        "-qvMerkGalCrossingGLatCenter", "2.4",
        "#", "-qvMerkDispGrid", "0",
    };
    RunResult r = runProgram(exe, words, dir / "work");
    // The nested file's progress line comes after that of the file naming it, because it is opened
    // while the outer file is being read.
    const std::string before = defaultsProgress(dir / "bin/qvDefaults.txt") + defaultsProgress("qvDefaults.txt") +
                               defaultsProgress("nested.txt");
    EXPECT_NE(r.out.find(before + kCommandLineProgress), std::string::npos) << r.out.substr(0, 800);

    // Some options replace and others add. qvMerkRefMode goes from 5 to 2 and
    // qvMerkAntMaxPluckValL to [0.3, 0.4], but qvMerkAntSamplesUseL joins 1 2 from the file with 3
    // 4 to [1, 2, 3, 4]. The hide range 127 125 is spelled out as 127, 126, 125 before the single
    // 7 is added. The trim pairs 9 3 and 2.5 1.5 come out in rising order, their third value kept
    // in place. The ranges 100 to 119 and 800 to 800 request 20 plots, as 106 does not exist.
    std::string expected =
        kCommandLineProgress +
        plotSelectionText("[100, 119, 800, 800]",
                          "[100, 101, 102, 103, 104, 105, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, "
                          "118, 119, 800]",
                          20) +
        echoText({
            {"qvTKObsName", "Lebanon"}, {"qvTKObsLat", "39.8282"}, {"qvTKObsLon", "-98.5696"},
            {"qvTKObsAmsl", "563.88"}, {"qvMerkAddMHz", "0.25"}, {"qvMerkAzDeg", "180.5"},
            {"qvMerkElDeg", "35.0"}, {"qvMerkAddAzDeg", "9.4"}, {"qvMerkAddElDeg", "-2.6"},
            {"qvMerkInputdB", "1"}, {"qvMerkRawSamplesUseL", "[0, 100]"},
            {"qvMerkRawFreqBinTrimL", "[3.0, 9.0, 1.5]"}, {"qvMerkRawFreqTrimL", "[1.5, 2.5, 0.4]"},
            {"qvMerkRawFreqBinHideL", "[127, 126, 125, 7]"}, {"qvMerkAntFreqBinHideL", "[125]"},
            {"qvMerkRefFreqBinHideL", "[5]"}, {"qvMerkRefMode", "2"},
            {"qvMerkRefMode30L", "[1420.0, 1421.0, 1.0]"}, {"qvMerkAntMaxPluckValL", "[0.3, 0.4]"},
            {"qvMerkAntSamplesUseL", "[1, 2, 3, 4]"}, {"qvMerkAntPluckL", "[29, 30]"},
            {"qvMerkAntAvgPluckQtyL", "[3, 5]"}, {"qvMerkAntAvgPluckFracL", "[0.02, 0.03]"},
            {"qvMerkAntFreqBinSmooth", "1.1"}, {"qvMerkRefAvgPluckQtyL", "[1, 2]"},
            {"qvMerkRefAvgPluckFracL", "[0.0, 1.0]"}, {"qvMerkUseRefSub", "1"},
            {"qvMerkAntBaselineFreqBinsFracL", "[0.1, 0.2, 0.3, 0.4]"},
            {"qvMerkAntRABaselineFreqBinsFracL", "[0.0, 0.5, 0.5, 1.0]"}, {"qvMerkAntXInput", "6"},
            {"qvMerkAntXTVTLevelL", "[1.0, 2.0, 3.0, 4.0]"}, {"qvMerkAntXTFreqBinsFracL", "[0.2, 0.8]"},
            {"qvMerkUseVlsr", "0"}, {"qvMerkAntXTVTFreqBinsFracL", "[0.4, 0.6]"},
            {"qvMerkAntXTVTMaxPluckQtyL", "[3, 5]"}, {"qvMerkAntXTVTMaxPluckValL", "[0.01, 0.03]"},
            {"qvMerkAntXTVTAvgPluckQtyL", "[1, 1]"}, {"qvMerkAntXTVTAvgPluckValL", "[-1.0, 1000.0]"},
            {"qvMerkAntXTVTPluckL", "[33]"}, {"qvMerkAntXTVTClipL", "[0.01, 0.03]"},
            {"qvMerkAntXTVTSmooth", "2"}, {"qvMerkAntXTVTFreqBinsClipL", "[203, 407]"},
            {"qvMerkAntXTVTIntegrate", "4"}, {"qvMerkGalNormalize", "2"}, {"qvMerk087Csv", "4"},
            {"qvMerk399SignalSampleByFreqBinL", "[18, 2]"}, {"qvMerkRawDispIndex", "1"},
            {"qvMerkDispGrid", "1"}, {"qvMerkDispFreqBin", "2"}, {"qvMerkHeatVMinMaxL", "[0.1, 1.4]"},
            {"qvMerkAstroMath", "2"}, {"qvMerkGalCrossingGLatCenterL", "[2.4]"},
            {"qvMerkGalCrossingGLatNear", "2.3"}, {"qvMerkGalCrossingGLonCenterL", "[69.6, 72.4]"},
            {"qvMerkGalCrossingGLonNear", "2.7"}, {"qvMerkGalRaDecNearNearL", "[0.8, 41.3, 0.1, 0.2]"},
            {"qvMerkVelGLonEdgeFrac", "0.25"}, {"qvMerkVelGLonEdgeLevel", "1.5"},
            {"qvMerkPlotRangeL", "[100, 119, 800, 800]"},
        });
    expectSettingsOutput(r.out, expected);
}

// Both names lead to one file here. Each gets its progress line, but the contents may be used once
// only: qvMerkAntPluck adds to a list, so a second reading would show as [5, 5].
TEST(QvMerkSettings, ProgramDirectoryIsTheCurrentDirectoryReadsItsDefaultsOnce) {
    ScratchDir dir;
    std::string exe = qvtest::copyProgram(kExe, dir.path);
    writeFile(dir / "qvDefaults.txt", "-qvMerkAntPluck 5\n");
    RunResult r = runProgram(exe, {"-qXnothing"}, dir.path);
    const std::string expected = defaultsProgress(dir / "qvDefaults.txt") + defaultsProgress("qvDefaults.txt") +
                                 kCommandLineProgress;  // the second line has nothing after it
    EXPECT_NE(r.out.find(expected), std::string::npos) << r.out.substr(0, 600);
    EXPECT_NE(r.out.find("   qvMerkAntPluckL        = [5]\n"), std::string::npos);
}

// Ranges are pairs with both ends included, and the pairs add up. 300 to 200 is not turned round
// and requests nothing. 690 to 9999 finds 690 and 800, so the upper end may lie beyond the last
// plot. A single number that is no plot gives an empty list and not an error.
TEST(QvMerkSettings, PlotRangesSelectFromTheCatalogue) {
    ScratchDir dir;
    struct Case {
        std::vector<std::string> words;
        std::string range, requested;
        int count;
    };
    const std::vector<Case> cases = {
        {{"-qvMerkPlotRangeL", "300", "200"}, "[300, 200]", "[]", 0},
        {{"-qvMerkPlotRangeL", "0", "2", "-qvMerkPlotRangeL", "690", "9999"}, "[0, 2, 690, 9999]",
         "[0, 1, 2, 690, 800]", 5},
        {{"-qvMerkPlotRangeL", "106", "106"}, "[106, 106]", "[]", 0},
    };
    // No defaults file is ever written to this folder, so the runs can share it without affecting
    // each other.
    for (const Case& c : cases) {
        RunResult r = runProgram(kExe, c.words, dir.path);
        expectSettingsOutput(r.out, kCommandLineProgress + plotSelectionText(c.range, c.requested, c.count));
    }
}

// ---------------------------------------------------------------- fatal exits

// A small qvFarn radio data file with two spectra of four bins.
const char kDataFile[] =
    "from qvFarn test\n"
    "lat 40.0 lon -100.0 amsl 500.0\n"
    "freqMin 1419.0 freqMax 1421.0 bins 4\n"
    "2024-03-01T12:34:56 1 2 3 4\n"
    "2024-03-01T12:35:56 1 2 3 4\n";


// One run that must end in a fatal exit. message is the text inside the frame; fatalTail adds the
// rest.
struct FatalCase {
    std::vector<std::string> words;
    std::string message;
    std::map<std::string, std::string> files = {};  // written into the run directory first
};

TEST(QvMerkSettings, BadWordsValuesAndChecksStopWithTheFatalFrame) {
    // The two phrases shared by the value messages: one for a value outside a fixed set, one for a
    // setting that breaks a rule and is echoed in full.
    const std::string allowed = "\n" + kB28 + "Allowed values = ";
    const std::string silly = " is silly\n" + kB28;
    // Pairs of cases mark the borders. qvMerkInputd is too short to be an option, while
    // qvMerkInputdBxyz is accepted in the echo test. qvMerkAntXTVTIntegrate is first read as a
    // number and then cut, so abc is a bad number but 1e300 a bad integer. Bins 0 to 1000000 would
    // be 1,000,001 entries, one of the ranges refused before a list is built. The nan case needs a
    // range check that fails when a comparison with NaN is false.
    const std::vector<FatalCase> cases = {
        {{"-qvMerkNoSuchOption", "1"}, "Command line has this unrecognized word:\n-qvMerkNoSuchOption"},
        {{"-QVMERKREFMODEX"}, "Command line has this unrecognized word:\n-QVMERKREFMODEX"},
        {{"-qvMerkInputd", "1"}, "Command line has this unrecognized word:\n-qvMerkInputd"},
        {{"data", "-qvMerkRefMode"}, "missing value(s) after -qvMerkRefMode in command line"},
        {{"-qvMerkRefMode30L", "1", "2"}, "missing value(s) after -qvMerkRefMode30L in command line"},
        {{"-qvTKObsName"}, "missing value(s) after -qvTKObsName in command line"},
        {{"-qvMerkAddMHz", "0.4MHz"}, "bad number '0.4MHz' after -qvMerkAddMHz"},
        {{"-qvMerkAddMHz", "0x10"}, "bad number '0x10' after -qvMerkAddMHz"},
        {{"-qvMerkAddMHz", ""}, "bad number '' after -qvMerkAddMHz"},
        {{"-qvMerkAntBaselineFreqBinsFracL", "0", "0.1", "x", "1"},
         "bad number 'x' after -qvMerkAntBaselineFreqBinsFracL"},
        {{"-qvMerkRefMode", "12abc"}, "bad integer '12abc' after -qvMerkRefMode"},
        {{"-qvMerkRefMode", ""}, "bad integer '' after -qvMerkRefMode"},
        {{"-qvMerkRefMode", "99999999999999999999"}, "bad integer '99999999999999999999' after -qvMerkRefMode"},
        // Beyond int64 as an integer, though its nearest double is -2^63.
        {{"-qvMerkAntPluck", "-9223372036854775809"}, "bad integer '-9223372036854775809' after -qvMerkAntPluck"},
        {{"-qvMerkAntPluck", "nan"}, "bad integer 'nan' after -qvMerkAntPluck"},
        {{"-qvMerkAntXTVTIntegrate", "abc"}, "bad number 'abc' after -qvMerkAntXTVTIntegrate"},
        {{"-qvMerkAntXTVTIntegrate", "1e300"}, "bad integer '1e300' after -qvMerkAntXTVTIntegrate"},
        {{"-qvMerkRawFreqBinHideL", "0", "1000000"}, "range too large after -qvMerkRawFreqBinHideL"},
        {{"-qvMerkAntFreqBinHideL", "9223372036854775807", "-9223372036854775808"},
         "range too large after -qvMerkAntFreqBinHideL"},
        {{"-qvMerkGalCrossingGLatCenterL", "0", "1", "1000001"}, "range too large after -qvMerkGalCrossingGLatCenterL"},
        {{"-qvMerkGalCrossingGLatCenterL", "0", "1", "9223372036854775807"},
         "range too large after -qvMerkGalCrossingGLatCenterL"},
        {{"-qvMerkAntXTVTIntegrate", "-inf"}, "bad integer '-inf' after -qvMerkAntXTVTIntegrate"},
        {{"-qvMerkAntXInput", "3"}, "3 is an unrecognized value for qvMerkAntXInput" + allowed + "-1, 0, 2, 4, 5, or 6"},
        {{"-qvMerkAntXTVTIntegrate", "2"},
         "2 is an unrecognized value for qvMerkAntXTVTIntegrate" + allowed + "0, 1, or 4"},
        {{"-qvMerk399SignalSampleByFreqBinL", "11", "0"},
         "11 is an unrecognized value for qvMerk399SignalSampleByFreqBinL[0]" + allowed + "10, 12, 14, 16, or 18"},
        {{"-qvMerkAntXTFreqBinsFracL", "0.1", "1.5"},
         "qvMerkAntXTFreqBinsFracL = [0.1, 1.5]" + silly + "Required: 0.0 <= each value <= 1.0"},
        {{"-qvMerkAntAvgPluckFracL", "nan", "0.1"},
         "qvMerkAntAvgPluckFracL = [nan, 0.1]" + silly + "Required: 0.0 <= each value <= 1.0"},
        {{"-qvMerkRefAvgPluckFracL", "0", "-0.5"},
         "qvMerkRefAvgPluckFracL = [0.0, -0.5]" + silly + "Required: 0.0 <= each value <= 1.0"},
        {{"-qvMerkAntXTFreqBinsFracL", "-inf", "inf"},
         "qvMerkAntXTFreqBinsFracL = [-inf, inf]" + silly + "Required: 0.0 <= each value <= 1.0"},
        {{"-qvMerkRefMode", "30"},
         "qvMerkRefMode30L = []" + silly + "Required: freqAnt freqRef bwAnt with qvMerkRefMode 30"},
        // The bin-clip band's check on a run with data: extreme ends stop with its message (no overflow).
        {{"obs.txt", "-qvMerkPlotRangeL", "0", "0", "-qvMerkAntXTVTFreqBinsClipL", "1", "-9223372036854775808"},
         "qvMerkAntXTVTFreqBinsClipL[1] < qvMerkAntXTVTFreqBinsClipL[0] + 2",
         {{"obs.txt", kDataFile}}},
        {{"obs.txt", "-qvMerkPlotRangeL", "0", "0", "-qvMerkAntXTVTFreqBinsClipL", "9223372036854775807", "3"},
         "qvMerkAntXTVTFreqBinsClipL[1] < qvMerkAntXTVTFreqBinsClipL[0] + 2",
         {{"obs.txt", kDataFile}}},
        {{"obs.txt", "-qvMerkPlotRangeL", "0", "0", "-qvMerkAntXTVTFreqBinsClipL", "-9223372036854775808", "3"},
         "qvMerkAntXTVTFreqBinsClipL[0] < 0",
         {{"obs.txt", kDataFile}}},
        // The defaults files: a missing value names the file, an unknown -qvMerk first word shows the line.
        {{"-qvDefaultsFile", "d.txt"}, "missing value(s) after -qvMerkRefMode in d.txt",
         {{"d.txt", "-qvMerkDispGrid 1\n-qvMerkRefMode\n"}}},
        {{"-qvDefaultsFile", "d.txt"},
         "Defaults file ( d.txt )\n has this line's unrecognized first word:\n-qvMerkNope 1  2 ?",
         {{"d.txt", "-qvMerkNope 1  2 \r\n"}}},
        {{"-qXskip"}, "bad number 'y' after -qvMerkAddMHz", {{"qvDefaults.txt", "-qvMerkAddMHz y\n"}}},
        // Nesting: a file naming itself, and files deeper than 16 levels.
        {{"-qvDefaultsFile", "self.txt"},
         "Defaults file ( self.txt )\n nests deeper than 16 files or names a file already being read",
         {{"self.txt", "-qvDefaultsFile self.txt\n"}}},
        {{"-qvDefaultsFile", "n1.txt"},
         "Defaults file ( n17.txt )\n nests deeper than 16 files or names a file already being read",
         [] {
             // Makes n1.txt to n17.txt, each naming the next. n17.txt would be the 17th level and
             // is refused before it is read, so it does not matter that n18.txt is not there.
             std::map<std::string, std::string> files;
             for (int i = 1; i <= 17; ++i)
                 files["n" + std::to_string(i) + ".txt"] = "-qvDefaultsFile n" + std::to_string(i + 1) + ".txt\n";
             return files;
         }()},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.message);
        // A new folder for each case, because a qvDefaults.txt left by one case would be read by
        // the runs after it.
        ScratchDir dir;
        for (const auto& [name, text] : c.files) writeFile(dir / name, text);
        RunResult r = runProgram(kExe, c.words, dir.path);
        EXPECT_EQ(r.exitCode, 1);
        // The end of the output has to match exactly; on failure the last 400 characters are
        // shown, where the actual message stands.
        EXPECT_TRUE(endsWith(r.out, fatalTail(c.message))) << r.out.substr(r.out.size() > 400 ? r.out.size() - 400 : 0);
        // The cases with a data file must not leave a temporary file behind either.
        EXPECT_EQ(qvtest::temporaryFilesIn(dir.path), std::vector<std::string>{});
    }
}

// The deepest nesting allowed, one level less than the fatal case: n1.txt to n15.txt name the next
// file and n16.txt holds a setting. Naming n16.txt again on the command line is allowed, because
// it is no longer being read by then, and the second 16 in the list shows that it was read again.
// The limit is thus on depth and not on the number of files.
TEST(QvMerkSettings, SixteenNestedDefaultsFilesAreRead) {
    ScratchDir dir;
    for (int i = 1; i <= 15; ++i)
        writeFile(dir / ("n" + std::to_string(i) + ".txt"), "-qvDefaultsFile n" + std::to_string(i + 1) + ".txt\n");
    writeFile(dir / "n16.txt", "-qvMerkAntPluck 16\n");
    RunResult r = runProgram(kExe, {"-qvDefaultsFile", "n1.txt", "-qvDefaultsFile", "n16.txt"}, dir.path);
    EXPECT_NE(r.out.find("   qvMerkAntPluckL        = [16, 16]\n"), std::string::npos);
}

// ---------------------------------------------------------------- opening test

// A zero-width beside-band stops the run in the frequency-axis step right
// after the opening test, so the files show what that test left.
const std::vector<std::string> kStopAfterOpening = {"-qvMerkRefMode30L", "1420", "1420.5", "0"};

// The opening test leaves no new file and an earlier run's outputs whole: a
// run that stops later keeps them, and a first run leaves no empty .qvb or
// study file. The temporary file a killed run left beside an output is
// removed; one of a process still running stays.
TEST(QvMerkOpening, LeavesNoNewFileAndKeepsEarlierOnesWhenTheRunStops) {
    // fork copies output still waiting in the buffers. Flushing before it, and leaving the child
    // through _exit, keeps that output from being printed twice.
    std::fflush(nullptr);
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    // Waiting for the child removes it from the process table; until then its id would still
    // belong to an existing process, and the file named after it would not look left over.
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    // A temporary file is named after its output, then .tmp and the id of the process that writes
    // it. One name gets the id of the ended child, the other that of this test, which is running
    // for as long as the program does.
    const std::string stale = "obs_2024_03_01.qvb.tmp" + std::to_string(gone);
    const std::string running = "obs_2024_03_01.qvb.tmp" + std::to_string(getpid());
    for (const bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "earlier outputs" : "first run");
        ScratchDir dir;
        // The data lie in a subfolder, while the outputs are expected in the current folder under
        // the data file's name; the last check of the loop makes sure that nothing was written
        // beside the data.
        writeFile(dir / "data/obs_2024_03_01.txt", kDataFile);
        if (earlier) writeFile(dir / "obs_2024_03_01.qvb", "old contents");
        writeFile(dir / stale, "killed");
        writeFile(dir / running, "running");
        std::vector<std::string> words = kStopAfterOpening;
        words.push_back("data/obs_2024_03_01.txt");
        RunResult r = runProgram(kExe, words, dir.path);
        // Shows that the run got as far as the opening test; a stop before it would leave the
        // folder unchanged too and prove nothing.
        EXPECT_NE(r.out.find("   opening obs_2024_03_01.qvb\n   opening obs_2024_03_01_qvMerkStudy.txt\n"),
                  std::string::npos)
            << r.out;
        EXPECT_TRUE(endsWith(r.out, fatalTail("qvMerkRefMode30L band has fewer than 2 frequency bins")));
        EXPECT_EQ(r.exitCode, 1);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path))
            names.push_back(entry.path().filename().string());
        // A folder is listed in no fixed order.
        std::sort(names.begin(), names.end());
        // The left-over file must be gone and the running process's file still there; no study
        // file may appear in either round.
        std::vector<std::string> expected = {"data", running};
        // Inserted in second place to keep the list sorted: the .qvb name is the beginning of the
        // temporary name and so sorts before it.
        if (earlier) expected.insert(expected.begin() + 1, "obs_2024_03_01.qvb");
        EXPECT_EQ(names, expected);
        if (earlier) {
            EXPECT_EQ(readFile(dir / "obs_2024_03_01.qvb"), "old contents");
        }
        // The contents are checked as well, since a file emptied and kept would pass the check of
        // the names.
        EXPECT_EQ(readFile(dir / running), "running");
        EXPECT_FALSE(std::filesystem::exists(dir / "data/obs_2024_03_01.qvb"));
    }
}

// A link under an output name is never followed: the opening test leaves it
// as it is, the finished file replaces the link itself, nothing is made where
// it points, and a link to a data file read stops the run before any output.
TEST(QvMerkOpening, LinksUnderTheOutputNamesAreNeverFollowed) {
    // link is made in the run folder and points to target, a path relative to that folder.
    // stopAfterOpening adds the words that end the run right after the opening test.
    struct Case {
        std::string link;
        std::string target;
        bool stopAfterOpening;
        std::string fatal;  // "" when the run succeeds
    };
    const std::string stopped = "qvMerkRefMode30L band has fewer than 2 frequency bins";
    // The first two stop after the opening test with the link still in place, one for each output.
    // The third runs to the end, so the link has to give way to a real file. The last points to
    // the data file and is refused with its own message, ahead of the stop that its words would
    // cause.
    const Case cases[] = {
        {"obs.qvb", "outside/made.qvb", true, stopped},
        {"obs_qvMerkStudy.txt", "outside/made.txt", true, stopped},
        {"obs.qvb", "outside/made.qvb", false, ""},
        {"obs_qvMerkStudy.txt", "data/obs.txt", true, "Can not write obs_qvMerkStudy.txt over an input file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link + " -> " + c.target);
        ScratchDir dir;
        writeFile(dir / "data/obs.txt", kDataFile);
        std::filesystem::create_directories(dir / "outside");
        // The targets in outside do not exist. Opening such a link for writing would create the
        // file there, which is what the check for an empty folder would catch.
        std::filesystem::create_symlink(c.target, dir / c.link);
        // Plot 5 does not exist, so the successful run writes its data and study files but no
        // pictures.
        std::vector<std::string> words = {"data/obs.txt", "-qvMerkPlotRangeL", "5", "5"};
        if (c.stopAfterOpening) words.insert(words.end(), kStopAfterOpening.begin(), kStopAfterOpening.end());
        RunResult r = runProgram(kExe, words, dir.path);
        if (c.fatal.empty()) {
            EXPECT_EQ(r.exitCode, 0) << r.out.substr(r.out.size() > 400 ? r.out.size() - 400 : 0);
            // symlink_status looks at the name itself. Asking is_regular_file for the path
            // directly would follow a link and could be true with the link still there.
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir / c.link)));
        } else {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(endsWith(r.out, fatalTail(c.fatal))) << r.out.substr(r.out.size() > 400 ? r.out.size() - 400 : 0);
            EXPECT_TRUE(std::filesystem::is_symlink(dir / c.link));
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir / "outside"));
        // In the last case this is the link's target, so writing through the link would have
        // destroyed the input.
        EXPECT_EQ(readFile(dir / "data/obs.txt"), kDataFile);
        EXPECT_EQ(qvtest::temporaryFilesIn(dir.path), std::vector<std::string>{});
    }
}

// A folder under the output's name can not be opened as a file, whatever rights the test runs
// with. Both opening lines are expected in both rounds, so the message comes after the second line
// even when the first output is the blocked one.
TEST(QvMerkOpening, AnOutputNameThatCanNotBeOpenedStopsTheRun) {
    for (const std::string blocked : {"obs.qvb", "obs_qvMerkStudy.txt"}) {
        SCOPED_TRACE(blocked);
        ScratchDir dir;
        writeFile(dir / "obs.txt", kDataFile);
        std::filesystem::create_directories(dir / blocked);
        RunResult r = runProgram(kExe, {"obs.txt"}, dir.path);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(endsWith(r.out, "   opening obs.qvb\n   opening obs_qvMerkStudy.txt\n" +
                                        fatalTail("Can not open \n " + blocked + "\n file to write data out")))
            << r.out.substr(r.out.size() > 400 ? r.out.size() - 400 : 0);
        EXPECT_EQ(qvtest::temporaryFilesIn(dir.path), std::vector<std::string>{});
    }
}

// A data file whose writing fails leaves the earlier run's file as it was and
// no partial or temporary file beside it.
TEST(QvMerkOpening, AFailedDataFileWriteKeepsTheEarlierFileAndLeavesNoPartialFile) {
    ScratchDir dir;
    writeFile(dir / "obs.txt", kDataFile);
    // Contents unlike anything the program writes, so that even a partly overwritten file would
    // show.
    const std::string earlier(300, 'e');
    writeFile(dir / "obs.qvb", earlier);
    // The .qvb header alone is longer than 400 bytes; no plot is requested.
    RunResult r = runProgram(kExe, {"obs.txt", "-qvMerkPlotRangeL", "5", "5"}, dir.path, 400);
    EXPECT_EQ(r.exitCode, 1);
    // The failure must end the run and name the output itself, not the temporary file.
    EXPECT_TRUE(endsWith(r.out, fatalTail("Can not write obs.qvb")))
        << r.out.substr(r.out.size() > 400 ? r.out.size() - 400 : 0);
    EXPECT_EQ(readFile(dir / "obs.qvb"), earlier);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // The complete list of the folder: besides the absence of a temporary file, it shows that the
    // failed run leaves no study file.
    EXPECT_EQ(names, (std::vector<std::string>{"obs.qvb", "obs.txt"}));
}

// `qvMerk a_qvMerkStudy.txt a.txt` names its study file after a.txt: when
// that first input file holds radio data it must not be emptied. The check
// sees through another spelling too.
TEST(QvMerkOpening, AnOutputThatIsAnInputStopsTheRunAndLeavesTheInputWhole) {
    // first is the input's name as typed on the command line, text what that file holds.
    struct Case {
        std::string first;
        std::string text;
    };
    // The second name leads to the same file through "./", so comparing the names as text would
    // not find the clash.
    const Case cases[] = {
        {"a_qvMerkStudy.txt", kDataFile},
        {"./a_qvMerkStudy.txt", kDataFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " " + c.text.substr(0, 12));
        const std::string& first = c.first;
        ScratchDir dir;
        // The file has the very name that the study of a.txt will get, but holds valid radio data.
        // It must therefore be kept as an input and can not be passed over like a real study text.
        writeFile(dir / "a_qvMerkStudy.txt", c.text);
        writeFile(dir / "a.txt", kDataFile);
        RunResult r = runProgram(kExe, {first, "a.txt"}, dir.path);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(endsWith(r.out, "   opening a.qvb\n   opening a_qvMerkStudy.txt\n" +
                                        fatalTail("Can not write a_qvMerkStudy.txt over an input file")))
            << r.out.substr(r.out.size() > 400 ? r.out.size() - 400 : 0);
        // The input must come through whole, so the check has to act before the study file is
        // opened for writing.
        EXPECT_EQ(readFile(dir / "a_qvMerkStudy.txt"), c.text);
        EXPECT_FALSE(std::filesystem::exists(dir / "a.qvb"));  // checked before any output is opened
    }
}

// A second run in the data folder reads the folder again, earlier outputs
// included: the earlier study text is no radio data, so it is passed over and
// replaced, and the data file stays as it was.
TEST(QvMerkOpening, ASecondRunInTheDataFolderReplacesItsOwnOutputs) {
    ScratchDir dir;
    writeFile(dir / "a.txt", kDataFile);
    const RunResult first = runProgram(kExe, {"."}, dir.path);
    // Without a complete first run there would be no earlier outputs for the second run to meet,
    // so the test ends here if it failed.
    ASSERT_EQ(first.exitCode, 0) << first.out.substr(first.out.size() > 400 ? first.out.size() - 400 : 0);
    ASSERT_TRUE(std::filesystem::exists(dir / "a_qvMerkStudy.txt"));
    // The folder now also holds a_qvMerkStudy.txt, which matches as a .txt file. If it were kept
    // as an input, this run would stop with the message about writing over an input file.
    const RunResult second = runProgram(kExe, {"."}, dir.path);
    EXPECT_EQ(second.exitCode, 0) << second.out.substr(second.out.size() > 400 ? second.out.size() - 400 : 0);
    EXPECT_EQ(readFile(dir / "a.txt"), kDataFile);
    EXPECT_TRUE(std::filesystem::exists(dir / "a.qvb"));
}

// A word from a data file echoed in a message is cut to 200 bytes with "..."
// and shows its control bytes as "?"; an 8 MB time stamp never floods the
// console.
TEST(QvMerkOpening, EchoedDataFileWordsAreCutAndCleaned) {
    struct Case {
        std::string stamp;
        std::string shown;
    };
    // The first stamp has 8,388,608 characters and is cut. The second has exactly 200 and must be
    // shown whole, with no dots. In the third, the bytes 1 and 127 each become one question mark,
    // so the length stays the same.
    const Case cases[] = {
        {std::string(8 << 20, 'x'), std::string(200, 'x') + "..."},
        {std::string(200, 'y'), std::string(200, 'y')},
        {"bad\x01time\x7f", "bad?time?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        ScratchDir dir;
        // The header declares two values and each line has two, so the time stamp is the one thing
        // wrong with the file.
        writeFile(dir / "obs.txt", "from qvFarn\nlat 1 lon 2 amsl 3\nf 1419 f 1421 n 2\n" + c.stamp + " 1 2\n");
        RunResult r = runProgram(kExe, {"obs.txt"}, dir.path);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(endsWith(r.out, fatalTail("can not read time '" + c.shown + "' in obs.txt")))
            << r.out.substr(r.out.size() > 400 ? r.out.size() - 400 : 0);
        // A bound on the whole output, not just its end, so that a long word echoed anywhere
        // earlier in the run would fail the test too.
        EXPECT_LT(r.out.size(), 100000u);
    }
}

// The console shows an observatory name with its control bytes as "?"; the
// .qvb header keeps the name as the data file has it.
TEST(QvMerkOpening, ConsoleCleansEchoedNamesAndTheDataFileKeepsThem) {
    ScratchDir dir;
    // The control byte is in the middle of the name, where trimming blanks at the ends would not
    // remove it.
    writeFile(dir / "obs.txt", "from qvFarn\nlat 40 lon -100 amsl 500 name Obs\x01Site\nf 1419 f 1421 n 2\n"
                               "2024-03-01T12:34:56 1 2\n2024-03-01T12:35:56 1 2\n");
    RunResult r = runProgram(kExe, {"obs.txt", "-qvMerkPlotRangeL", "5", "5"}, dir.path);
    EXPECT_EQ(r.exitCode, 0) << r.out.substr(r.out.size() > 400 ? r.out.size() - 400 : 0);
    // The name is printed twice, once as found in the file and once as the setting in use; both
    // must be cleaned.
    EXPECT_NE(r.out.find("   qvTKObsNameFile =  Obs?Site\n"), std::string::npos);
    EXPECT_NE(r.out.find("   qvTKObsName =  Obs?Site\n"), std::string::npos);
    // Searches the complete output, so a further place that echoes the name uncleaned is found as
    // well.
    EXPECT_EQ(r.out.find('\x01'), std::string::npos);
    // The cleaning is for display alone: the byte must reach the data file unchanged, or reading
    // it back would give another name.
    EXPECT_NE(readFile(dir / "obs.qvb").find(" name Obs\x01Site\n"), std::string::npos);
}

// The driver hands write failures of PNG writers to the fatal exit.
TEST(QvMerkOpening, APictureThatCanNotBeWrittenStopsTheRun) {
    ScratchDir dir;
    writeFile(dir / "obs.txt", kDataFile);
    // A folder takes the name of the picture of plot 0, the one plot requested, so the data file
    // is fine and the failure can come from the picture alone.
    std::filesystem::create_directories(dir / "qvMerk000rawRaw.png");
    RunResult r = runProgram(kExe, {"obs.txt", "-qvMerkPlotRangeL", "0", "0"}, dir.path);
    EXPECT_EQ(r.exitCode, 1);
    // A picture's failure has to reach the end of the run and set its exit code; a run that
    // finished without asking for it would return 0 here.
    EXPECT_TRUE(endsWith(r.out, fatalTail("Can not write qvMerk000rawRaw.png")))
        << r.out.substr(r.out.size() > 400 ? r.out.size() - 400 : 0);
    EXPECT_EQ(qvtest::temporaryFilesIn(dir.path), std::vector<std::string>{});
}

}  // namespace
