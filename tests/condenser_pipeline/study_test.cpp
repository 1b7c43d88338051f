// The time study of one per-sample column and the parts of the study file
// and closing report that do not depend on a whole run: texts compared whole
// on a small table, and the list rules (ties, NaN, blocks of five, marks,
// suggestions) on tables made for them.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "condenser/datafiles/time_study.h"
#include "condenser/pipeline/closing.h"
#include "condenser/pipeline/driver.h"
#include "pipeline_fixture.h"

namespace {

using namespace qvmerk;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kNoonMjd = 60370.5;  // 2024-03-01 12:00 UTC

// A table of one row per value: the value in `column`, the time in column 0.
qv::SpectraMatrix columnTable(int64_t column, const std::vector<double>& values, const std::vector<double>& times) {
    qv::SpectraMatrix table = qv::newSpectraMatrix(kQvMerkOutColumns, int64_t(values.size()), 0.0);
    for (size_t r = 0; r < values.size(); ++r) {
        table.at(int64_t(r), column) = values[r];
        // The times list may be shorter than the values; rows without a time get noon, so an empty
        // list makes the whole table read 12:00.
        table.at(int64_t(r), kColTimeUtcMjd) = r < times.size() ? times[r] : kNoonMjd;
    }
    return table;
}

// The search resumes one character after the last hit, not after its end, so overlapping matches
// count too.
size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(TimeStudy, WholeTextOfThreeSamples) {
    const qv::SpectraMatrix table = columnTable(kColRefAvg, {50.0, 100.0, 0.0}, {kNoonMjd, kNoonMjd + 90.0 / 86400.0, kNan});
    const std::string expected =
        "\n  obs/a.txt  ================================== 22222 Time study of RefAvg\n"
        "                         RefAvgMax = 100.0\n"
        "                         RefAvgAvg = 50.0\n"
        "                         RefAvgMin = 0.0\n"
        "\n Sample numbers of 20 highest-values of RefAvg:\n"
        " i = 0      sample 1   12:01   RefAvg = 100.0   100.0 %\n"
        " i = 1      sample 0   12:00   RefAvg = 50.0   50.0 %  <=========== < 95%\n"
        " i = 2      sample 2   ??:??   RefAvg = 0.0   0.0 %  <=========== < 95%\n"
        "                 Maybe try arguments like    -qvMerkAntPluck 1\n"
        "                                             -qvMerkAntPluck 0\n"
        "                                             -qvMerkAntPluck 2\n"
        "\n Sample numbers of 20 lowest-values of RefAvg:\n"
        " i = 0      sample 2   ??:??   RefAvg = 0.0   0.0 %\n"
        " i = 1      sample 0   12:00   RefAvg = 50.0   50.0 %  <=========== > 5%\n"
        " i = 2      sample 1   12:01   RefAvg = 100.0   100.0 %  <=========== > 5%\n"
        "                 Maybe try arguments like    -qvMerkAntPluck 2\n"
        "\n Sample numbers of 20 largest change values of RefAvg:\n"
        " i = 0      sample 2   ??:??   RefAvgDelta = -100.0   -100.0 %\n"
        " i = 1      sample 1   12:01   RefAvgDelta = 50.0   50.0 %\n"
        "                 Maybe try arguments like    -qvMerkAntPluck 2\n";
    // The highest list suggests a pluck for all three of its rows, marked or not, in list order 1,
    // 0, 2. The other two lists suggest only their first row.
    EXPECT_EQ(timeStudy("obs/a.txt", table, 3, kColRefAvg, "RefAvg"), expected);
}

TEST(TimeStudy, OneSampleHasNoChangesAndSuggestsTheFinalSignalPluck) {
    // With one sample the maximum equals the minimum, so the percentage is 0.0 rather than a
    // division by zero. That is below 95, which marks the row in the highest list, but not above
    // 5, which leaves it unmarked in the lowest list.
    const qv::SpectraMatrix table = columnTable(kColAntXTVTMax, {7.5}, {});
    const std::string text = timeStudy("a.txt", table, 1, kColAntXTVTMax, "AntBTVTMax");
    // The option says AntXTVT while the printed label says AntBTVT, so a renamed signal must not
    // change the option that is suggested.
    EXPECT_NE(text.find(" i = 0      sample 0   12:00   AntBTVTMax = 7.5   0.0 %  <=========== < 95%\n"
                        "                 Maybe try arguments like    -qvMerkAntXTVTPluck 0\n"),
              std::string::npos);
    EXPECT_NE(text.find(" i = 0      sample 0   12:00   AntBTVTMax = 7.5   0.0 %\n"
                        "                 Maybe try arguments like    -qvMerkAntXTVTPluck 0\n"),
              std::string::npos);
    // Two suggestions, one for each list that has a row. The change list is empty, and the text
    // then ends with its bare heading, without a suggestion.
    EXPECT_EQ(countOf(text, "Maybe try"), 2u);
    const std::string tail = "\n Sample numbers of 20 largest change values of AntBTVTMax:\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(TimeStudy, EqualValuesListInSampleOrderInBlocksOfFive) {
    // 25 samples against a limit of 20 rows: the highest list and the change list run from sample
    // 24 down to 5, the lowest from 0 up to 19. All values being equal, the order comes from the
    // tie rule alone.
    const qv::SpectraMatrix table = columnTable(kColAntAvg, std::vector<double>(25, 3.0), {});
    const std::string text = timeStudy("a.txt", table, 25, kColAntAvg, "AntAvg");
    // Highest list: the later sample first, every row marked; lowest list:
    // the earlier first, no row marked; jumps: the later first.
    EXPECT_NE(text.find(" i = 0      sample 24   12:00   AntAvg = 3.0   0.0 %  <=========== < 95%\n"),
              std::string::npos);
    EXPECT_NE(text.find(" i = 19      sample 5   12:00   AntAvg = 3.0   0.0 %  <=========== < 95%\n"
                        "                 Maybe try arguments like    -qvMerkAntPluck 24\n"),
              std::string::npos);
    EXPECT_NE(text.find(" i = 4      sample 4   12:00   AntAvg = 3.0   0.0 %\n\n i = 5      sample 5"),
              std::string::npos);
    EXPECT_NE(text.find(" i = 19      sample 19   12:00   AntAvg = 3.0   0.0 %\n"
                        "                 Maybe try arguments like    -qvMerkAntPluck 0\n"),
              std::string::npos);
    EXPECT_NE(text.find(" i = 0      sample 24   12:00   AntAvgDelta = 0.0   0.0 %\n"), std::string::npos);
    EXPECT_NE(text.find(" i = 19      sample 5   12:00   AntAvgDelta = 0.0   0.0 %\n"
                        "                 Maybe try arguments like    -qvMerkAntPluck 24\n"),
              std::string::npos);
    EXPECT_EQ(countOf(text, "<==========="), 20u);
    // Counts the continuation lines, which are indented further than the "Maybe try" line. The
    // highest list has 20 suggestions, the first of them on the "Maybe try" line, so 19 remain;
    // the other two lists add none.
    EXPECT_EQ(countOf(text, "                                             -qvMerkAntPluck "), 19u);
    // An empty line after rows 4, 9 and 14 of each list, none after row 19.
    EXPECT_EQ(countOf(text, "< 95%\n\n i = "), 3u);
    // Three breaks in the lowest list and three in the change list. Marked rows end in "95%" with
    // no space before the sign, so the highest list is not counted here.
    EXPECT_EQ(countOf(text, " %\n\n i = "), 6u);
    EXPECT_EQ(countOf(text, "\n\n i = 20"), 0u);
}

TEST(TimeStudy, NanValueHeadsTheHighestListAndMarksNothing) {
    // One NaN makes the maximum, the average and the minimum NaN, and with them the percentage of
    // every row. Comparisons with NaN are false, so neither the 95 nor the 5 limit can mark a row.
    const qv::SpectraMatrix table = columnTable(kColAntBMax, {1.0, kNan, 3.0}, {});
    const std::string text = timeStudy("a.txt", table, 3, kColAntBMax, "AntBMax");
    EXPECT_NE(text.find("AntBMaxMax = nan\n"), std::string::npos);
    EXPECT_NE(text.find("AntBMaxAvg = nan\n"), std::string::npos);
    EXPECT_NE(text.find("AntBMaxMin = nan\n"), std::string::npos);
    // In the highest list NaN ranks above 3.0, while the lowest list still begins with the true
    // smallest value, 1.0 of sample 0.
    EXPECT_NE(text.find("highest-values of AntBMax:\n i = 0      sample 1   12:00   AntBMax = nan   nan %\n"),
              std::string::npos);
    EXPECT_NE(text.find("lowest-values of AntBMax:\n i = 0      sample 0   12:00   AntBMax = 1.0   nan %\n"),
              std::string::npos);
    EXPECT_EQ(countOf(text, "<==========="), 0u);
}

TEST(StudyFile, TimeStudyGroupsNameTheChosenSignal) {
    CondenserState state;
    state.studyText = "reading notes\n";
    // The first name is the group heading and the second the prefix of the study labels. The
    // choice changes the heading of the third group and the labels AntBAvg and AntBTVTAvg; the
    // headings antRB and antXTVT stay as they are.
    state.signalNames = {"antB", "AntB"};
    state.dataFileName = "a.txt";
    state.antLen = 1;
    state.qvMerkOut = columnTable(kColAntAvg, {1.0}, {});
    const std::string text = timeStudiesText(state);
    const std::string rule(76, '=');
    // 14 characters of notes with their line end, 3 empty lines, the rule of 76 and 4 for " ant":
    // the groups follow the reading notes directly.
    EXPECT_EQ(text.substr(0, 14 + 3 + 76 + 4), "reading notes\n\n\n\n" + rule + " ant");
    size_t at = 0;
    for (const char* part : {"\n\n\n============================================================================ ant\n\n\n",
                             "Time study of AntAvg\n", "Time study of AntMax\n", " ref\n\n\n",
                             "Time study of RefAvg\n", "Time study of RefMax\n", " antB\n\n\n",
                             "Time study of AntBAvg\n", "Time study of AntBMax\n", " antRB\n\n\n",
                             "Time study of AntRBAvg\n", "Time study of AntRBMax\n", " antXTVT\n\n\n",
                             "Time study of AntBTVTAvg\n", "Time study of AntBTVTMax\n"}) {
        // Each search starts where the last part was found, so the parts must come in this order.
        // A missing part has to end the test, or the next search would start from npos.
        const size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << part;
        at = found;
    }
    // 80 is 3 line ends, the rule of 76 and a final line end: the last group is closed by a rule
    // without a name.
    EXPECT_EQ(text.substr(text.size() - 80), "\n\n\n" + rule + "\n");
}

TEST(ClosingReport, CountsCommandElapsedTimeAndRevision) {
    CondenserState state;
    state.rawLen = 1234567;
    state.refQty = 0;
    state.antLen = 5;
    state.commandString = "qvMerk obs -qvMerkPlotRangeL 1 2";
    // 59.96 seconds prints as 59, cut and not rounded, while the minutes are rounded to one
    // decimal, 0.999 to 1.0. The report also drops the year from the clock text and groups the
    // digits of large counts, but prints a plain 0.
    const std::string text = closingReportText(state, elapsedTimeText(59.96), "Wed Dec 16 18:02:33 2026");
    EXPECT_EQ(text,
              "\n rawLen = 1,234,567\n refQty = 0\n antLen = 5\n"
              "\n That qvMerk command,\n   qvMerk obs -qvMerkPlotRangeL 1 2\n"
              " took 59 seconds = 1.0 minutes\n Now = Wed Dec 16 18:02:33\n"
              "\n programRevision = qvMerk (qvTK suite data condenser, revision 1.0)\n");
}

// Adds nothing to StageTest, whose settings, state and plots the test uses; it only gives the test
// a suite name of its own.
class ClosingStage : public pipelinetest::StageTest {};

// The study file is written whole at the end; one that can not be created
// stops the run after the pictures are written.
TEST_F(ClosingStage, WritesTheStudyFileAndStopsWhenItCanNotBeOpened) {
    state.studyText = "notes\n";
    state.frequencyStudyText = "\n\n\n\nfrequency studies";
    state.signalNames = {"antRB", "AntRB"};
    state.antLen = 2;
    state.qvMerkOut = columnTable(kColAntAvg, {1.0, 2.0}, {});
    state.studyFileName = "x_qvMerkStudy.txt";
    testing::internal::CaptureStdout();
    closingStage(settings, state, plots);
    const std::string console = testing::internal::GetCapturedStdout();
    const std::string study = pipelinetest::readFileText("x_qvMerkStudy.txt");
    EXPECT_EQ(study.substr(0, 6), "notes\n");
    // Checks the joins between the parts. The time studies end with the rule and one line end, the
    // frequency text brings its own four, and four more stand before the report, whose text begins
    // with a line end itself.
    const size_t frequency = study.find("\n\n\n" + std::string(76, '=') + "\n\n\n\n\nfrequency studies\n\n\n\n\n rawLen = 0\n");
    EXPECT_NE(frequency, std::string::npos);
    // The report holds the elapsed time and the clock, which differ from run to run. It is
    // therefore cut out of the file and looked for on the console, which also shows that both got
    // the same text.
    const std::string report = study.substr(study.find("\n rawLen = 0\n"));
    EXPECT_NE(console.find("\n\n\n qvMerkPlotRangeL = []\n" + report + "\n"), std::string::npos);
    EXPECT_EQ(console.substr(console.size() - 6), "\n\n\n\n\n\n");

    // Opening a file for writing does not create its folder, so a path in a folder that is not
    // there fails to open.
    state.studyFileName = "missing/x_qvMerkStudy.txt";
    const std::string output = fatalOutput([this] { closingStage(settings, state, plots); });
    EXPECT_NE(output.find(pipelinetest::fatalFrame("Can not open missing/x_qvMerkStudy.txt")), std::string::npos);
}

}  // namespace
