// The option table, the command-line walk and the plot preparation, called
// directly (the paths that end the program are run through qvMerk itself).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "condenser/core/plot_catalogue.h"
#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "condenser/core/texts.h"
#include "condenser/input/settings_stage.h"
#include "condenser/pipeline/driver.h"
#include "condenser/plots/plot_gate.h"
#include "condenser/plots/plot_prep.h"

namespace qvmerk {
namespace {

// Checks how option words become settings and how those settings shape the plot numbers, labels
// and output names. The fixture gives each test its own settings and state, and most option tests
// feed one option at a time and then read back the setting, the count of words used and the
// recorded command string. The command-line and defaults-file tests run the whole walk, where
// words are also sorted into input names or dropped. The later tests fill the state by hand, as
// earlier stages would, and compare the prepared axes, labels and names with worked values.
class CondenserSettingsTest : public ::testing::Test {
protected:
    Settings settings;
    CondenserState state;
    // Built from the two members above, so it has to stay declared after them. What an option
    // changes through it is read back from settings and state directly.
    SettingsReading reading{settings, state};

    void SetUp() override {
        // The fixed lists as the settings stage sets them before any source.
        settings.qvMerkAntBaselineFreqBinsFracL = {0.0, 0.2344, 0.7656, 1.0};
        settings.qvMerk399SignalSampleByFreqBinL = {10, 0};
        // The options append to this text, so the expected command strings in the fixture's tests
        // start with this word.
        state.commandString = "qvMerk";
    }
};

// The result is the number of words used, the option word included, and 0 when the word is no
// known option. A refused word must leave the command string as it was, which the last check
// proves after two refusals.
TEST_F(CondenserSettingsTest, OptionWordsIgnoreCaseAndRecordTheWordsAsTyped) {
    StringList words = {"-QVMERKREFMODE", "2", "tail"};
    EXPECT_EQ(qvMerkOptionWord(reading, words, 0, "command line"), 2);
    EXPECT_EQ(settings.qvMerkRefMode, 2);
    EXPECT_EQ(state.commandString, "qvMerk -QVMERKREFMODE 2");

    // Starting at index 1 still gives 2, so the result is a count and not the index of the next
    // word. The extra x is accepted behind this option's name, while the name cut short, and
    // qvMerkDispGrid with an added X, are both refused below.
    words = {"x", "-qvMerkInputdBx", "+7"};
    EXPECT_EQ(qvMerkOptionWord(reading, words, 1, "command line"), 2);
    EXPECT_EQ(settings.qvMerkInputdB, 7);
    words = {"-qvMerkInputd", "1"};
    EXPECT_EQ(qvMerkOptionWord(reading, words, 0, "command line"), 0);
    words = {"-qvMerkDispGridX", "1"};
    EXPECT_EQ(qvMerkOptionWord(reading, words, 0, "command line"), 0);
    EXPECT_EQ(state.commandString, "qvMerk -QVMERKREFMODE 2 -qvMerkInputdBx +7");
}

TEST_F(CondenserSettingsTest, IntegerAndNumberValues) {
    struct Case {
        const char* value;
        int64_t stored;
    };
    // Fractions are cut toward zero, so -2.9 gives -2 and not -3. The smallest 64-bit integer must
    // come through exactly in both spellings, with no overflow on the way.
    for (const Case& c : {Case{"2.9", 2}, Case{"-2.9", -2}, Case{"1e3", 1000}, Case{" 12", 12},
                          Case{"-9223372036854775808", INT64_MIN}, Case{"-9.223372036854775808e18", INT64_MIN}}) {
        StringList words = {"-qvMerkRefMode", c.value};
        EXPECT_EQ(qvMerkOptionWord(reading, words, 0, "command line"), 2);
        EXPECT_EQ(settings.qvMerkRefMode, c.stored) << c.value;
    }
    // A number option keeps its fraction, whereas the integer option after it stores 4 for 4.9.
    StringList words = {"-qvMerkAddMHz", "1e-1"};
    qvMerkOptionWord(reading, words, 0, "command line");
    EXPECT_EQ(settings.qvMerkAddMHz, 0.1);
    words = {"-qvMerkAntXTVTIntegrate", "4.9"};
    qvMerkOptionWord(reading, words, 0, "command line");
    EXPECT_EQ(settings.qvMerkAntXTVTIntegrate, 4);
}

TEST_F(CondenserSettingsTest, ListKindsAppendReplaceAndOverwrite) {
    // Two values mean an inclusive range that may run downward: 127 125 gives 127, 126, 125. The
    // second use of the option starts at word 3 and appends, and equal ends add the single bin 3.
    StringList words = {"-qvMerkRawFreqBinHideL", "127", "125", "-qvMerkRawFreqBinHideL", "3", "3"};
    EXPECT_EQ(qvMerkOptionWord(reading, words, 0, "c"), 3);
    EXPECT_EQ(qvMerkOptionWord(reading, words, 3, "c"), 3);
    EXPECT_EQ(settings.qvMerkRawFreqBinHideL, (Int64Array{127, 126, 125, 3}));

    // Only the first two values are put in ascending order; the third has its own meaning and
    // stays last.
    words = {"-qvMerkRawFreqTrimL", "2.5", "1.5", "0.4"};
    EXPECT_EQ(qvMerkOptionWord(reading, words, 0, "c"), 4);
    EXPECT_EQ(settings.qvMerkRawFreqTrimL, (DoubleArray{1.5, 2.5, 0.4}));
    // The same ordering applies here, but the values are also cut to whole numbers, so 3.7 is
    // stored as 3.0.
    words = {"-qvMerkRawFreqBinTrimL", "9", "3.7", "1"};
    qvMerkOptionWord(reading, words, 0, "c");
    EXPECT_EQ(settings.qvMerkRawFreqBinTrimL, (DoubleArray{3.0, 9.0, 1.0}));

    // Giving this option twice keeps only the later pair; nothing is appended.
    words = {"-qvMerkAntMaxPluckValL", "1", "2"};
    qvMerkOptionWord(reading, words, 0, "c");
    words = {"-qvMerkAntMaxPluckValL", "3", "4"};
    qvMerkOptionWord(reading, words, 0, "c");
    EXPECT_EQ(settings.qvMerkAntMaxPluckValL, (DoubleArray{3.0, 4.0}));

    // Just four values are taken, which with the option word makes 5 words, so 0.5 is left for the
    // caller. The four fixed entries from SetUp are overwritten in place of being extended.
    words = {"-qvMerkAntBaselineFreqBinsFracL", "0.1", "0.2", "0.3", "0.4", "0.5"};
    EXPECT_EQ(qvMerkOptionWord(reading, words, 0, "c"), 5);
    EXPECT_EQ(settings.qvMerkAntBaselineFreqBinsFracL, (DoubleArray{0.1, 0.2, 0.3, 0.4}));
    words = {"-qvMerk399SignalSampleByFreqBinL", "18", "1423"};
    qvMerkOptionWord(reading, words, 0, "c");
    EXPECT_EQ(settings.qvMerk399SignalSampleByFreqBinL, (Int64Array{18, 1423}));
}

TEST_F(CondenserSettingsTest, SpacedCentresEndExactlyAtStop) {
    StringList words = {"-qvMerkGalCrossingGLatCenterL", "-5.2", "6.3", "11"};
    EXPECT_EQ(qvMerkOptionWord(reading, words, 0, "c"), 4);
    ASSERT_EQ(settings.qvMerkGalCrossingGLatCenterL.size(), 11u);
    EXPECT_EQ(settings.qvMerkGalCrossingGLatCenterL.front(), -5.2);
    EXPECT_EQ(settings.qvMerkGalCrossingGLatCenterL.back(), 6.3);
    EXPECT_DOUBLE_EQ(settings.qvMerkGalCrossingGLatCenterL[1], -5.2 + 1.15);

    // A count of 1 gives the start alone. A count of 0 still uses its four words and is recorded,
    // but leaves the list from the earlier option standing.
    words = {"-qvMerkGalCrossingGLonCenterL", "69.6", "82.4", "1", "-qvMerkGalCrossingGLonCenterL", "1", "2", "0"};
    qvMerkOptionWord(reading, words, 0, "c");
    EXPECT_EQ(qvMerkOptionWord(reading, words, 4, "c"), 4);
    EXPECT_EQ(settings.qvMerkGalCrossingGLonCenterL, (DoubleArray{69.6}));
    EXPECT_EQ(settings.qvMerkGalCrossingGLatCenterL.size(), 11u);
    EXPECT_EQ(state.commandString,
              "qvMerk -qvMerkGalCrossingGLatCenterL -5.2 6.3 11 -qvMerkGalCrossingGLonCenterL 69.6 82.4 1 "
              "-qvMerkGalCrossingGLonCenterL 1 2 0");
}

// The options for modes 30 and 31 store their values and also set the mode itself, so whichever
// option is read last decides it. A later plain mode 2 leaves the stored 30 list untouched, and
// reading the 30 option again brings mode 30 back.
TEST_F(CondenserSettingsTest, ReferenceModeSettersFollowTheOrderRead) {
    StringList words = {"-qvMerkRefMode30L", "1420", "1421", "1", "-qvMerkRefMode", "2"};
    qvMerkOptionWord(reading, words, 0, "c");
    qvMerkOptionWord(reading, words, 4, "c");
    EXPECT_EQ(settings.qvMerkRefMode, 2);
    EXPECT_EQ(settings.qvMerkRefMode30L, (DoubleArray{1420.0, 1421.0, 1.0}));
    qvMerkOptionWord(reading, words, 0, "c");
    EXPECT_EQ(settings.qvMerkRefMode, 30);
    words = {"-qvMerkRefMode31", "11.5"};
    qvMerkOptionWord(reading, words, 0, "c");
    EXPECT_EQ(settings.qvMerkRefMode, 31);
    EXPECT_EQ(settings.qvMerkRefMode31, 11.5);
}

TEST_F(CondenserSettingsTest, CommandWalkCollectsInputNamesAndTheHashTail) {
    // The command string is begun anew with the given program word, replacing the fixture's text.
    // Words from the hash on are recorded but not acted on, so the grid stays 1 and the tail adds
    // no input names.
    qvMerkArgumentsCommandLine({"data", "-qvMerkDispGrid", "1", "#", "-qvMerkDispGrid", "0"}, "prog", settings, state);
    EXPECT_EQ(settings.qvMerkDispGrid, 1);
    EXPECT_EQ(state.inputNames, (StringList{"data"}));
    EXPECT_EQ(state.commandString, "prog data -qvMerkDispGrid 1 # -qvMerkDispGrid 0");

    // Both objects are reset so that names and settings from the first walk can not leak into the
    // second.
    settings = Settings{};
    state = CondenserState{};
    qvMerkArgumentsCommandLine({"-qvTalvThreads", "3", "-qXvMerkRefMode", "5", "-qvTKObsName", "Lebanon",
                                "Kansas", "-", "", "-helpme", "a file.txt", "-qvDefaultsFile"},
                               "prog", settings, state);
    // The skipped -qXvMerkRefMode leaves the mode at its default of 10, and its value 5 becomes an
    // input name, as does the 3 behind -qvTalvThreads.
    EXPECT_EQ(settings.qvMerkRefMode, 10);
    EXPECT_EQ(settings.qvTKObsName, "Lebanon");
    EXPECT_EQ(state.inputNames, (StringList{"3", "5", "Kansas", "-", "", "-helpme", "a file.txt"}));
    // The two spaces after the lone dash come from the empty word, which is recorded like the
    // others. The closing -qvDefaultsFile has no value behind it and leaves no trace here.
    EXPECT_EQ(state.commandString, "prog 3 5 -qvTKObsName Lebanon Kansas -  -helpme a file.txt");
    EXPECT_EQ(settings.qvMerkGalCrossingGLatCenterL, (DoubleArray{0.0}));
    EXPECT_EQ(state.qvMerkPlotRequestedL.size(), 95u);
}

// Unlike the command line, a skipped option here takes its whole line with it, so the 3 behind
// -qvTalvThreads does not become an input name. Reading stops at -qvDefaultsEnd, and later.txt is
// never seen.
TEST_F(CondenserSettingsTest, DefaultsFileLinesByTheirFirstWord) {
    const std::string path = ::testing::TempDir() + "qvmerk_defaults_lines.txt";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("obs1.txt words behind the name\n"
                   "# a comment line\n"
                   "-qvTalvThreads 3\n"
                   "-qXskip this\n"
                   "-h\n"
                   "-qvMerkAntPluck 4 9\n"
                   "-qvDefaultsEnd\n"
                   "later.txt\n",
                   f);
        // Closing writes out the buffered text, which must be on disk before the reader opens the
        // same path.
        std::fclose(f);
    }
    ::testing::internal::CaptureStdout();
    qvMerkArgumentsFile(reading, path);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\n   qvMerkArgumentsFile(" + path + ") ===============\n");
    std::remove(path.c_str());
    // Only the first word of an input-name line is taken; a help word is a name here.
    EXPECT_EQ(state.inputNames, (StringList{"obs1.txt", "-h"}));
    // The option uses one value; the 9 left on its line is neither stored, recorded nor taken as a
    // name.
    EXPECT_EQ(settings.qvMerkAntPluckL, (Int64Array{4}));
    EXPECT_EQ(state.commandString, "qvMerk obs1.txt -h -qvMerkAntPluck 4");
}

// ---------------------------------------------------------------- plot gate

TEST_F(CondenserSettingsTest, PlotGateCountsEveryCandidate) {
    // Each call lowers the countdown by one, whether the plot is wanted or not and even for a
    // repeated number: four calls take 97 to 93.
    EXPECT_EQ(state.plotCountdown, 97);
    EXPECT_FALSE(plotGate(state, 0));
    state.qvMerkPlotRequestedL = {100, 201};
    EXPECT_FALSE(plotGate(state, 22));
    EXPECT_TRUE(plotGate(state, 201));
    EXPECT_TRUE(plotGate(state, 201));
    EXPECT_EQ(state.plotCountdown, 93);
}

TEST(CondenserPlotCatalogue, KnownNumbersAndFileNames) {
    // 95 drawable plots in ascending order; 022, 222 and 322 are candidates only.
    const Int64Array drawable = drawablePlotNumbers();
    EXPECT_EQ(drawable.size(), 95u);
    EXPECT_TRUE(std::is_sorted(drawable.begin(), drawable.end()));
    for (int64_t number : drawable) EXPECT_TRUE(findPlotCatalogueEntry(number)->drawn);
    EXPECT_EQ(plotCatalogue().size(), drawable.size() + 3);
    for (int64_t number : {22, 222, 322}) EXPECT_FALSE(findPlotCatalogueEntry(number)->drawn);

    // A name is available even for 322, which is a candidate but not drawn. Numbers without a name
    // give an empty text.
    CondenserState state;
    EXPECT_EQ(plotFileName(state, 0), "qvMerk000rawRaw.png");
    EXPECT_EQ(plotFileName(state, 322), "qvMerk322refRawByFreqAvg.png");
    EXPECT_EQ(plotFileName(state, 201), "");
    EXPECT_EQ(plotFileName(state, 106), "");
    // File names use the first of the two spellings, placed after the number padded to three
    // digits.
    state.signalNames = {"antRB", "AntRB"};
    EXPECT_EQ(plotFileName(state, 81), "qvMerk081antRBT.png");
    EXPECT_EQ(plotFileName(state, 800), "qvMerk800antRBTVTMaxIdxGLon.png");
}

// There are 25 ticks from minus to plus the half span, a twelfth of it apart, and an empty 26th
// entry. For 1.1 the second tick is -1.1 + 1.1 / 12 = -1.008, printed as -1.01. The middle one is
// written as a bare "0." whatever the format.
TEST(CondenserPlotCatalogue, DopplerTickLabels) {
    StringList labels = dopplerTickLabels(1.1, "%0.2f");
    ASSERT_EQ(labels.size(), 26u);
    EXPECT_EQ(labels[0], "-1.10");
    EXPECT_EQ(labels[1], "-1.01");
    EXPECT_EQ(labels[12], "0.");
    EXPECT_EQ(labels[24], "1.10");
    EXPECT_EQ(labels[25], "");
    labels = dopplerTickLabels(2.0, "%0.1f");
    EXPECT_EQ(labels[0], "-2.0");
    EXPECT_EQ(labels[2], "-1.7");
    EXPECT_EQ(labels[24], "2.0");
    labels = dopplerTickLabels(std::nan(""), "%0.1f");
    EXPECT_EQ(labels[0], "nan");
    EXPECT_EQ(dopplerAxisLabel(1420.4057), ":  Doppler MHz from 1420.406 MHz");
}

// Googletest allows one capture of standard output at a time, so each is ended here before the
// caller can start another.
std::string capturedRawPlotPrep(const Settings& settings, CondenserState& state) {
    ::testing::internal::CaptureStdout();
    rawPlotPrep(settings, state);
    return ::testing::internal::GetCapturedStdout();
}

// Five bins from 1418.8 to 1421.2 leave four steps of 2.4 / 4 = 0.6 around the centre 1420.0, with
// a half span of 1.2. No second band is chosen, so the plain and raw axes must come out equal.
TEST_F(CondenserSettingsTest, RawPlotPrepOfTheRawBand) {
    state.dataFileName = "C:\\obs\\dish1.txt";
    state.observatory.name = "Hill";
    state.rawLen = 5;
    state.freqMin = 1418.8;
    state.freqMax = 1421.2;
    state.freqBinQty = 5;
    state.antSampleTicksValid = true;
    std::string out = capturedRawPlotPrep(settings, state);
    EXPECT_EQ(state.antSampleTicksValid, 0);  // the Ant axis is rebuilt on its next use
    EXPECT_EQ(out,
              "\n   rawPlotPrep ===============\n"
              "                         freqStep = 0.6000000000000227\n"
              "                         freqCenter    = 1420.0\n"
              "                         dopplerSpanD2 = 1.2000000000000455\n"
              "                         fileFreqBinQty = 5\n"
              "                         freqBinQty     = 5\n");
    EXPECT_EQ(state.rawLast, 4);
    EXPECT_EQ(state.fileFreqBinQty, 5);
    EXPECT_EQ(state.refFreqCenter, 1420.0);
    EXPECT_EQ(state.plotText, std::string("  dish1.txt           Hill          (") + kCaptionIdentification + ")");
    // A half span that prints as 1.2 gets the fixed list of seven labels.
    StringList fixed(26);
    // Each label sits at index 12 plus ten times its value, one tick per 0.1: 0.5 is at 17 and 1.2
    // at 24. The other entries stay empty, while the raw labels checked below remain the computed
    // ones.
    fixed[0] = "-1.2", fixed[2] = "-1.", fixed[7] = "-0.5", fixed[12] = "0.", fixed[17] = "0.5", fixed[22] = "1.",
    fixed[24] = "1.2";
    EXPECT_EQ(state.dopplerLabels, fixed);
    EXPECT_EQ(state.rawDopplerLabels[0], "-1.2");
    EXPECT_EQ(state.rawDopplerLabels[1], "-1.1");
    ASSERT_EQ(state.rawDopplerAxis.size(), 5u);
    EXPECT_EQ(state.rawDopplerAxis[0], -state.rawDopplerSpanD2);
    EXPECT_EQ(state.rawDopplerAxis[4], 4.0 * state.freqStep - state.rawDopplerSpanD2);
    EXPECT_EQ(state.dopplerAxis, state.rawDopplerAxis);
}

TEST_F(CondenserSettingsTest, RawPlotPrepOfTheBesideBandAndAfterTheBinClip) {
    state.freqMin = 1419.0;
    state.freqMax = 1422.0;
    state.freqBinQty = 301;  // 0.01 MHz bins
    settings.qvMerkRefMode = 30;
    settings.qvMerkRefMode30L = {1420.0, 1421.0, 1.0};
    std::string out = capturedRawPlotPrep(settings, state);
    EXPECT_EQ(state.freqCenter, 1420.0);
    EXPECT_EQ(state.refFreqCenter, 1421.0);
    EXPECT_EQ(state.dopplerSpanD2, 0.5);
    EXPECT_EQ(state.fileFreqBinQty, 100);
    EXPECT_NE(out.find("fileFreqBinQty = 301\n                         freqBinQty     = 100\n"), std::string::npos);
    EXPECT_EQ(state.dopplerAxis.size(), 100u);
    EXPECT_EQ(state.rawDopplerAxis.size(), 301u);
    EXPECT_EQ(state.dopplerLabels[0], "-0.50");

    // After the bin clip the Ant-side values stay as the clip set them.
    state.freqBinsClipped = 1;
    // These values differ from what the first call computed, so a recomputed centre or bin count
    // would show up as 1420.0 or 100.
    state.freqCenter = 1420.1;
    state.dopplerSpanD2 = 0.2;
    state.fileFreqBinQty = 40;
    out = capturedRawPlotPrep(settings, state);
    EXPECT_NE(out.find("freqCenter    = 1420.1\n"), std::string::npos);
    EXPECT_EQ(state.refFreqCenter, 1421.0);
    EXPECT_EQ(state.dopplerAxis.size(), 40u);
    EXPECT_DOUBLE_EQ(state.dopplerAxis[0], -0.2);
}

// ---------------------------------------------------------------- driver helpers

TEST_F(CondenserSettingsTest, OutputNamesComeFromTheLastDataFile) {
    // Both backslash and slash end the folder part, and the last four characters are cut as the
    // ending.
    state.dataFileName = "C:\\obs\\dish1_2024_03_01.txt";
    setOutputNames(state);
    EXPECT_EQ(state.qvbFileName, "dish1_2024_03_01.qvb");
    EXPECT_EQ(state.studyFileName, "dish1_2024_03_01_qvMerkStudy.txt");
    state.dataFileName = "/data/a/b.txt";
    setOutputNames(state);
    EXPECT_EQ(state.qvbFileName, "b.qvb");
    state.dataFileName = "x/abc";  // shorter than the ending: an empty stem
    setOutputNames(state);
    EXPECT_EQ(state.qvbFileName, ".qvb");
}

// Seconds are cut but minutes are rounded, so 59.96 s reads as 59 seconds and yet 1.0 minutes.
TEST(CondenserDriver, ElapsedTimeText) {
    EXPECT_EQ(elapsedTimeText(59.96), " took 59 seconds = 1.0 minutes\n");
    EXPECT_EQ(elapsedTimeText(125.0), " took 125 seconds = 2.1 minutes\n");
}

TEST(CondenserDriver, StageTableStartsWithTheInputAndOpeningSteps) {
    const std::span<const Stage> stages = driverStages();
    // Has to stop the test when it fails, since the next lines index the first three stages.
    ASSERT_GE(stages.size(), 3u);
    EXPECT_STREQ(stages[0].name, "readDataDir");
    EXPECT_STREQ(stages[1].name, "output names and opening test");
    EXPECT_STREQ(stages[2].name, "rawPlotPrep");
    for (const Stage& stage : stages) EXPECT_NE(stage.run, nullptr);
}

}  // namespace
}  // namespace qvmerk
