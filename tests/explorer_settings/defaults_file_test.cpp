// The defaults-file reader under each program's rules, driven by small option
// tables that record what they take. Every file is read in a forked child, so
// the lines that stop the program are checked the same way as the others.
#include "explorer_common/defaults_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "child_run.h"
#include "runtime/ascii.h"

namespace {

using qv::ExplorerProgram;
using qv::String;
using qv::StringList;

// An option of a test table: the word as the table matches it and how many
// values it takes.
struct KnownOption {
    // Lower case, since it is compared with a lowered word; it starts with a dash only in tables
    // of the plotter form.
    const char* word;
    uint32_t values;
};

// A table that knows a few words and writes "word=v1,v2;" into log for each
// option it takes. The plotter form matches the word at index itself (dash
// kept) and names a missing value by the word as typed.
qv::OptionRoutine recordingTable(std::vector<KnownOption> known, bool plotterForm, std::string& log) {
    return [known, plotterForm, &log](const String& optionWord, const StringList& words, int64_t index) -> int64_t {
        // Whole words are compared, so a longer word such as qvtkobsnamex does not match the entry
        // qvtkobsname.
        const String word = plotterForm ? qv::lowerAsciiCopy(words[size_t(index)]) : optionWord;
        for (const KnownOption& k : known) {
            if (word != k.word) continue;
            // The cursor carries the option word only in the dashless form. That decides how a
            // missing value is reported: "-qvtalvplotrangel" in lower case there, but
            // "-qvVeskTHREADS" as typed in the plotter form.
            const qv::OptionCursor cursor{index, &words, plotterForm ? nullptr : &optionWord};
            const int64_t last = qv::nextOptionValue(cursor, k.values);
            log += word + "=";
            for (int64_t i = index + 1; i <= last; ++i) log += words[size_t(i)] + (i < last ? "," : "");
            log += ";";
            // For "-qvTalvPlotRangeL 1 2" index is 0 and last is 2, so the log gains
            // "qvtalvplotrangel=1,2;" and the result is 3.
            return last - index + 1;
        }
        // Zero only says that the table does not know the word. Whether the run then stops or
        // passes on is up to the reader's rules for the program, which is what the cases below
        // tell apart.
        return 0;
    };
}

// With a fatal message set, taken is not compared, because the child ends before it can print its
// log; those cases leave it empty.
struct Case {
    const char* what;
    std::string content;  // "<P>" stands for the file's own path
    std::string taken;    // the options taken, in the log's form
    std::string fatal;    // the fatal message ("<P>" for the path); empty: none
};

// Each search starts again from the beginning of the text, so the loop ends only because the path
// itself never contains "<P>".
std::string withPath(std::string text, const std::string& path) {
    for (size_t at = text.find("<P>"); at != std::string::npos; at = text.find("<P>")) text.replace(at, 3, path);
    return text;
}

// Binary mode keeps CR LF and zero bytes as given. The temporary stream closes at the end of the
// statement, so the file is complete before a child opens it.
void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Runs each case in its own child and checks the output from both ends: the progress lines at the
// start, then either the log or the fatal message at the end. What lies between is left open,
// since a nested file may print progress lines of its own.
void expectRules(const ExplorerProgram& program, const std::vector<KnownOption>& known, bool plotterForm,
                 const std::vector<Case>& cases) {
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Program word and case number make the name, so cases do not overwrite each other's
        // files. The path also appears in the expected output, which is why it is filled into
        // content, head and fatal message alike.
        const std::string path = std::string("rules_") + program.programWord + "_" + std::to_string(i) + ".txt";
        writeFile(path, withPath(c.content, path));
        // The log lives in the child's memory, which the parent cannot see after the fork, so it
        // has to travel back through standard output.
        const qvtest::ChildRun run = qvtest::runInChild([&] {
            std::string log;
            qv::readExplorerDefaultsFile(program, recordingTable(known, plotterForm, log), path);
            std::printf("LOG:%s", log.c_str());
        });
        const std::string head = "\n   " + std::string(program.programWord) + "ArgumentsFile(" + path +
                                 ") ===============\n      success opening " + path + "\n";
        EXPECT_EQ(run.out.substr(0, head.size()), head) << c.what;
        if (c.fatal.empty()) {
            // 99 is the code runInChild gives a body that returned, so it shows that the reader
            // came back instead of ending the program.
            EXPECT_EQ(run.exitCode, 99) << c.what;
            // The "LOG:" mark pins the start of the log, so an option taken too many at the front
            // fails the check as well.
            const std::string tail = "LOG:" + c.taken;
            EXPECT_TRUE(run.out.ends_with(tail)) << c.what << "\n" << run.out;
        } else {
            EXPECT_EQ(run.exitCode, 1) << c.what;
            EXPECT_TRUE(run.out.ends_with(qvtest::fatalFrame(withPath(c.fatal, path)))) << c.what << "\n" << run.out;
        }
    }
}

// Two texts with a zero byte between them.
std::string withNul(const std::string& a, const std::string& b) { return a + '\0' + b; }

// The three bytes of the UTF-8 byte-order mark. Put before a dash, they make the line begin with
// something else, so its option is passed over.
const std::string kBom = "\xEF\xBB\xBF";
// The "<P>" is filled in by expectRules; each case appends the offending line as the reader should
// quote it.
const std::string kUnrecognized = "Defaults file ( <P> )\n has this line's unrecognized first word:\n";

// The table lacks qvtkobslat, yet "-qvTKObsLat 40" is passed over, while the equally unknown
// "-qvTalvInputt" stops the run because it has the program's own prefix. In the zero-byte case the
// text after the zero holds such a word too, so reading on would end in a fatal exit.
TEST(ExplorerDefaultsFile, SkyMapperHandsOnObservatoryAndOwnWordsAndStopsOnlyOnOwnWords) {
    const ExplorerProgram sky = qv::skyMapperProgram({}, "");
    const std::vector<KnownOption> table = {{"qvtalvthreads", 1}, {"qvtalvplotrangel", 2}, {"qvtkobsname", 1}};
    expectRules(
        sky, table, false,
        {
            {"values after the option; a later # is data", "-qvTalvThreads 4 # 9\n", "qvtalvthreads=4;", ""},
            {"capitals and values keep their case", "-QVTALVTHREADS 3\n-qvTKObsName HillA",
             "qvtalvthreads=3;qvtkobsname=HillA;", ""},
            {"comments, empty and blank lines", "# -qvTalvThreads 1\n\n \t \n#x\n-qvTalvThreads 2", "qvtalvthreads=2;",
             ""},
            {"no dash, two dashes, a lone dash", "qvTalvThreads 3\n--qvTalvThreads 3\n-\n-qvTalvThreads 9",
             "qvtalvthreads=9;", ""},
            {"byte-order mark keeps the first line out", kBom + "-qvTalvThreads 3\n-qvTalvThreads 5\n",
             "qvtalvthreads=5;", ""},
            {"CR LF line ends", "-qvTalvThreads 4\r\n-qvTalvPlotRangeL 1 2\r\n",
             "qvtalvthreads=4;qvtalvplotrangel=1,2;", ""},
            {"a zero byte ends the text", withNul("-qvTalvThreads 4\n", "-qvTalvNoSuch 5\n"), "qvtalvthreads=4;", ""},
            {"other programs, unknown qvTK words, nesting words",
             "-qvTKObsLat 40\n-qvBrinThreads 2\n-qvDefaultsFile <P>\nname.qvb\n-qvTalvThreads 6", "qvtalvthreads=6;",
             ""},
            {"an unknown own word quotes the whole line", "-qvTalvInputt 14  x\n", "",
             kUnrecognized + "-qvTalvInputt 14  x"},
            {"the quoted line shows its CR as ?", "-qvTalvNoSuch 1\r\n", "", kUnrecognized + "-qvTalvNoSuch 1?"},
            {"values never continue on the next line", "-qvTalvPlotRangeL 5\n7\n", "",
             "Missing value after -qvtalvplotrangel"},
        });
}

// Lines that must be skipped mostly hold "-qvBrinNoSuch", a word that is fatal when read as an
// option. Reaching the last line therefore proves the skipping, not just a missing log entry.
// "-qvTKObsNameX" checks that the observatory name is matched as a whole word.
TEST(ExplorerDefaultsFile, GalaxyExplorerTakesOnlyTheObservatoryNameAndStopsOnEveryRejectedWord) {
    const ExplorerProgram galaxy = qv::galaxyExplorerProgram({}, "");
    const std::vector<KnownOption> table = {{"qvbrinthreads", 1}, {"qvtkobsname", 1}};
    expectRules(
        galaxy, table, false,
        {
            {"own word and the observatory name", "-qvBrinThreads 2 extra\n-QVTKOBSNAME hill",
             "qvbrinthreads=2;qvtkobsname=hill;", ""},
            {"other observatory words and programs pass",
             "-qvTKObsLat 4\n-qvTKObsNameX a\n-qvTalvInput 3\n-qvDefaultsFile <P>\n-qvBrinThreads 7",
             "qvbrinthreads=7;", ""},
            {"no dash, two dashes, comment, BOM",
             kBom + "-qvBrinNoSuch\nqvBrinNoSuch\n--qvBrinNoSuch\n#-qvBrinNoSuch\n-qvBrinThreads 1", "qvbrinthreads=1;",
             ""},
            {"CR LF and a zero byte", withNul("-qvBrinThreads 3\r\n", "-qvBrinNoSuch\r\n"), "qvbrinthreads=3;", ""},
            {"an unknown own word", "-qvBrinThreads 1\n-qvbrinNOSUCH 1 2\r\n", "",
             kUnrecognized + "-qvbrinNOSUCH 1 2?"},
            {"a missing observatory name", "-qvTKObsName\n", "", "Missing value after -qvtkobsname"},
        });
}

// "-qvBrinNoSuch", fatal for the galaxy explorer, belongs to another program here and passes. In
// the zero-byte case no line end comes before the zero, so the value 5 must be complete where the
// text stops.
TEST(ExplorerDefaultsFile, LongitudeExplorerFollowsTheGalaxyRulesWithItsOwnWord) {
    const ExplorerProgram glon = qv::longitudeExplorerProgram({}, "");
    const std::vector<KnownOption> table = {{"qvlumithreads", 1}, {"qvtkobsname", 1}};
    expectRules(glon, table, false,
                {
                    {"own word, name, others", "-qvLumiThreads 2\n-qvTKObsName h\n-qvBrinNoSuch\n-qvTKObsAmsl 3",
                     "qvlumithreads=2;qvtkobsname=h;", ""},
                    {"BOM, two dashes, comment, CR LF",
                     kBom + "-qvLumiNoSuch\r\n--qvLumiNoSuch\r\n# -qvLumiNoSuch\r\n-qvLumiThreads 4\r\n",
                     "qvlumithreads=4;", ""},
                    {"a zero byte", withNul("-qvLumiThreads 5", "\n-qvLumiNoSuch\n"), "qvlumithreads=5;", ""},
                    {"an unknown own word", "-qvLumiNoSuch 1", "", kUnrecognized + "-qvLumiNoSuch 1"},
                });
}

// The table keeps the dash because the plotter form matches words as they stand in the list. A
// nesting word without a file name and one naming an unreadable file are both passed over, but a
// file naming itself is fatal.
TEST(ExplorerDefaultsFile, PlotterHandsOnEveryWordNestsFilesAndStopsOnItsOwnPrefix) {
    const ExplorerProgram plotter = qv::dataPlotterProgram({}, "");
    const std::vector<KnownOption> table = {{"-qvveskthreads", 1}, {"-qvtkobsname", 1}};
    // Must exist before the cases run. Its value 8 has to appear between the outer file's 1 and 3,
    // which shows that nesting keeps the order of the lines.
    writeFile("rules_nested_inner.txt", "-qvVeskThreads 8\n");
    expectRules(
        plotter, table, true,
        {
            {"own word, name, a file name, other programs",
             "-qvVeskThreads 2\n-qvTKObsName h\nname.qvb\n-qvTalvInput 3", "-qvveskthreads=2;-qvtkobsname=h;", ""},
            {"BOM, two dashes, comment, CR LF",
             kBom + "-qvVeskNoSuch\r\n--qvVeskNoSuch\r\n# -qvVeskNoSuch\r\n-QVVESKTHREADS 4\r\n", "-qvveskthreads=4;",
             ""},
            {"a zero byte", withNul("-qvVeskThreads 5\n", "-qvVeskNoSuch\n"), "-qvveskthreads=5;", ""},
            {"a nested file is read where it stands",
             "-qvVeskThreads 1\n-QVDEFAULTSFILE rules_nested_inner.txt extra\n-qvVeskThreads 3",
             "-qvveskthreads=1;-qvveskthreads=8;-qvveskthreads=3;", ""},
            {"a nesting word alone, an unreadable nested file",
             "-qvDefaultsFile\n-qvDefaultsFile rules_no_such_file.txt\n-qvVeskThreads 6", "-qvveskthreads=6;", ""},
            {"a file that names itself", "-qvDefaultsFile <P>\n", "",
             "Defaults file ( <P> )\n nests deeper than 16 files or names a file already being read"},
            {"an unknown own word", "-qvVeskNoSuch 1\n", "", kUnrecognized + "-qvVeskNoSuch 1"},
            {"a missing value names the word as typed", "-qvVeskTHREADS\n", "", "Missing value after -qvVeskTHREADS"},
        });
}

TEST(ExplorerDefaultsFile, ProgressLinesOfUnreadableFilesAndOfOneDirectoryReadOnce) {
    const ExplorerProgram sky = qv::skyMapperProgram({}, "");
    // A missing file and a directory print only the progress line.
    for (const char* path : {"rules_missing.txt", "."}) {
        const qvtest::ChildRun run = qvtest::runInChild([&] {
            std::string log;
            qv::readExplorerDefaultsFile(sky, recordingTable({}, false, log), path);
        });
        // The whole output is compared, so a "success opening" line for the missing file or the
        // directory would fail the test.
        EXPECT_EQ(run.out, "\n   qvTalvArgumentsFile(" + std::string(path) + ") ===============\n");
    }

    // The program's directory is the current one: its qvDefaults.txt is read
    // once and the second progress line stands alone.
    writeFile("qvDefaults.txt", "-qvTalvThreads 3\n");
    const qvtest::ChildRun run = qvtest::runInChild([&] {
        std::string log;
        // The directory "." makes ./qvDefaults.txt and qvDefaults.txt the same file. A second
        // reading would log qvtalvthreads=3 twice and print another success line.
        qv::readExplorerDefaultsFiles(sky, recordingTable({{"qvtalvthreads", 1}}, false, log), ".");
        std::printf("LOG:%s", log.c_str());
    });
    EXPECT_EQ(run.out,
              "\n   qvTalvArgumentsFile(./qvDefaults.txt) ===============\n      success opening ./qvDefaults.txt\n"
              "\n   qvTalvArgumentsFile(qvDefaults.txt) ===============\nLOG:qvtalvthreads=3;");
    // Removed so that a later reading of defaults from this directory does not pick up the test's
    // setting.
    std::remove("qvDefaults.txt");
}

}  // namespace
