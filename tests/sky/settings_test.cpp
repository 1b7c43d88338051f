// The sky mapper's settings: option words, command-line rules, defaults
// files, the echo and the checks, run through the program itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "explorer_common/explorer_options.h"
#include "sky/settings.h"
#include "sky/settings_stage.h"
#include "sky/texts.h"
#include "tests/condenser/run_qvmerk.h"
#include "tests/e2e_shell.h"
#include "tests/sky/run_qvtalv.h"

namespace {

using qvtest::fatalText;
using qvtest::runQvTalv;

// One run of the program. The fields are filled in this order by the braces of the table in the
// first test, so a field added in the middle would shift each row's values.
struct CommandCase {
    std::vector<std::string> args;
    int exitCode;
    // Each text is searched for on its own in the merged standard output and error, so their order
    // in the list proves nothing about the order of printing. A text that spans several lines does
    // pin those lines as neighbours.
    std::vector<std::string> expected;    // texts the output holds
    std::vector<std::string> unexpected;  // texts it must not hold
};

// A folder with no data: every run that gets past the settings stops at the
// reader, after the echo, with the message for its missing directory.
const std::string kNoData = "Can not read directory nodata";

// Runs the real program once per row and looks for texts in its output. A row that ends with the
// message for nodata has passed the settings checks, so exit code 1 is the wanted result there and
// not a settings failure.
TEST(SkySettings, CommandLineWordsAndOptionsTable) {
    const std::string folder = qvtest::freshTestFolder();
    // Only the start of the usage text, enough to tell a help run from others; the whole help is
    // compared in the next test.
    const std::string help = "USAGE:\n  Windows:   qvTalv.exe";
    // Limits come in pairs: column 19 goes on to the reader and 20 stops, half height 360 goes on
    // and 361 stops. Six numbers after -qvTalvXYLimL count as a missing value because the option
    // takes seven. The nan rows matter since nan compares false both ways: a range test must
    // reject what is not inside, and "nan is <= nan" appears only if the mask check asks whether
    // the upper end is not greater. Option words match in any case, and the messages repeat them
    // in lower case.
    const CommandCase cases[] = {
        // Help: no words, the help words with one or two dashes, any case.
        {{}, 0, {help}, {"readDataDir"}},
        {{"--HELP"}, 0, {help}, {}},
        {{"-Help"}, 0, {help}, {}},
        {{"--h"}, 0, {help}, {}},
        {{"-h", "nodata"}, 0, {help}, {}},
        // "help" without a dash is an input name.
        {{"help"}, 1, {fatalText("Can not read directory help")}, {}},
        // Unrecognised words, the lone dash, other programs' words.
        {{"-"}, 1, {fatalText("Command line has this unrecognized word:\n")}, {}},
        {{"nodata", "-qvMerkRefMode", "10"}, 1, {fatalText("Command line has this unrecognized word:\nqvmerkrefmode")},
         {}},
        {{"nodata", "-qvTalvNoSuch", "1"}, 1, {fatalText("Command line has this unrecognized word:\nqvtalvnosuch")},
         {}},
        // Skipped words, the comment word, a last -qvTKObsName without value.
        {{"nodata", "-qXyz", "-qvqvAnything", "-qvTKObsName"}, 1, {fatalText(kNoData)}, {}},
        {{"nodata", "#", "-qvTalvInput", "3"}, 1, {"   qvTalvInput  = 14\n", fatalText(kNoData)}, {}},
        // Missing values.
        {{"nodata", "-qvTalvInput"}, 1, {fatalText("Missing value after -qvtalvinput")}, {}},
        {{"nodata", "-qvTalvXYLimL", "1", "2", "3", "4", "5", "6"}, 1,
         {fatalText("Missing value after -qvtalvxyliml")}, {}},
        // Only options: no input.
        {{"-qvTalvInput", "5"}, 1, {fatalText("No .qvb data files nor directories requested.")}, {"readDataDir"}},
        // Values: every option word reaches its field (the echo shows it).
        {{"nodata", "--qvTalvInput", "7", "-qvTKObsName", "Hill", "-qvTalvRAH", "2.5", "-qvTalvDecDeg", "-3",
          "-qvTalvAddRAH", "1e-5", "-qvTalvAddDecDeg", "0.25", "-QVTALVVOGAIN", "100", "-qvTalvHalfTallDec", "9",
          "-qvTalvDispGrid", "1", "-qvTalvPlotRangeL", "200", "450", "-qvTalv400Csv", "1", "-qvTalv500Csv", "2",
          "-qvTalv520Csv", "3", "-qvTalvBallCsv", "7.1", "-qvTalvGalCrossingGLatCenter", "1",
          "-qvTalvGalCrossingGLatNear", "3", "-qvTalvGalCrossingGLonCenter", "71", "-qvTalvGalCrossingGLonNear",
          "2", "-qvTalvMaskValue", "-998", "-qvTalvThreads", "2"},
         1,
         {"   qvTKObsName = Hill\n\n   qvTalvRAH       = 2.5\n   qvTalvDecDeg    = -3.0\n"
          "   qvTalvAddRAH    = 1e-05\n   qvTalvAddDecDeg = 0.25\n",
          "\n   qvTalvInput  = 7\n   qvTalvVOGain = 100.0\n   qvTalvHalfTallDec = 9\n   qvTalvDispGrid    = 1\n"
          "   qvTalvPlotRangeL  = [200, 450]\n   qvTalv400Csv  = 1\n   qvTalv500Csv  = 2\n   qvTalv520Csv  = 3\n"
          "   qvTalvBallCsv = 7.1\n",
          "\n   qvTalvGalCrossingGLatCenter = 1.0\n   qvTalvGalCrossingGLatNear   = 3.0\n"
          "   qvTalvGalCrossingGLonCenter = 71.0\n   qvTalvGalCrossingGLonNear   = 2.0\n",
          "   qvTalvMaskValue   = -998.0\n", fatalText(kNoData)},
         {}},
        // Lists: MaskIn adds, RaDecNearNearL and MaskOutL replace.
        {{"nodata", "-qvTalvMaskIn", "a.npz", "-qvTalvMaskIn", "b.npz", "-qvTalvRaDecNearNearL", "1", "2", "3", "4",
          "-qvTalvRaDecNearNearL", "0.8", "41.3", "0.1", "0.2", "-qvTalvMaskOutL", "x", "1", "0", "-qvTalvMaskOutL",
          "m", "-49.7", "-90", "-qvTalvXYLimL", "0.04", ".05", "12.3", "14.5", "67", "78.95", "-5"},
         1,
         {"   qvTalvRaDecNearNearL        = [0.8, 41.3, 0.1, 0.2]\n",
          "\n   qvTalvMaskInL     = ['a.npz', 'b.npz']\n   qvTalvMaskOutL    = ['m', -49.7, -90.0]\n",
          "   qvTalvXYLimL      = [0.04, 0.05, 12.3, 14.5, 67.0, 78.95, -5.0]\n", fatalText(kNoData)},
         {}},
        // Defaults of the echo; a value that is not a number reads as 0.
        {{"nodata"}, 1,
         {"   qvTalvMaskInL     = []\n   qvTalvMaskOutL    = []\n   qvTalvMaskValue   = -999.0\n"
          "   qvTalvXYLimL      = [999.0, 999.0, 999.0, 999.0, 999.0, 999.0, 0.0]\n",
          " This C++ command = "},
         {}},
        {{"nodata", "-qvTalvInput", "abc"}, 1, {"   qvTalvInput  = 0\n", fatalText(kNoData)}, {}},
        // Checks after the echo.
        {{"nodata", "-qvTalvInput", "19"}, 1, {fatalText(kNoData)}, {}},
        {{"nodata", "-qvTalvInput", "20"}, 1,
         {"   qvTalvInput  = 20\n", fatalText("qvTalvInput = 20 must be a .qvb data column number 0 through 19")}, {}},
        {{"nodata", "-qvTalvInput", "-1"}, 1,
         {fatalText("qvTalvInput = -1 must be a .qvb data column number 0 through 19")}, {}},
        {{"nodata", "-qvTalvMaskOutL", "m", "-90", "-49.7"}, 1, {fatalText("qvTalvMaskOutL:  -90.0 is <= -49.7")},
         {}},
        {{"nodata", "-qvTalvMaskOutL", "m", "5", "5"}, 1, {fatalText("qvTalvMaskOutL:  5.0 is <= 5.0")}, {}},
        {{"nodata", "-qvTalvHalfTallDec", "361"}, 1, {fatalText("qvTalvHalfTallDec = 361 must be 360 or less")}, {}},
        {{"nodata", "-qvTalvHalfTallDec", "360"}, 1, {fatalText(kNoData)}, {}},
        {{"nodata", "-qvTalvXYLimL", "1", "1", "1", "1", "1", "1", "nan"}, 1,
         {fatalText("qvTalvXYLimL[6] = nan must be a number from -100 through 100")}, {}},
        {{"nodata", "-qvTalvXYLimL", "1", "1", "1", "1", "1", "1", "100.5"}, 1,
         {fatalText("qvTalvXYLimL[6] = 100.5 must be a number from -100 through 100")}, {}},
        // Extreme values: a clear message, or the run goes on to its input.
        {{"nodata", "-qvTalvInput", "-9223372036854775808"}, 1,
         {fatalText("qvTalvInput = -9223372036854775808 must be a .qvb data column number 0 through 19")}, {}},
        {{"nodata", "-qvTalvInput", "9223372036854775807"}, 1,
         {fatalText("qvTalvInput = 9223372036854775807 must be a .qvb data column number 0 through 19")}, {}},
        {{"nodata", "-qvTalvHalfTallDec", "9223372036854775807"}, 1,
         {fatalText("qvTalvHalfTallDec = 9223372036854775807 must be 360 or less")}, {}},
        {{"nodata", "-qvTalvXYLimL", "1", "1", "1", "1", "1", "1", "-inf"}, 1,
         {fatalText("qvTalvXYLimL[6] = -inf must be a number from -100 through 100")}, {}},
        {{"nodata", "-qvTalvMaskOutL", "m", "nan", "nan"}, 1, {fatalText("qvTalvMaskOutL:  nan is <= nan")}, {}},
        {{"nodata", "-qvTalvHalfTallDec", "-9223372036854775808", "-qvTalvPlotRangeL", "-9223372036854775808",
          "9223372036854775807", "-qvTalvMaskOutL", "m", "inf", "-inf", "-qvTalvVOGain", "inf", "-qvTalvBallCsv",
          "nan"},
         1,
         {"   qvTalvVOGain = inf\n   qvTalvHalfTallDec = -9223372036854775808\n",
          "   qvTalvPlotRangeL  = [-9223372036854775808, 9223372036854775807]\n", "   qvTalvBallCsv = nan\n",
          fatalText(kNoData)},
         {}},
    };
    // The rows share one folder, so none may depend on a file there: a qvDefaults.txt would change
    // the echoed values, and an entry called nodata or help would change where the run stops.
    for (const CommandCase& c : cases) {
        std::string shown;
        // Brackets keep words apart in the failure trace, so an argument holding a blank still
        // shows as one; the row without arguments shows as the bare program name.
        for (const std::string& a : c.args) shown += " [" + a + "]";
        SCOPED_TRACE("qvTalv" + shown);
        const qvtest::TalvRun run = runQvTalv(folder, c.args);
        // A run ended by a signal gives -1, so a crash fails here even when the wanted texts were
        // printed before it.
        EXPECT_EQ(run.exitCode, c.exitCode);
        for (const std::string& text : c.expected) EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
        for (const std::string& text : c.unexpected) EXPECT_EQ(run.out.find(text), std::string::npos) << text;
        // Holds for the rows that stop with a fatal message too: an early exit must not leave
        // temporary files behind.
        EXPECT_EQ(qvtest::temporaryFilesIn(folder), std::vector<std::string>{});
    }
}

// Compares the help printed by the program with the table built in this process from the same
// program record, so the two must come from the same sources.
TEST(SkySettings, HelpHasItsTableRevisionAndRuleAfterBothDefaultsFiles) {
    const std::string folder = qvtest::freshTestFolder();
    const qvtest::TalvRun run = runQvTalv(folder, {"-help"});
    ASSERT_EQ(run.exitCode, 0);
    const std::string table = qv::helpText(qvtalv::skyMapperProgramRecord());
    const size_t commandLine = run.out.find("   qvTalvArgumentsCommandLine ===============\n");
    // Must stop the test here: with npos, adding 46 below would wrap round to 45 and compare an
    // unrelated part of the output.
    ASSERT_NE(commandLine, std::string::npos);
    // Checks presence as well as order, because a missing heading gives npos, which is never less
    // than a found position.
    EXPECT_LT(run.out.find("   qvTalvArgumentsFile(qvDefaults.txt) ==============="), commandLine);
    // 46 is the length of the heading with its line end: 3 blanks, 26 letters, 1 blank, 15 equals
    // signs and the newline. The rest is taken up to the end of the output, so nothing may follow
    // the table.
    EXPECT_EQ(run.out.substr(commandLine + 46), table);
    // An exact count: adding or removing a help line means changing it here.
    EXPECT_EQ(qvtalv::skyMapperHelpLines().size(), 111u);
    // An entry with a line break inside would count as one line but print as two.
    for (const char* line : qvtalv::skyMapperHelpLines()) EXPECT_EQ(std::string(line).find('\n'), std::string::npos);
}

// Goes through three contents of qvDefaults.txt and then a file named on the command line. The
// steps depend on their order, since each run sees what the step before left in the folder.
TEST(SkySettings, DefaultsFileLinesGoToTheOptionTableOrStopTheRun) {
    const std::string folder = qvtest::freshTestFolder();
    {
        // The inner block closes the stream, so the text is on disk before the program starts.
        // Opening it again in later steps empties the old file first.
        std::ofstream f(folder + "/qvDefaults.txt");
        // Words of another program, such as -qvMerkRefMode, are passed over here although the same
        // word on the command line is fatal. Plain words are passed over too, and blanks round an
        // option line do not matter.
        f << "# comment\n-qvMerkRefMode 10\n-qvTKObsLat 40\n  -qvTalvInput 6   \n-qvTalvVOGain 75\nplain words\n";
    }
    // The file sets the gain to 75 and the command line to 80; the echo must show 80.0, while the
    // input column 6 stays as the file gave it.
    qvtest::TalvRun run = runQvTalv(folder, {"nodata", "-qvTalvVOGain", "80"});
    EXPECT_NE(run.out.find("      success opening qvDefaults.txt\n"), std::string::npos);
    EXPECT_NE(run.out.find("   qvTalvInput  = 6\n   qvTalvVOGain = 80.0\n"), std::string::npos) << run.out;
    {
        std::ofstream f(folder + "/qvDefaults.txt");
        // The value stands on the next line, which must not be joined to the option: each line has
        // to be complete by itself.
        f << "-qvTalvInput\n6\n";
    }
    run = runQvTalv(folder, {"nodata"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find(fatalText("Missing value after -qvtalvinput")), std::string::npos) << run.out;
    {
        std::ofstream f(folder + "/qvDefaults.txt");
        // A word with this program's own prefix that is not in the table stops the run, unlike the
        // foreign words above.
        f << "-qvTalvBogus 1\n";
    }
    run = runQvTalv(folder, {"nodata"});
    // The message quotes the line as written, capitals and dash included, where the command line
    // message gives the word in lower case without its dash.
    EXPECT_NE(run.out.find(fatalText("Defaults file ( qvDefaults.txt )\n has this line's unrecognized first word:\n"
                                     "-qvTalvBogus 1")),
              std::string::npos)
        << run.out;
    // -qvDefaultsFile on the command line reads a file where it stands.
    std::filesystem::remove(folder + "/qvDefaults.txt");
    {
        // The default file had to go first, as its bogus line would stop the next run before
        // more.txt could be judged.
        std::ofstream f(folder + "/more.txt");
        f << "-qvTalvInput 4\n";
    }
    // Input 9 is set first and the file's 4 then replaces it, so a file named after an option wins
    // over that option.
    run = runQvTalv(folder, {"nodata", "-qvTalvInput", "9", "-qvDefaultsFile", "more.txt"});
    EXPECT_NE(run.out.find("   qvTalvArgumentsFile(more.txt) ===============\n"), std::string::npos);
    EXPECT_NE(run.out.find("   qvTalvInput  = 4\n"), std::string::npos) << run.out;
}

}  // namespace
