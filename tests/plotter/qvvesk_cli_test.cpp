// The qvVesk program end to end: help forms, ignored and fatal command words,
// defaults files, the reader's progress lines over a fixture folder, the
// selection's console lines, the study file and the closing report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../condenser/run_qvmerk.h"
#include "plotter/settings.h"

using qvtest::RunResult;
using qvtest::ScratchDir;
using qvtest::readFile;
using qvtest::runProgram;
using qvtest::writeFile;

namespace {

// Each test that starts the program builds a scratch folder, writes small .qvb inputs and perhaps
// a qvDefaults.txt into it, runs the real executable there, and compares the exit code, the
// captured console text and the files left behind with exact expected text. The samples come
// mainly from qvbText, whose predictable numbers let the expected counts be worked out by hand.
// Fatal runs are matched at the end of the output with fatalTail and endsWith, other runs by a
// passage the output must hold. The help layout is checked directly on the linked qvvesk
// functions, without starting the program, and the command-word table then compares the program's
// output with that same text.
const std::string kExe = QV_VESK_PATH;
const std::string kTestDir = QV_PLOTTER_TEST_DIR;

// Builds the whole closing block of a fatal stop, blank lines included. Callers match it with
// endsWith, so a test also fails if the program prints anything after the message.
std::string fatalTail(const std::string& message) {
    return "\n\n\n\n\n ========== FATAL ERROR:  " + message + "\n\n\n\n\n\n";
}

// The size test must come first: the sizes are unsigned, so subtracting a longer tail would wrap
// to a huge position and make compare throw.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The qvbMenu line names twenty columns, 0 through 19, and qvbText has to write exactly that many
// numbers per sample. Columns 0 to 9 hold time, position and pointing values, 10 to 19 the
// signals.
const std::string kHeader =
    "\n# from qvMerk (test)\n# qvMerk  t.txt\n\nlat 39.5 long -98.25 amsl 563.0 name Lebanon Kansas\n"
    "freqMin 1419.0 freqMax 1421.0 freqBinQty 256\n"
    "qvbMenu: TimeUtcMjd  RaH  DecDeg  GLatDeg  GLonDeg  VLSR  Count  AzimuthDeg  ElevationDeg  AntXTVTCmDop    "
    "AntAvg  AntMax    RefAvg  RefMax    AntBAvg  AntBMax    AntRBAvg  AntRBMax    AntRBTVTAvg  AntRBTVTMax\n"
    "#        0           1    2       3        4        5     6      7           8             9\n";

// A .qvb text of n samples: times one hour apart from MJD 60511, every signal
// column equal to the sample number plus the column.
std::string qvbText(int n, const std::string& header = kHeader) {
    // Signals are easy to predict: sample 0 holds 10 through 19, and sample 2 holds 12 through 21.
    std::string text = header;
    for (int s = 0; s < n; ++s) {
        // Dividing by 24.0 keeps the fraction of a day; an integer division would give the first
        // 24 samples the same time. std::to_string keeps six decimals, so sample 1 is written as
        // 60511.041667, slightly above the exact hour. ConsoleLinesOfEveryStep needs that, because
        // its lower time limit is exactly 01:00.
        text += std::to_string(60511.0 + s / 24.0) + " 1.0 2.0 3.0 4.0 5.0 1 180.0 45.0 0.5";
        for (int c = 10; c < 20; ++c) text += " " + std::to_string(s + c);
        text += "\n";
    }
    return text + "\n";
}

// ---------------------------------------------------------------- words

TEST(QvVeskCommandLine, WordsTable) {
    // One folder serves every case, so files written by earlier cases are still there for later
    // ones. The three samples of a.qvb explain the many expected "antLen = 3" lines.
    ScratchDir dir;
    writeFile(dir / "a.qvb", qvbText(3));
    // Nineteen numbers, one fewer than the header's columns, to provoke the column-count error.
    writeFile(dir / "bad.qvb", kHeader + "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19\n");
    // These cases are about the words, not the plots: a plot range that
    // names no plot keeps each run short (a later range replaces it).
    writeFile(dir / "qvDefaults.txt", "-qvVeskPlotRangeL 999 999\n");
    // A folder under a picture's name: that picture can not be written.
    std::filesystem::create_directory(dir / "qvVesk010raH.png");
    // Taken from the same function the program is linked with, so this table checks when the help
    // is shown; its wording and layout are checked in QvVeskHelp.
    const std::string help = qvvesk::helpText();
    struct Case {
        std::vector<std::string> words;
        int exitCode;
        std::string expect;  // help: "HELP"; fatal: its message; else a text the output holds
    };
    // Ends with a newline because the program prints the offending word, in the case it was typed,
    // on a line of its own.
    const std::string kUnknown = "Command line has this unrecognized word:\n";
    // Some rules the rows fix: option names match in any case, yet messages repeat them as typed.
    // "x1" reads as 0 and " 2y" as 2, since a number is taken from the front of a word and the
    // rest dropped. Sample ranges include both ends, so 1 2 keeps two samples, while 0 0 keeps one
    // and is fatal. Repeated plucks build up a list, so 1 then 3 fails at index [1], because three
    // samples have indexes 0 to 2. A trailing -qvDefaultsFile without a value is accepted, unlike
    // other options. An unreadable directory is reported without stopping the run.
    const std::vector<Case> cases = {
        {{}, 0, "HELP"},
        {{"-h"}, 0, "HELP"},
        {{"-H"}, 0, "HELP"},
        {{"--HELP"}, 0, "HELP"},
        {{"--h"}, 0, "HELP"},
        {{"a.qvb", "-Help"}, 0, "HELP"},
        // A help word consumed as a value is the value.
        {{"-qvTKObsName", "-help", "a.qvb"}, 0, "   qvTKObsName = -help\n"},
        {{"a.qvb", "-qvVeskDispGrid"}, 1, "FATAL:Missing value after -qvVeskDispGrid"},
        {{"a.qvb", "-qvVeskUseSamplesL", "3"}, 1, "FATAL:Missing value after -qvVeskUseSamplesL"},
        {{"a.qvb", "-QVVESKDISPGRID"}, 1, "FATAL:Missing value after -QVVESKDISPGRID"},
        {{"a.qvb", "-QVVESKDISPGRID", "1"}, 0, "   qvVeskDispGrid         = 1\n"},
        {{"a.qvb", "-qvTKObsName", "MixedCase"}, 0, "   qvTKObsName = MixedCase\n"},
        {{"a.qvb", "-qXanything", "-qxfoo", "-QVQVbar", "-qvqv"}, 0, "\n antLen = 3\n"},
        {{"a.qvb", "-q"}, 1, "FATAL:" + kUnknown + "-q"},
        {{"a.qvb", "-qX"}, 0, "\n antLen = 3\n"},
        {{"a.qvb", "-qvVeskNoSuchOption"}, 1, "FATAL:" + kUnknown + "-qvVeskNoSuchOption"},
        {{"a.qvb", "-QvVesk"}, 1, "FATAL:" + kUnknown + "-QvVesk"},
        {{"-x"}, 1, "FATAL:No .qvb data files found."},
        {{"-qvVeskThreads", "2"}, 1, "FATAL:No .qvb data files nor directories requested."},
        {{"a.qvb", "-qvDefaultsFile"}, 0, "\n antLen = 3\n"},
        {{"a.qvb", "-qvVeskPlotRangeL", "1", "2", "-qvVeskPlotRangeL", "200", "200"}, 0,
         "\n qvVeskPlotRangeL = [200, 200]\n"},
        {{"a.qvb", "-qvVeskThreads", "-3"}, 0, "\n antLen = 3\n"},
        {{"a.qvb", "-qvVeskUseSamplesL", "x1", " 2y"}, 0, "   qvVeskUseSamplesL = [0, 2]\n"},
        {{"a.qvb", "-qvVeskAntXTVTMaxPluckValL", "-.01", "3e5x"}, 0,
         "   qvVeskAntXTVTMaxPluckValL = [-0.01, 300000.0]\n"},
        {{"a.qvb", "-qvVeskUseTimesL", "2024-07-20", "2024-08-02"}, 0,
         "   qvVeskUseTimesL   = ['2024-07-20', '2024-08-02']\n"},
        {{"a.qvb", "-qvTKObsName", "Lebanon", "Kansas"}, 0, " ========== Can not read directory Kansas\n"},
        {{"a.qvb", "-qvVesk481res", "0"}, 1, "FATAL:qvVesk481res = 0 must be 1 through 10000000"},
        {{"a.qvb", "-qvVesk481defDayH", "nan"}, 1, "FATAL:qvVesk481defDayH = nan must be a finite number above 0"},
        {{"a.qvb", "-qvVeskUseTimesL", "2024-7-20", "2024-08-02"}, 1,
         "FATAL:qvVeskUseTimesL times must be like 2024-07-20T00:00:00"},
        {{"a.qvb", "-qvVeskAntXTVTPluck", "1", "-qvVeskAntXTVTPluck", "3"}, 1,
         "FATAL:qvVeskAntXTVTPluckL[1] is too large a number.\n"
         "                         current length of Ant <= qvVeskAntXTVTPluckL[1]\n"
         "                         3 <= 3"},
        {{"a.qvb", "-qvVeskUseSamplesL", "0", "0"}, 1, "FATAL:Fewer than 2 samples left to plot."},
        {{"a.qvb", "-qvVeskUseSamplesL", "1", "2"}, 0, "\n antLen = 2\n"},
        // Extreme values stop with their message or run.
        {{"a.qvb", "-qvVesk481res", "-9223372036854775808"}, 1,
         "FATAL:qvVesk481res = -9223372036854775808 must be 1 through 10000000"},
        {{"a.qvb", "-qvVesk481res", "9223372036854775807"}, 1,
         "FATAL:qvVesk481res = 9223372036854775807 must be 1 through 10000000"},
        {{"a.qvb", "-qvVesk481defDayH", "-inf"}, 1, "FATAL:qvVesk481defDayH = -inf must be a finite number above 0"},
        {{"a.qvb", "-qvVesk481defDayH", "inf"}, 1, "FATAL:qvVesk481defDayH = inf must be a finite number above 0"},
        {{"a.qvb", "-qvVeskUseSamplesL", "-9223372036854775808", "9223372036854775807"}, 0, "\n antLen = 3\n"},
        {{"a.qvb", "-qvVeskAntXTVTPluck", "9223372036854775807"}, 1,
         "FATAL:qvVeskAntXTVTPluckL[0] is too large a number.\n"
         "                         current length of Ant <= qvVeskAntXTVTPluckL[0]\n"
         "                         3 <= 9223372036854775807"},
        {{"a.qvb", "-qvVeskAntXTVTMaxPluckQtyL", "9223372036854775807", "-9223372036854775808"}, 1,
         "FATAL:Fewer than 2 samples left to plot."},
        {{"a.qvb", "-qvVeskAntXTVTAvgPluckValL", "-inf", "inf", "-qvVeskAntXTVTMaxPluckValL", "nan", "nan",
          "-qvVeskThreads", "-9223372036854775808"},
         0, "\n antLen = 3\n"},
        {{"bad.qvb"}, 1, "FATAL:Wrong number of columns in ./bad.qvb"},
        {{"a.qvb", "-qvVeskPlotRangeL", "10", "10"}, 1, "FATAL:Can not write qvVesk010raH.png"},
    };
    for (const Case& c : cases) {
        std::string shown;
        // Brackets keep a word with a leading blank, such as " 2y", recognizable in a failure
        // message.
        for (const std::string& w : c.words) shown += " [" + w + "]";
        // The scratch folder is the working directory, which is how the relative input names and
        // qvDefaults.txt are found.
        const RunResult r = runProgram(kExe, c.words, dir.path);
        EXPECT_EQ(r.exitCode, c.exitCode) << shown << "\n" << r.out;
        // However the run ends, no unfinished output stays behind.
        EXPECT_EQ(qvtest::temporaryFilesIn(dir.path), std::vector<std::string>{}) << shown;
        if (c.expect == "HELP") {
            EXPECT_TRUE(endsWith(r.out, help)) << shown;
            // The help follows both defaults files and the command-line line.
            EXPECT_TRUE(contains(r.out, "   qvVeskArgumentsCommandLine ===============\n" + help)) << shown;
        } else if (c.expect.rfind("FATAL:", 0) == 0) {
            // substr(6) drops the "FATAL:" marker, which belongs to the table and is not part of
            // the program's message.
            EXPECT_TRUE(endsWith(r.out, fatalTail(c.expect.substr(6)))) << shown << "\n" << r.out;
        } else {
            EXPECT_TRUE(contains(r.out, c.expect)) << shown << "\n" << r.out;
        }
    }
}

TEST(QvVeskHelp, SixtyEightLinesThenRevisionBannerAndRule) {
    const std::string help = qvvesk::helpText();
    const qv::StringList lines = qvvesk::helpLines();
    // Fatal on purpose: the checks below index up to lines[67] and would read past the end of a
    // shorter list.
    ASSERT_EQ(lines.size(), 68u);
    EXPECT_EQ(lines[2], std::string(94, '#'));
    EXPECT_EQ(lines[4], "USAGE:");
    EXPECT_EQ(lines[64], "    -qXXXXXXXXXXXXXXvIgonoreThisWholeOneWord");
    // The indexes count from 0, while the failure text adds 1 to give the line number a reader
    // would count.
    for (int empty : {0, 1, 3, 7, 12, 20, 22, 27, 29, 32, 37, 40, 45, 50, 53, 56, 59, 61, 63, 66, 67})
        EXPECT_EQ(lines[size_t(empty)], "") << empty + 1;
    std::string body;
    for (const std::string& line : lines) body += line + "\n";
    // Must stop the test on a mismatch: if the help were shorter than the body, substr below would
    // throw.
    ASSERT_EQ(help.compare(0, body.size(), body), 0);
    const std::string rest = help.substr(body.size());
    // rfind with position 0 can only match at the very start, so this is a "starts with" test. The
    // revision text after the name is left open.
    EXPECT_EQ(rest.rfind(" programRevision = qvVesk", 0), 0u);
    EXPECT_TRUE(endsWith(rest, "\n\n\n\n\n\n" + std::string(94, '#') + "\n\n"));
}

// ---------------------------------------------------------------- defaults files

TEST(QvVeskDefaultsFiles, PairsFromEveryFileEchoedTheFirstUsed) {
    ScratchDir dir;
    writeFile(dir / "a.qvb", qvbText(6));
    // The first line gives more words than the option takes, and the -qvMerk line and the plain
    // words are not for this program; none of them may stop the run. The last line pulls in a
    // second file.
    writeFile(dir / "qvDefaults.txt",
              "# comment line\n-qvVeskUseSamplesL 0 1 rest of line ignored\n-qvMerkAnything 5\nplain words\n"
              "-qvDefaultsFile more.txt\n");
    writeFile(dir / "more.txt", "-qvTKObsName Nested\n");
    const RunResult r = runProgram(kExe, {"a.qvb", "-qvVeskUseSamplesL", "2", "5"}, dir.path);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(contains(r.out, "\n   qvVeskArgumentsFile(qvDefaults.txt) ===============\n      success opening "
                                "qvDefaults.txt\n\n   qvVeskArgumentsFile(more.txt) ===============\n"
                                "      success opening more.txt\n"))
        << r.out;
    // Both pairs are echoed in reading order, the file's 0 1 before the command line's 2 5.
    EXPECT_TRUE(contains(r.out, "   qvVeskUseSamplesL = [0, 1, 2, 5]\n"));
    EXPECT_TRUE(contains(r.out, "   qvTKObsName = Nested\n"));
    // Shows which pair is applied: 0 1 keeps two samples, whereas 2 5 would have kept four. A plot
    // range works the other way round, with the later one replacing the earlier.
    EXPECT_TRUE(contains(r.out, "\n antLen = 2\n"));
}

TEST(QvVeskDefaultsFiles, FatalLines) {
    struct Case {
        std::string text;
        std::string message;
    };
    // An unknown word in a defaults file is reported with the file name and the entire line, not
    // just the word as on the command line. The last case makes the file name itself, which must
    // end in a message and not in endless reading.
    const std::vector<Case> cases = {
        {"-qvVeskBogus 1\n", "Defaults file ( qvDefaults.txt )\n has this line's unrecognized first word:\n-qvVeskBogus 1"},
        {"-QVVESKDISPGRID\n", "Missing value after -QVVESKDISPGRID"},
        {"-qvDefaultsFile qvDefaults.txt\n",
         "Defaults file ( qvDefaults.txt )\n nests deeper than 16 files or names a file already being read"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that each run sees only its own qvDefaults.txt.
        ScratchDir dir;
        writeFile(dir / "a.qvb", qvbText(3));
        writeFile(dir / "qvDefaults.txt", c.text);
        const RunResult r = runProgram(kExe, {"a.qvb"}, dir.path);
        EXPECT_EQ(r.exitCode, 1) << c.text;
        EXPECT_TRUE(endsWith(r.out, fatalTail(c.message))) << r.out;
    }
}

// ---------------------------------------------------------------- reader

TEST(QvVeskReader, FixtureFolderProgressLinesAndStudyText) {
    ScratchDir dir;
    writeFile(dir / "obs/b.qvb", qvbText(4));
    writeFile(dir / "obs/A.qvb", qvbText(3));
    writeFile(dir / "obs/notes.txt", "not data\n");
    // Has a .qvb name but no samples, so it gets a progress line without a total and is not
    // counted as valid.
    writeFile(dir / "obs/bad.qvb", "Lat 1 long 2 amsl 3 name X\n");
    const RunResult r = runProgram(kExe, {"obs", "nowhere"}, dir.path);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::string pad(38, ' ');
    // The "of 4" counts notes.txt too, though it gets no progress line of its own. Totals run on
    // across files: 3 from A.qvb, then 3 + 4 = 7. The bad.qvb line has no newline, so the
    // directory message follows on the same line, and the blanks after the next carriage return
    // wipe the progress line.
    const std::string expected =
        "\n   readDataDir ===============\n"
        "\r 1  file = 1 of 4 in dir 1 of 2 =  obs/A.qvb       Total samples = 3" + pad + "\n"
        "\r 2  file = 2 of 4 in dir 1 of 2 =  obs/b.qvb       Total samples = 7" + pad + "\n"
        "\r 3  file = 3 of 4 in dir 1 of 2 =  obs/bad.qvb"
        " ========== Can not read directory nowhere\n"
        "\r" + std::string(82, ' ') + "\n"
        " Total number of valid .qvb files = 2\n\n Total samples read          = 1 through 7\n\n";
    EXPECT_TRUE(contains(r.out, expected)) << r.out;
    // The study is named after b.qvb, the last file that gave samples, although bad.qvb was read
    // after it.
    const std::string study = readFile(dir / "qvVeskStudyb.txt");
    EXPECT_EQ(study.rfind("\n file = 0 = obs/A.qvb ,  Total samples = 3\n file = 1 = obs/b.qvb ,  Total samples = 7\n"
                          " file = 2 = obs/bad.qvb\n Total number of valid .qvb files = 2\n\n=====",
                          0),
              0u)
        << study.substr(0, 400);
}

TEST(QvVeskReader, FileWordsKeepTheirCaseAndPath) {
    ScratchDir dir;
    writeFile(dir / "data/Scan.QVB", qvbText(2));
    // The same file is given once by its relative name and once through the scratch folder's path.
    // The upper-case extension must be accepted as well.
    const RunResult r = runProgram(kExe, {"data/Scan.QVB", dir / "data/Scan.QVB"}, dir.path);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(contains(r.out, "=  ./data/Scan.QVB       Total samples = 2"));
    // The total of 4 is 2 + 2: a repeated file is not merged. The console shows this path as
    // given, while the study file puts "./" before it.
    EXPECT_TRUE(contains(r.out, "=  " + (dir / "data/Scan.QVB") + "       Total samples = 4"));
    // The same file named twice is read twice; the study file keeps the stem's case.
    const std::string study = readFile(dir / "qvVeskStudyScan.txt");
    EXPECT_TRUE(contains(study, " file = 1 = ./" + (dir / "data/Scan.QVB") + " ,  Total samples = 4\n"));
    EXPECT_TRUE(contains(study, "\n antLen = 4\n"));
}

TEST(QvVeskReader, NoValidFileAndAnUnreadableFileIsPassedOver) {
    ScratchDir dir;
    // A directory with a data file's name is taken as a file word, gives no samples, and leaves
    // the run with nothing to plot.
    std::filesystem::create_directory(dir / "sub.qvb");
    const RunResult r = runProgram(kExe, {"sub.qvb"}, dir.path);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.out, "\r 1  file = 1 of 1 in dir 1 of 1 =  ./sub.qvb\r"));
    EXPECT_TRUE(endsWith(r.out, fatalTail("No .qvb data files found.")));
}

// ---------------------------------------------------------------- outputs

TEST(QvVeskStudy, StudyFileOfSevenSamplesMatchesTheExpectedLayout) {
    ScratchDir dir;
    std::filesystem::copy_file(kTestDir + "/data/seven.qvb", dir / "seven.qvb");
    // Plot numbers end at 890, so this range draws nothing and the run is left with the study
    // text.
    const RunResult r = runProgram(kExe, {"seven.qvb", "-qvVeskPlotRangeL", "900", "999"}, dir.path);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::string study = readFile(dir / "qvVeskStudyseven.txt");
    // The closing text names the program path and the time; mask those lines.
    const size_t command = study.find("\n  " + kExe + "  seven.qvb");
    ASSERT_NE(command, std::string::npos);
    // The replaced length is the newline, the two blanks and the program path, 3 + kExe.size()
    // characters; the words after the path stay and are compared.
    study.replace(command, 3 + kExe.size(), "\n  PROGRAM");
    for (const char* label : {"\n took ", "\n Now = "}) {
        const size_t at = study.find(label);
        ASSERT_NE(at, std::string::npos) << label;
        // The search hit is the newline before the label, so the replacement starts one character
        // later and runs up to the next newline. Each line becomes its label followed by TIME, for
        // example " took TIME", and the line count is unchanged.
        study.replace(at + 1, study.find('\n', at + 1) - at - 1, std::string(label + 1) + "TIME");
    }
    EXPECT_EQ(study, readFile(kTestDir + "/data/seven_study_expected.txt"));
    // The console shows the same closing text, then the banner.
    EXPECT_TRUE(contains(r.out, "\n qvVeskPlotRangeL = [900, 999]\n\n antLen = 7\n\n"));
}

TEST(QvVeskStudy, AStudyFileThatIsAnInputIsRefused) {
    ScratchDir dir;
    writeFile(dir / "a.qvb", qvbText(3));
    // The link target is relative to the folder holding the link, so the study name leads to the
    // input itself. Opening it for writing would empty the data.
    ASSERT_EQ(symlink("a.qvb", (dir / "qvVeskStudya.txt").c_str()), 0);
    const RunResult r = runProgram(kExe, {"a.qvb"}, dir.path);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(endsWith(r.out, fatalTail("Can not write qvVeskStudya.txt over an input file"))) << r.out;
    // The message alone is not enough: the input must still hold every byte, which shows that the
    // refusal came before any write.
    EXPECT_EQ(readFile(dir / "a.qvb"), qvbText(3));
}

TEST(QvVeskStudy, AStudyFileThatCanNotBeOpenedStopsTheRun) {
    ScratchDir dir;
    writeFile(dir / "a.qvb", qvbText(3));
    // A directory in the study file's place makes the open fail whatever the user's permissions
    // are.
    std::filesystem::create_directory(dir / "qvVeskStudya.txt");
    const RunResult r = runProgram(kExe, {"a.qvb"}, dir.path);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.out, "\n   openFileStudy ===============\n   opening qvVeskStudya.txt\n"));
    EXPECT_TRUE(endsWith(r.out, fatalTail("Can not open \n qvVeskStudya.txt\n file to write study out"))) << r.out;
}

TEST(QvVeskSelection, ConsoleLinesOfEveryStep) {
    ScratchDir dir;
    writeFile(dir / "a.qvb", qvbText(6));
    // Each step works on what the previous one left. Of six hourly samples, 01:00 to 04:30 keeps
    // samples 1 to 4; the quantity pluck 1 0 removes one, leaving three; the averages, at most 4 +
    // 18 = 22, all lie within 0 to 100, so three stay; plucking index 0 leaves two, the fewest the
    // program will plot. The two time words also show that a "T" or a blank may separate date and
    // time, and that seconds may be left out.
    const RunResult r = runProgram(kExe,
                                   {"a.qvb", "-qvVeskUseTimesL", "2024-07-20T01:00", "2024-07-20 04:30:00",
                                    "-qvVeskAntXTVTMaxPluckQtyL", "1", "0", "-qvVeskAntXTVTAvgPluckValL", "0", "100",
                                    "-qvVeskAntXTVTPluck", "0"},
                                   dir.path);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::string expected =
        "\n   qvVeskUseDo ===============\n"
        "   np.shape(qvVeskIn)[0] = 6\n   np.shape(qvVeskIn)[1] = 20\n   len(antXTVTMax) = 6\n"
        " qvVeskUseTimesMjdMin = 60511.041666666664\n qvVeskUseTimesMjdMax = 60511.1875\n"
        "   qvVeskUseTimesKeepMask.sum() = 4\n   len(qvVeskUseTimesKeepMask) = 6\n   antLen = 4\n"
        "\n   qvVeskAntXTVTMaxPluckDo ===============\n"
        "   np.shape(qvVeskIn)[0] = 4\n   np.shape(qvVeskIn)[1] = 20\n   len(antXTVTMax) = 4\n"
        "   len(antXTVTMaxIdxByIncreasing) = 4\n   qvVeskAntXTVTMaxPluckQtyL = [1, 0]\n"
        "   antXTVTMaxPluckQtyKeepMask.sum() = 3\n   len(antXTVTMaxPluckQtyKeepMask) = 4\n   antLen = 3\n"
        "\n   qvVeskAntXTVTAvgPluckDo ===============\n"
        "   np.shape(qvVeskIn)[0] = 3\n   np.shape(qvVeskIn)[1] = 20\n   len(antXTVTAvg) = 3\n"
        "   qvVeskAntXTVTAvgPluckValL = [0.0, 100.0]\n"
        "   antXTVTAvgPluckQtyKeepMask.sum() = 3\n   len(antXTVTAvgPluckQtyKeepMask) = 3\n   antLen = 3\n"
        "\n   qvVeskAntXTVTPluckDo ===============\n   qvVeskAntXTVTPluckL = [0]\n   antLen = 2\n";
    EXPECT_TRUE(contains(r.out, expected)) << r.out;
}

}  // namespace
