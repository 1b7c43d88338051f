// The longitude explorer's command line and option table: one table of
// command lines, each read in a forked child (help and fatal errors end it).
#include <gtest/gtest.h>

#include <cmath>

#include "../explorer_settings/child_run.h"
#include "explorer_common/explorer_options.h"
#include "glon/driver.h"
#include "glon/settings.h"
#include "runtime/text.h"

namespace {

// What a child prints after reading the words: the centres, the input names
// and the single-valued settings.
qvtest::ChildRun readCommandLine(const std::vector<std::string>& words) {
    // Settings filled in a child are lost to the parent, so the child prints them and the tests
    // compare text. Help and fatal errors end the child inside the parser, and the summary is then
    // never printed.
    return qvtest::runInChild([&] {
        qvlumi::Settings settings;
        qvlumi::RunState run;
        qv::StringList args(words.begin(), words.end());
        qvlumi::qvLumiArgumentsCommandLine(args, settings, run);
        std::string centres, inputs;
        // Each centre is followed by a blank, the last one too, which is why the expected texts
        // end in "10.0 \n".
        for (double c : settings.qvLumiGalCrossingGLonCenterL) centres += qv::formatFloatRepr(c) + " ";
        for (const std::string& n : run.inputNames) inputs += n + "|";
        std::printf("\nCENTRES=%s\nINPUTS=%s\nTHREADS=%lld NEAR=%s RANGE=%lld,%lld CSV=%s,%s,%s OBS=%s\n",
                    centres.c_str(), inputs.c_str(), (long long)settings.qvLumiThreads,
                    qv::formatFloatRepr(settings.qvLumiGalCrossingGLonNear).c_str(),
                    (long long)settings.qvLumiPlotRangeL[0], (long long)settings.qvLumiPlotRangeL[1],
                    qv::formatFloatRepr(settings.qvLumi580Csv).c_str(),
                    qv::formatFloatRepr(settings.qvLumi580CsvFrac).c_str(),
                    qv::formatFloatRepr(settings.qvLumi582Csv).c_str(), settings.qvTKObsName.c_str());
    });
}

struct Case {
    std::vector<std::string> words;
    int exitCode;          // 99: read to the end
    std::string expected;  // a text the output holds (a fatal message is checked as the whole tail)
};

TEST(LumiCommandLine, TableOfCases) {
    // From 0 to 355 with 72 values, both ends included, makes 71 steps of 5 degrees.
    std::string seventyTwo = "CENTRES=";
    for (int k = 0; k < 72; ++k) seventyTwo += qv::formatFloatRepr(5.0 * k) + " ";
    // Option names ignore case and take one or two dashes; fatal texts show them in lower case. A
    // count of 1 gives only the start value, and 0 or less gives no centre. The number "x" reads
    // as 0.0. A word starting with # ends the line, so the thread count after it stays 0. Unknown
    // options such as -qXyz are passed over, but a bare -q or - is fatal, as is -qvBrinThreads.
    const Case cases[] = {
        {{"-qvLumiGalCrossingGLonCenterL", "0", "355", "72"}, 99, seventyTwo + "\n"},
        {{"-qvLumiGalCrossingGLonCenterL", "10", "20", "1"}, 99, "CENTRES=10.0 \n"},
        {{"-qvLumiGalCrossingGLonCenterL", "10", "20", "0"}, 99, "CENTRES=\n"},
        {{"-qvLumiGalCrossingGLonCenterL", "0", "1", "3"}, 99, "CENTRES=0.0 0.5 1.0 \n"},
        {{"-qvLumiGalCrossingGLonCenter", "70", "-qvLumiGalCrossingGLonCenter", "80"}, 99, "CENTRES=70.0 80.0 \n"},
        {{"--QVLUMITHREADS", "3"}, 99, "THREADS=3 "},
        {{"-qvlumi61xgain", "150", "dir"}, 99, "INPUTS=dir|\n"},
        {{"-qvLumiGalCrossingGLonNear", "2.5", "-qvLumiPlotRangeL", "511", "511"}, 99, "NEAR=2.5 RANGE=511,511 "},
        {{"-qvLumi580Csv", "2", "-qvLumi580CsvFrac", "0.5", "-qvLumi582Csv", "x"}, 99, "CSV=2.0,0.5,0.0 "},
        {{"-qvTKObsName", "Hill", "-qXyz", "-qvqvAnything", "a", "help"}, 99, "INPUTS=a|help|\n"},
        {{"a", "#comment", "-qvLumiThreads", "4", "b"}, 99, "INPUTS=a|\nTHREADS=0 "},
        {{"a", "-qvDefaultsFile"}, 99, "INPUTS=a|\n"},
        {{"", "a"}, 99, "INPUTS=a|\n"},
        {{"-qvlumi61xgain"}, 1, "Missing value after -qvlumi61xgain"},
        {{"-qvLumiPlotRangeL", "1"}, 1, "Missing value after -qvlumiplotrangel"},
        {{"-q"}, 1, "Command line has this unrecognized first word:\n-q"},
        {{"-"}, 1, "Command line has this unrecognized first word:\n-"},
        {{"-qvBrinThreads", "2"}, 1, "Command line has this unrecognized first word:\n-qvbrinthreads"},
        {{"-qvLumiGalCrossingGLonCenterL", "0", "1", "100001"}, 1,
         "qvLumiGalCrossingGLonCenterL count = 100001 is above 100000"},
        // Extreme values.
        {{"-qvLumiGalCrossingGLonCenterL", "0", "1", "9223372036854775807"}, 1,
         "qvLumiGalCrossingGLonCenterL count = 9223372036854775807 is above 100000"},
        {{"-qvLumiGalCrossingGLonCenterL", "0", "1", "-9223372036854775808"}, 99, "CENTRES=\n"},
        {{"-qvLumiGalCrossingGLonCenterL", "-inf", "inf", "3"}, 99, "CENTRES=nan nan inf \n"},  // as numpy.linspace
        {{"-qvLumiGalCrossingGLonNear", "nan", "-qvLumiPlotRangeL", "-9223372036854775808", "9223372036854775807",
          "-qvLumi580Csv", "inf", "-qvLumi580CsvFrac", "nan", "-qvLumi582Csv", "-inf"},
         99, "NEAR=nan RANGE=-9223372036854775808,9223372036854775807 CSV=inf,nan,-inf "},
    };
    for (const Case& c : cases) {
        std::string joined;
        // Brackets round each word keep empty words visible in a failure message.
        for (const std::string& w : c.words) joined += "[" + w + "]";
        const qvtest::ChildRun run = readCommandLine(c.words);
        EXPECT_EQ(run.exitCode, c.exitCode) << joined << "\n" << run.out;
        if (c.exitCode == 1) {
            // A fatal message must be the very end of the output, frame included, so nothing may
            // be printed after it.
            const std::string tail = qvtest::fatalFrame(c.expected);
            EXPECT_TRUE(run.out.size() >= tail.size() && run.out.compare(run.out.size() - tail.size(), tail.size(), tail) == 0)
                << joined << "\n" << run.out;
        } else {
            // A successful case names only the part of the summary it is about, so a search is
            // enough.
            EXPECT_NE(run.out.find(c.expected), std::string::npos) << joined << "\n" << run.out;
        }
    }
}

TEST(LumiCommandLine, HelpWordsAndEmptyLinePrintTheFiftyLineHelp) {
    const std::string help = qv::helpText(qvlumi::qvLumiProgram());
    // The last row shows that words are handled in order: -help ends the run with code 0 before
    // -bad is looked at, but after valid words have been taken.
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {}, {"-h"}, {"--H"}, {"-help"}, {"--HELP"}, {"a", "-qvLumiThreads", "2", "-help", "-bad"}}) {
        const qvtest::ChildRun run = readCommandLine(words);
        EXPECT_EQ(run.exitCode, 0);
        // Compares the whole output, so neither a message nor the child's summary may appear
        // beside the help.
        EXPECT_EQ(run.out, "\n   qvLumiArgumentsCommandLine ===============\n" + help);
    }
    EXPECT_EQ(qvlumi::qvLumiHelpLines().size(), 50u);
    // The help shows 4 beside this option, while the setting itself is 0 when the option is not
    // given.
    EXPECT_NE(help.find("    -qvLumiThreads           4       ("), std::string::npos);
    // The 61x option is accepted on the command line, as the table above shows, but the help must
    // not list it.
    EXPECT_EQ(help.find("61X"), std::string::npos);
}

}  // namespace
