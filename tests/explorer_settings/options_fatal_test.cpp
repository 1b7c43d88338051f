// The explorers' fatal exit, option values, help printer, unrecognised-word
// messages and header-line reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "child_run.h"
#include "explorer_common/explorer_fatal.h"
#include "explorer_common/explorer_options.h"
#include "plot/png_writers.h"

namespace {

using qv::String;
using qv::StringList;

// Reads in binary mode so that no byte is translated. A file that can not be opened gives an empty
// string, which then fails the caller's check on the ending.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The fatal exit ends its process, so it runs in a child whose exit code and output are compared
// here. The three pictures are read back afterwards: a writer cut off by the exit would leave a
// file without its closing bytes.
TEST(ExplorerFatal, RegisteredWritersFinishBeforeTheExitAndTheExitCodeIsOne) {
    const std::string dir = std::filesystem::absolute("fatal_pngs").string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const qvtest::ChildRun run = qvtest::runInChild([&] {
        qv::PngWriterPool writers;
        qv::joinPngWritersOnFatalExit(writers);
        // The limit is above the number of pictures, so it leaves room for all three writers at
        // once.
        qv::setPngThreadLimit(writers, 4);
        for (int k = 0; k < 3; ++k) {
            // Noise makes each picture slow to compress, so the writers still
            // run when the fatal exit starts.
            qv::Canvas canvas;
            qv::resizeCanvas(canvas, 1500, 1200);
            // Each picture starts from its own seed, and the noise is the same on every run.
            uint32_t seed = 12345u + uint32_t(k);
            for (int32_t y = 0; y < canvas.height; ++y)
                for (int32_t x = 0; x < canvas.width; ++x) {
                    // Unsigned arithmetic wraps at 32 bits, which this generator relies on.
                    seed = seed * 1664525u + 1013904223u;
                    // The shift keeps the upper 24 bits, which a float holds exactly; dividing by
                    // 2^24 gives a value from 0 up to but not including 1.
                    const float v = float(seed >> 8) / 16777216.0f;
                    qv::setPixel(canvas, x, y, qv::ColorRgb{v, 1.0f - v, v * 0.5f});
                }
            qv::queuePngWrite(writers, canvas, dir + "/p" + std::to_string(k) + ".png");
        }
        // All three writers must still be listed just before the fatal exit, or the test would not
        // show that the exit waits for them. Code 98 tells this failure apart from the expected 1.
        if (qv::listedPngWriters(writers) != 3) _exit(98);
        qv::explorerFatalError("Can not read x\n second line");
    });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, qvtest::fatalFrame("Can not read x\n second line"));
    // A complete PNG ends with the IEND chunk type and its checksum, so these eight bytes show
    // that the picture was written to its end.
    const std::string iend("IEND\xAE\x42\x60\x82", 8);
    for (int k = 0; k < 3; ++k) {
        const std::string png = fileBytes(dir + "/p" + std::to_string(k) + ".png");
        EXPECT_TRUE(png.ends_with(iend)) << k;
    }

    // The frame is spelled out here instead of being built by fatalFrame, so its line breaks and
    // spaces are checked without the helper. An empty message still prints the whole frame.
    const qvtest::ChildRun empty = qvtest::runInChild([] { qv::explorerFatalError(""); });
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(empty.out, "\n\n\n\n\n ========== FATAL ERROR:  \n\n\n\n\n\n");
}

// The folder does not exist, so the queued write fails; stopOnPngFailure turns that into a fatal
// exit with the path in the message. The join makes the child wait for the writer before its block
// ends.
TEST(ExplorerFatal, APictureThatCanNotBeWrittenStopsTheRun) {
    const qvtest::ChildRun run = qvtest::runInChild([] {
        qv::PngWriterPool writers;
        qv::stopOnPngFailure(writers);
        qv::Canvas canvas;
        qv::resizeCanvas(canvas, 20, 20);
        qv::queuePngWrite(writers, canvas, "no_such_folder/p.png");
        qv::joinAllPngWriters(writers);
    });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, qvtest::fatalFrame("Can not write no_such_folder/p.png"));
}

// The cursor holds the position of the option word, the word list and an optional name for
// messages. The result is position + count: from position 1, two values end at position 3, the
// last word of the list.
TEST(ExplorerOptions, NextOptionValueReturnsThePositionOfTheLastValueOrStops) {
    const StringList words = {"x", "-qvTalvPlotRangeL", "1", "2"};
    const String name = "qvtalvplotrangel";
    EXPECT_EQ(qv::nextOptionValue({1, &words, &name}, 1), 2);
    EXPECT_EQ(qv::nextOptionValue({1, &words, &name}, 2), 3);
    // Without a name the position is found in the same way; the name only matters for the message.
    EXPECT_EQ(qv::nextOptionValue({1, &words, nullptr}, 2), 3);

    struct Case {
        // The cursor points at the lists and names declared in the test, so those must outlive
        // every case.
        qv::OptionCursor cursor;
        uint32_t n;
        std::string message;
    };
    const StringList last = {"in", "-qvVeskTHREADS"};
    // The escape byte has to come out as "?" in the message, so that a word from the command line
    // can not send control sequences to the terminal.
    const StringList control = {"-qvVesk\x1b[2J"};
    const String lowered = "qvtalvthreads";
    // Three values after position 1 would need position 4, but the list ends at 3. The message
    // shows the given name, or the word itself in its own letter case when the name is null.
    for (const Case& c : {Case{{1, &words, &name}, 3, "Missing value after -qvtalvplotrangel"},
                          Case{{1, &last, &lowered}, 1, "Missing value after -qvtalvthreads"},
                          Case{{1, &last, nullptr}, 1, "Missing value after -qvVeskTHREADS"},
                          Case{{0, &control, nullptr}, 1, "Missing value after -qvVesk?[2J"}}) {
        const qvtest::ChildRun run = qvtest::runInChild([&] { qv::nextOptionValue(c.cursor, c.n); });
        EXPECT_EQ(run.exitCode, 1) << c.message;
        EXPECT_EQ(run.out, qvtest::fatalFrame(c.message));
    }
}

// The sky mapper drops the leading dashes and lowers the case. The galaxy and longitude explorers
// lower the case, keep one dash and speak of the first word. The data plotter keeps the word's
// case and dash, and shows control characters as "?".
TEST(ExplorerOptions, UnrecognizedCommandWordsAreShownInEachProgramsForm) {
    struct Case {
        qv::ExplorerProgram program;
        std::string word;
        std::string message;
    };
    // After the dash is dropped 306 characters remain; the message keeps 200 of them, "qvtalv" and
    // 194 letters, and then adds "...".
    const std::string longWord = "-qvTalv" + std::string(300, 'a');
    for (const Case& c : {
             Case{qv::skyMapperProgram({}, ""), "--qvTalvNoSuch",
                  "Command line has this unrecognized word:\nqvtalvnosuch"},
             Case{qv::skyMapperProgram({}, ""), "-", "Command line has this unrecognized word:\n"},
             Case{qv::skyMapperProgram({}, ""), longWord,
                  "Command line has this unrecognized word:\nqvtalv" + std::string(194, 'a') + "..."},
             Case{qv::galaxyExplorerProgram({}, ""), "-qvBrinNoSuch",
                  "Command line has this unrecognized first word:\n-qvbrinnosuch"},
             Case{qv::longitudeExplorerProgram({}, ""), "--QVLUMI",
                  "Command line has this unrecognized first word:\n-qvlumi"},
             Case{qv::dataPlotterProgram({}, ""), "-qvVeskNoSuch",
                  "Command line has this unrecognized word:\n-qvVeskNoSuch"},
             Case{qv::dataPlotterProgram({}, ""), "-q\r\x7f", "Command line has this unrecognized word:\n-q??"},
         }) {
        EXPECT_EQ(qv::unrecognizedCommandWordMessage(c.program, c.word), c.message);
    }
}

TEST(ExplorerOptions, HelpPrintsTheTableRevisionBannerAndRuleThenExitsWithZero) {
    static const char* const kLines[] = {"", "USAGE:", "  qvTest  ."};
    qv::ExplorerProgram program;
    program.programWord = "qvTest";
    program.helpLines = kLines;
    program.revisionText = "qvTest (test revision)";
    const String text = qv::helpText(program);
    // The first help line is empty, which gives the leading line break; the revision line, the
    // banner and a rule of 94 signs follow the table.
    const String expected = "\nUSAGE:\n  qvTest  .\n programRevision = qvTest (test revision)\n" +
                            String(qv::kExplorerClosingBanner) + "\n" + String(94, '#') + "\n\n";
    EXPECT_EQ(text, expected);
    EXPECT_TRUE(String(qv::kExplorerClosingBanner).starts_with("\n\n\n\n       "));

    // Printing the help ends the process, hence the child. Its output must equal helpText
    // character for character.
    const qvtest::ChildRun run = qvtest::runInChild([&] { qv::printHelpTable(program); });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, text);
}

// Each call moves the cursor past the line it used and replaces the words of the call before. It
// returns false once no line with words is left.
TEST(ExplorerOptions, ReadLineWordsSkipsEmptyAndCommentLines) {
    // The text has an empty line, a line of blanks, two comment lines, a line ending in \r\n whose
    // \r must not stick to the last word, and a last line without a line break.
    const char* text = "\n  \n# lat 1\nlat 40.1 long -95.3\r\n#\nqvbMenu: a b\nlast";
    const char* cursor = text;
    StringList words;
    ASSERT_TRUE(qv::readLineWords(cursor, words));
    EXPECT_EQ(words, (StringList{"lat", "40.1", "long", "-95.3"}));
    ASSERT_TRUE(qv::readLineWords(cursor, words));
    EXPECT_EQ(words, (StringList{"qvbMenu:", "a", "b"}));
    ASSERT_TRUE(qv::readLineWords(cursor, words));
    EXPECT_EQ(words, (StringList{"last"}));
    EXPECT_FALSE(qv::readLineWords(cursor, words));

    const char* comments = "# a\n\n#b c\n";
    cursor = comments;
    EXPECT_FALSE(qv::readLineWords(cursor, words));
    // Even when only comments were left, the cursor must stop on the terminating zero.
    EXPECT_EQ(*cursor, '\0');
}

}  // namespace
