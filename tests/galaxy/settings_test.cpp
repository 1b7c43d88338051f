// The galaxy explorer's option table, its texts of the edge levels and the
// help lines, called directly.
#include <gtest/gtest.h>

#include <cmath>

#include "../explorer_settings/child_run.h"
#include "explorer_common/explorer_options.h"
#include "galaxy/settings.h"
#include "runtime/text.h"

namespace {

using qvbrin::Settings;

qv::StringList words(std::initializer_list<const char*> list) {
    qv::StringList out;
    for (const char* w : list) out.push_back(w);
    return out;
}

// The setting an option changes, as text, for comparing in one table.
std::string settingText(const Settings& s, const std::string& word) {
    // Shared by the branches that format numbers. Seventeen significant digits tell any two
    // doubles apart, which is why 1.06 appears as 1.0600000000000001 in the table below.
    char buffer[256];
    if (word == "qvtkobsname") return s.qvTKObsName;
    if (word == "qvbrin540edgesufile") return s.qvBrin540edgesUFile;
    if (word == "qvbrin540edgeslfile") return s.qvBrin540edgesLFile;
    if (word == "qvbrin510csv") return std::to_string(s.qvBrin510Csv);
    if (word == "qvbrindispgrid") return std::to_string(s.qvBrinDispGrid);
    if (word == "qvbrinthreads") return std::to_string(s.qvBrinThreads);
    if (word == "qvbrin61xgain") {
        std::snprintf(buffer, sizeof buffer, "%.17g", s.qvBrin61XGain);
        return buffer;
    }
    if (word == "qvbrinvelglonedgelevell") {
        const double* v = s.qvBrinVelGLonEdgeLevelL;
        std::snprintf(buffer, sizeof buffer, "%.17g %.17g %.17g", v[0], v[1], v[2]);
        return buffer;
    }
    if (word == "qvbrinplotrangel") {
        std::snprintf(buffer, sizeof buffer, "%lld %lld", (long long)s.qvBrinPlotRangeL[0],
                      (long long)s.qvBrinPlotRangeL[1]);
        return buffer;
    }
    // Matches none of the expected texts, so a table row with a word not handled above fails.
    return "?";
}

// The return value counts the option word itself along with its values: 2 for a single value, 3
// for the plot range, 4 for the three edge levels. Words left over, such as "extra", are not
// counted.
TEST(QvBrinOptionWord, EachOptionTakesItsValuesAndSaysHowManyWordsItUsed) {
    struct Case {
        qv::StringList line;  // option word (as the readers hand it on) and its values
        int64_t used;
        std::string after;
    };
    const Case cases[] = {
        {words({"qvtkobsname", "hill Array"}), 2, "hill Array"},
        {words({"qvbrin510csv", "1"}), 2, "1"},
        {words({"qvbrindispgrid", "-3"}), 2, "-3"},
        {words({"qvbrinthreads", "4x"}), 2, "4"},           // a number's start counts
        {words({"qvbrinthreads", "1e3"}), 2, "1"},          // integers stop at the first non-digit
        {words({"qvbrinthreads", "many"}), 2, "0"},         // no number reads as 0
        {words({"qvbrin61xgain", "150"}), 2, "150"},
        {words({"qvbrin61xgain", "2.5e1x"}), 2, "25"},
        {words({"qvbrin61xgain", "0x10"}), 2, "0"},         // decimal only
        {words({"qvbrin540edgesufile", "u.txt"}), 2, "u.txt"},
        {words({"qvbrin540edgeslfile", "l.txt"}), 2, "l.txt"},
        {words({"qvbrinvelglonedgelevell", "1.06", "40.7", "-3.9"}), 4, "1.0600000000000001 40.700000000000003 -3.8999999999999999"},
        {words({"qvbrinplotrangel", "530", "530"}), 3, "530 530"},
        {words({"qvbrinplotrangel", "5", "1", "extra"}), 3, "5 1"},
    };
    for (const Case& c : cases) {
        // Fresh settings for each row, so a value left by an earlier row cannot make a later one
        // pass.
        Settings settings;
        EXPECT_EQ(qvbrin::qvBrinOptionWord(settings, c.line[0], c.line, 0), c.used) << c.line[0];
        EXPECT_EQ(settingText(settings, c.line[0]), c.after) << c.line[0] << " " << c.line[1];
    }
}

// A return of 0 says the word is not one of these options, which leaves it to the caller to treat
// it otherwise.
TEST(QvBrinOptionWord, OtherWordsChangeNothing) {
    // Only whole lower-case words match; the readers lower-case and drop the dash.
    for (const char* word : {"", "qvbrinthreadsx", "QVBRINTHREADS", "-qvbrinthreads", "qvbrin", "qvtkobslat",
                             "qvdefaultsfile", "help"}) {
        Settings settings;
        // The 7 would turn up in the thread count if one of the near misses were taken for
        // qvbrinthreads.
        const qv::StringList line = {word, "7"};
        EXPECT_EQ(qvbrin::qvBrinOptionWord(settings, word, line, 0), 0) << word;
        EXPECT_EQ(settings.qvBrinThreads, 0);
    }
}

TEST(QvBrinOptionWord, LaterValuesReplaceTheWholeList) {
    Settings settings;
    // The same option twice on one line, as a later word may override an earlier one.
    const qv::StringList line = {"qvbrinplotrangel", "530", "530", "qvbrinplotrangel", "0", "9999"};
    EXPECT_EQ(qvbrin::qvBrinOptionWord(settings, line[0], line, 0), 3);
    EXPECT_EQ(settings.qvBrinPlotRangeL[0], 530);
    // Index 3 is where the second option word stands; its values are looked up from there, not
    // from the start of the line.
    EXPECT_EQ(qvbrin::qvBrinOptionWord(settings, line[3], line, 3), 3);
    EXPECT_EQ(settings.qvBrinPlotRangeL[0], 0);
    EXPECT_EQ(settings.qvBrinPlotRangeL[1], 9999);
}

// Covers options with no value at all and lists that are cut short, such as two edge levels where
// three are needed.
TEST(QvBrinOptionWord, TooFewValuesStopTheRunNamingTheWord) {
    const std::pair<qv::StringList, std::string> cases[] = {
        {words({"qvbrinplotrangel", "500"}), "qvbrinplotrangel"},
        {words({"qvbrinthreads"}), "qvbrinthreads"},
        {words({"qvbrinvelglonedgelevell", "1", "2"}), "qvbrinvelglonedgelevell"},
        {words({"qvtkobsname"}), "qvtkobsname"},
    };
    for (const auto& [line, name] : cases) {
        // The missing value ends the process, so the call runs in a child whose exit code and
        // output can be examined. The capture gives line a new name because a structured binding
        // cannot be captured directly in every C++ standard.
        const qvtest::ChildRun run = qvtest::runInChild([&line = line] {
            Settings settings;
            qvbrin::qvBrinOptionWord(settings, line[0], line, 0);
        });
        EXPECT_EQ(run.exitCode, 1) << name;
        // The whole output is compared, so nothing else may be printed. The message puts back the
        // dash that the option word had lost.
        EXPECT_EQ(run.out, qvtest::fatalFrame("Missing value after -" + name));
    }
}

TEST(QvBrinSettings, LevelListTextShowsTheTruncatedLevels) {
    Settings settings;
    EXPECT_EQ(qvbrin::levelListText(settings), "[1.01, 20, 160]");
    EXPECT_EQ(qv::formatFloatRepr(settings.qvBrin61XGain), "120.0");
    // The negative third level tells truncation from rounding down: -3.9 must become -3, where a
    // floor would give -4.
    const double cases[][4] = {{1.06, 40.7, -3.9, 0}, {1.5, 20.9, -3.7, 0}};
    const char* texts[] = {"[1.06, 40, -3]", "[1.5, 20, -3]"};
    for (int k = 0; k < 2; ++k) {
        // The settings are reused from the pass before, so all three levels are set again before
        // truncating.
        settings.qvBrinVelGLonEdgeLevelL[0] = cases[k][0];
        settings.qvBrinVelGLonEdgeLevelL[1] = cases[k][1];
        settings.qvBrinVelGLonEdgeLevelL[2] = cases[k][2];
        qvbrin::truncateEdgeLevels(settings);
        EXPECT_EQ(qvbrin::levelListText(settings), texts[k]);
        // Checks the stored number as well, since the text alone could hide a fraction that was
        // dropped only while formatting.
        EXPECT_EQ(settings.qvBrinVelGLonEdgeLevelL[2], std::trunc(cases[k][2]));
    }
}

TEST(QvBrinSettings, HelpHasItsFiftySixLinesThenRevisionBannerAndRule) {
    const std::span<const char* const> lines = qvbrin::qvBrinHelpLines();
    ASSERT_EQ(lines.size(), 56u);
    EXPECT_EQ(std::string(lines[2]), std::string(94, '#'));
    EXPECT_EQ(std::string(lines[6]), "  Linux:     ./qvBrin    [optional arguments] radioDataFileDirectories");
    EXPECT_EQ(std::string(lines[29]), "EXAMPLES:");
    EXPECT_EQ(std::string(lines[48]), "    -qvBrinThreads           4       (this version only: threads writing .png files, "
                                      "default = CPU cores - 1)");
    EXPECT_EQ(std::string(lines[52]), "    -qXXXXXXXXXXXXXXvIgonoreThisWholeOneWord");
    // The blank lines are checked by index from 0, while the failure text counts from 1.
    for (size_t k : {0u, 1u, 3u, 7u, 12u, 21u, 23u, 28u, 30u, 32u, 34u, 37u, 42u, 44u, 47u, 49u, 51u, 54u, 55u})
        EXPECT_EQ(std::string(lines[k]), "") << "line " << k + 1;
    for (size_t k : {8u, 11u, 33u, 48u}) EXPECT_EQ(std::string(lines[k]).substr(0, 2), "  ") << "line " << k + 1;
    const std::string text = qv::helpText(qvbrin::qvBrinProgram());
    // Both searches must land on the same place, so the first revision line in the text is the one
    // with the expected revision.
    EXPECT_EQ(text.find(std::string(" programRevision = ") + qvbrin::kQvBrinRevisionText + "\n"),
              text.find(" programRevision = "));
    // The help closes with the rule of 94 signs and one empty line.
    EXPECT_TRUE(text.ends_with(std::string(94, '#') + "\n\n"));
}

}  // namespace
