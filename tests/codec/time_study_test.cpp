// The time study of one column, as both the condenser and the data analysis
// plotter write it: the marks at exactly 95 % and 5 % of the range, and what
// the form supplies (sample notes, gap, hints, the scale of a flat column).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/time_study.h"

namespace {

const qv::StudiedColumn kAntAvg{"a.txt", "AntAvg", qv::qvb::kColAntAvg};

// A form that shows where each of its parts lands.
qv::TimeStudyForm testForm() {
    qv::TimeStudyForm form;
    form.flatScale = 0.5;
    form.valueGap = " | ";
    form.sampleNote = [](int64_t sample) { return " <" + std::to_string(sample) + "> "; };
    form.hints = [](qv::StudyList list, std::span<const int64_t> samples) {
        const char* names[] = {" hint high", " hint low", " hint change"};
        std::string text = names[size_t(list)];
        for (int64_t s : samples) text += " " + std::to_string(s);
        return text + "\n";
    };
    return form;
}

// The marks flag a highest-list value below 95 % of the range and a
// lowest-list value above 5 %: a value exactly at a mark is not flagged.
TEST(TimeStudyText, ValuesExactlyAtTheMarksAreNotFlagged) {
    struct Row {
        double value;
        const char* highLine;  // its line in the highest list, then in the lowest list
        const char* lowLine;
    };
    const Row rows[] = {
        {100.0, " i = 0      sample 0 <0> AntAvg = 100.0 | 100.0 %\n",
         " i = 4      sample 0 <0> AntAvg = 100.0 | 100.0 %  <=========== > 5%\n"},
        {95.0, " i = 1      sample 1 <1> AntAvg = 95.0 | 95.0 %\n",
         " i = 3      sample 1 <1> AntAvg = 95.0 | 95.0 %  <=========== > 5%\n"},
        {50.0, " i = 2      sample 2 <2> AntAvg = 50.0 | 50.0 %  <=========== < 95%\n",
         " i = 2      sample 2 <2> AntAvg = 50.0 | 50.0 %  <=========== > 5%\n"},
        {5.0, " i = 3      sample 3 <3> AntAvg = 5.0 | 5.0 %  <=========== < 95%\n",
         " i = 1      sample 3 <3> AntAvg = 5.0 | 5.0 %\n"},
        {0.0, " i = 4      sample 4 <4> AntAvg = 0.0 | 0.0 %  <=========== < 95%\n",
         " i = 0      sample 4 <4> AntAvg = 0.0 | 0.0 %\n"},
    };
    std::vector<double> values;
    for (const Row& r : rows) values.push_back(r.value);
    const std::string text = qv::timeStudyText(values, kAntAvg, testForm());
    const size_t lowList = text.find("lowest-values of AntAvg:");
    ASSERT_NE(lowList, std::string::npos);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        EXPECT_NE(text.substr(0, lowList).find(r.highLine), std::string::npos) << text;
        EXPECT_NE(text.find(r.lowLine, lowList), std::string::npos) << text;
    }
}

TEST(TimeStudyText, WholeTextOfAFlatColumnWithTheFormsParts) {
    const std::string expected =
        "\n  a.txt  ================================== 00000 Time study of AntAvg\n"
        "                         AntAvgMax = 2.0\n"
        "                         AntAvgAvg = 2.0\n"
        "                         AntAvgMin = 2.0\n"
        "\n Sample numbers of 20 highest-values of AntAvg:\n"
        " i = 0      sample 1 <1> AntAvg = 2.0 | 0.0 %  <=========== < 95%\n"
        " i = 1      sample 0 <0> AntAvg = 2.0 | 0.0 %  <=========== < 95%\n"
        " hint high 1 0\n"
        "\n Sample numbers of 20 lowest-values of AntAvg:\n"
        " i = 0      sample 0 <0> AntAvg = 2.0 | 0.0 %\n"
        " i = 1      sample 1 <1> AntAvg = 2.0 | 0.0 %\n"
        " hint low 0 1\n"
        "\n Sample numbers of 20 largest change values of AntAvg:\n"
        " i = 0      sample 1 <1> AntAvgDelta = 0.0 | 0.0 %\n"
        " hint change 1\n";
    EXPECT_EQ(qv::timeStudyText(std::vector<double>{2.0, 2.0}, kAntAvg, testForm()), expected);
    // No samples: no list lines and no hints.
    const std::string empty = qv::timeStudyText({}, kAntAvg, testForm());
    EXPECT_EQ(empty.find("hint"), std::string::npos);
    EXPECT_NE(empty.find("AntAvgAvg = nan\n"), std::string::npos);
}

}  // namespace
