// The .qvb text parser: the header tests, the observatory values, and data
// lines read each within its own bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "plotter/reader.h"

namespace qvvesk {
namespace {

// These tests feed small texts to parseQvbText and readDataLinesInPieces and check the result, the
// values appended and, for the header, the Observatory. The parser tests put a header before a
// body built mostly with numbers(). The piece tests skip the header and pass a begin and end
// pointer into text from mixedDataLines(). Several tests start the value array with a single -1.0,
// so a reader that clears or overwrites the array, or leaves part of a rejected text behind, gives
// a wrong size or wrong bytes.
const std::string kHeader =
    "\n# from qvMerk\n\nlat 39.5 long -98.25 amsl 563.0 name Lebanon Kansas\n"
    "freqMin 1419.0 freqMax 1421.0 freqBinQty 256\n"
    "qvbMenu: TimeUtcMjd RaH DecDeg GLatDeg GLonDeg VLSR Count AzimuthDeg ElevationDeg AntXTVTCmDop AntAvg AntMax "
    "RefAvg RefMax AntBAvg AntBMax AntRBAvg AntRBMax AntRBTVTAvg AntRBTVTMax\n"
    "#        0           1    2\n";

// "k k+1 ... k+19" as one line of 20 numbers.
std::string numbers(int first, int count = 20, const char* separator = " ") {
    // The separator goes only between numbers, so callers can join their own first value, extra
    // value or line end: numbers(3, 3) gives "3 4 5" with no blank at either end.
    std::string line;
    for (int i = 0; i < count; ++i) line += (i ? separator : "") + std::to_string(first + i);
    return line;
}

TEST(ParseQvbText, DataLinesAndWhatIsPassedOver) {
    // rows counts whole data lines expected in the array, not single numbers; a rejected text
    // expects 0 even when some of its lines are good.
    struct Case {
        const char* what;
        std::string body;
        QvbTextResult result;
        size_t rows;
    };
    // The vertical tab case has 19 numbers, then "\v\n7". A number reader that skips all C white
    // space would run over the newline and take 7 as the 20th, so BadDataLine shows the line end
    // is respected. In the zero byte case the three numbers behind the zero would be a short line
    // if read, so Read with one row shows that they are not. The zero is built as a std::string of
    // length 1 because a plain literal would end at it and append nothing.
    const Case cases[] = {
        {"plain lines", numbers(0) + "\n" + numbers(100) + "\n", QvbTextResult::Read, 2},
        {"no final newline", numbers(0), QvbTextResult::Read, 1},
        {"CR LF endings and tabs", numbers(0, 20, "\t") + "\r\n" + numbers(1) + "\r\n", QvbTextResult::Read, 2},
        {"blank, CR-only and comment lines", "\n   \n\r\n  # note 1 2 3\n" + numbers(0) + "\n\n",
         QvbTextResult::Read, 1},
        {"a 21st number is ignored", numbers(0, 21) + "\n", QvbTextResult::Read, 1},
        {"nan and inf are numbers", "nan inf -inf " + numbers(3, 17) + "\n", QvbTextResult::Read, 1},
        {"no data lines", "", QvbTextResult::Read, 0},
        {"19 numbers", numbers(0, 19) + "\n", QvbTextResult::BadDataLine, 0},
        {"19 numbers never borrow from the next line", numbers(0, 19) + "\n" + numbers(100) + "\n",
         QvbTextResult::BadDataLine, 0},
        {"a word in place of the 5th number", "0 1 2 3 x " + numbers(5, 15) + "\n", QvbTextResult::BadDataLine, 0},
        {"vertical tab before the newline", numbers(0, 19) + " \v\n7\n", QvbTextResult::BadDataLine, 0},
        {"text ends at a zero byte", numbers(0) + "\n" + std::string(1, '\0') + numbers(0, 3) + "\n",
         QvbTextResult::Read, 1},
    };
    for (const Case& c : cases) {
        Observatory observatory;
        DoubleArray values = {-1.0};  // rows are appended behind what is there
        EXPECT_EQ(parseQvbText(kHeader + c.body, observatory, values), c.result) << c.what;
        // The 1 is the value put in beforehand: two rows give 1 + 2 x 20 = 41, and a bad line must
        // leave exactly 1.
        EXPECT_EQ(values.size(), 1 + c.rows * kQvbColumns) << c.what;
    }
}

TEST(ParseQvbText, RowsKeepTheirValuesInColumnOrder) {
    Observatory observatory;
    DoubleArray values;
    // The first line holds 21 numbers. If the surplus 99 were stored, it would land in values[20]
    // and shift the second row, which must start there with -0.25.
    ASSERT_EQ(parseQvbText(kHeader + "1.5e-3 " + numbers(1, 19) + " 99\n-0.25 " + numbers(21, 19) + "\n",
                           observatory, values),
              QvbTextResult::Read);
    ASSERT_EQ(values.size(), 40u);
    EXPECT_EQ(values[0], 1.5e-3);
    EXPECT_EQ(values[19], 19.0);
    EXPECT_EQ(values[20], -0.25);
    EXPECT_EQ(values[39], 39.0);
}

TEST(ParseQvbText, HeaderTestsAndTheObservatory) {
    // The observatory is both input and output, so each case states it before and after the call,
    // also for texts that fail.
    struct Case {
        const char* what;
        std::string text;
        QvbTextResult result;
        Observatory before;
        Observatory after;
    };
    const std::string freq = "freqMin 1 freqMax 2 freqBinQty 3\n";
    const std::string menu = "qvbMenu: a b\n";
    // The numbers are read leniently: "3x" gives 3 and "a" gives 0. Words of the name are joined
    // by one blank, so "Hill  Top" becomes "Hill Top". A name that is already set blocks only the
    // name, while lat, long and amsl are still replaced. A first line that fails changes nothing,
    // but a failure on a later header line does not undo what the first line stored.
    const Case cases[] = {
        {"name taken while empty", "lat 1.5 long 2.5 amsl 3x name Hill  Top\n" + freq + menu, QvbTextResult::Read,
         {}, {1.5, 2.5, 3.0, "Hill Top"}},
        {"a name already set stays", "lat 1 long 2 amsl 3 name Other\n" + freq + menu, QvbTextResult::Read,
         {9, 9, 9, "Mine"}, {1, 2, 3, "Mine"}},
        {"exactly seven words leave the name empty", "lat a long 2 amsl 3 name\n" + freq + menu,
         QvbTextResult::Read, {}, {0.0, 2, 3, ""}},
        {"Lat is not lat", "Lat 1 long 2 amsl 3 name X\n" + freq + menu, QvbTextResult::HeaderFailed, {}, {}},
        {"a failed menu line keeps the observatory", "lat 1 long 2 amsl 3 name X\n" + freq + "menu:\n",
         QvbTextResult::HeaderFailed, {}, {1, 2, 3, "X"}},
        {"two header lines only", "lat 1 long 2 amsl 3 name X\n" + freq, QvbTextResult::HeaderFailed, {},
         {1, 2, 3, "X"}},
        {"short frequency line", "lat 1 long 2 amsl 3 name X\nfreqMin 1 freqMax 2\n" + menu,
         QvbTextResult::HeaderFailed, {}, {1, 2, 3, "X"}},
    };
    for (const Case& c : cases) {
        Observatory observatory = c.before;
        DoubleArray values;
        EXPECT_EQ(parseQvbText(c.text, observatory, values), c.result) << c.what;
        EXPECT_EQ(observatory.lat, c.after.lat) << c.what;
        EXPECT_EQ(observatory.lon, c.after.lon) << c.what;
        EXPECT_EQ(observatory.amsl, c.after.amsl) << c.what;
        EXPECT_EQ(observatory.name, c.after.name) << c.what;
    }
}

// A text of data lines of every kind a one-pass read meets: numbers of
// several forms, CR LF ends, blank and comment lines, lines without a final
// newline; bad lines are placed by the caller.
std::string mixedDataLines(int lines, uint32_t seed) {
    // The generator's sequence is fixed by the C++ standard, so a seed gives the same text on each
    // run and a failure can be repeated.
    std::mt19937 random(seed);
    std::string text;
    for (int i = 0; i < lines; ++i) {
        // Values 0 and 1 make lines without data; the other six of eight make a row, so 3000 lines
        // give roughly 2250 rows.
        switch (random() % 8) {
            case 0:
                text += "   \n";
                break;
            case 1:
                text += "# 1 2 3\r\n";
                break;
            case 2:
                text += "\t" + numbers(int(random() % 1000), 20, "\t") + "\r\n";
                break;
            default: {
                std::string line;
                for (int c = 0; c < 20; ++c) {
                    // The 32-bit draw is widened to 64 bits before 2^31 is taken off, which gives
                    // both signs without wrapping; the scaled values lie between about -214.7 and
                    // 214.7.
                    const double v = double(int64_t(random()) - 2147483648LL) * 1e-7;
                    // Columns 3, 10 and 17 get an exponent behind the six decimals of
                    // std::to_string, as in "12.345678e-3", so both number forms occur within one
                    // line.
                    line += (c ? " " : "") + std::to_string(v) + (c % 7 == 3 ? "e-3" : "");
                }
                text += line + "\n";
            }
        }
    }
    return text;
}

TEST(ReadDataLinesInPieces, SameRowsAsOnePassForAnyCut) {
    std::string text = mixedDataLines(3000, 7);
    text += numbers(5);  // the last line has no newline
    // Both pointers look into text, so it must not change from here on; end is the position of the
    // terminating zero, just behind the last digit.
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    DoubleArray onePass = {-1.0};
    ASSERT_TRUE(readDataLinesInPieces(begin, end, 1, 1, onePass));
    // Guards against an empty comparison: two reads that both found nothing would otherwise agree.
    ASSERT_GT(onePass.size(), 1000u * kQvbColumns);
    // The text has 3001 lines, so 5000 asks for more pieces than there are lines.
    for (int64_t pieces : {2, 3, 7, 16, 5000}) {
        for (int32_t threads : {1, 4}) {
            DoubleArray values = {-1.0};  // rows are appended behind what is there
            ASSERT_TRUE(readDataLinesInPieces(begin, end, pieces, threads, values)) << pieces;
            ASSERT_EQ(values.size(), onePass.size()) << pieces;
            // Comparing bytes is stricter than ==, as it also tells -0.0 from 0.0. The size check
            // before it must stop the test on a mismatch, or memcmp could read past the shorter
            // array.
            EXPECT_EQ(std::memcmp(values.data(), onePass.data(), values.size() * sizeof(double)), 0) << pieces;
        }
    }
}

TEST(ReadDataLinesInPieces, ABadLineInAnyPieceAppendsNothing) {
    // Every line of this text ends in a newline, so whatever is joined behind it starts a line of
    // its own.
    const std::string good = mixedDataLines(2000, 11);
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"first line short", numbers(0, 19) + "\n" + good},
        {"middle line short", good + numbers(0, 19) + "\n" + good},
        {"last line short, no newline", good + numbers(0, 19)},
        {"a word in a middle line", good + "1 2 x " + numbers(3, 17) + "\n" + good},
    };
    for (const Case& c : cases) {
        // Changing the number of pieces moves the bad line to different places within a piece,
        // while other pieces hold only good rows that must be held back too.
        for (int64_t pieces : {1, 2, 5, 16}) {
            DoubleArray values = {-1.0};
            EXPECT_FALSE(readDataLinesInPieces(c.text.c_str(), c.text.c_str() + c.text.size(), pieces, 4, values))
                << c.what << " " << pieces;
            EXPECT_EQ(values.size(), 1u) << c.what << " " << pieces;
        }
    }
}

}  // namespace
}  // namespace qvvesk
