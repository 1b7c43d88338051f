// The qvFarn radio data file reader: line words, time stamps, and whole runs
// of readDataDir over small hand-written files and folders.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "condenser/input/astronomy.h"
#include "condenser/input/reader.h"
#include "runtime/text.h"
#include "scratch.h"

namespace {

using readertest::fatalFrame;

// ------------------------------------------------------------------ line words and times

std::vector<std::vector<std::string>> allLineWords(const std::string& text) {
    // Drives the line scanner over one in-memory text until it reports no further data line,
    // collecting the words of each line. Every list in the result stands for one accepted line, so
    // skipped lines leave no empty entry behind.
    std::vector<std::vector<std::string>> lines;
    qvmerk::LineCursor cursor = qvmerk::lineCursorOver(text);
    qvmerk::WordSpanList words;
    size_t start = 0, end = 0;
    while (qvmerk::nextDataLineWords(cursor, words, start, end)) {
        std::vector<std::string> line;
        for (const qvmerk::WordSpan& w : words) {
            // Word spans hold offsets into the whole text, not into the line, and must stay inside
            // the start and end reported for that line. A word may finish exactly at end, which
            // lies one past its last byte.
            EXPECT_GE(w.start, start);
            EXPECT_LE(w.start + w.length, end);
            line.push_back(text.substr(w.start, w.length));
        }
        lines.push_back(line);
    }
    return lines;
}

// Carriage return, vertical tab and form feed count as blanks here: "a\r" gives "a" and
// "w3\x0b\x0c" gives "w3". A comment mark still works after leading blanks, and the last line
// counts although a NUL, not a line feed, ends it.
TEST(ReaderLines, SkipsEmptyAndCommentLinesAndStopsAtNul) {
    std::string text = "\n \t\r\n# note\n  #x y\nfrom qvFarn a\r\nw1  w2\tw3\x0b\x0c\n\n last";
    // The NUL is added as a single char because a C string literal would be cut at an embedded
    // one, and the words after it would never reach the scanner.
    text += '\0';
    text += "hidden words\n";
    const auto lines = allLineWords(text);
    const std::vector<std::vector<std::string>> expected = {{"from", "qvFarn", "a"}, {"w1", "w2", "w3"}, {"last"}};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(allLineWords("").empty());
    EXPECT_TRUE(allLineWords("# only\n\n").empty());
}

TEST(ReaderTimes, StampForms) {
    struct Case {
        const char* word;
        // Modified Julian Day: 60370 is 2024-03-01.
        int64_t day;
        // Seconds since the start of that day, so 12:34 gives 12 * 3600 + 34 * 60 = 45240. An hour
        // of 25 gives 90000 and leaves the day as it is; nothing is carried over.
        double seconds;
    };
    const Case valid[] = {
        {"2024-03-01", 60370, 0.0},
        {"2024-03-01T12:34", 60370, 45240.0},
        {"2024-03-01T12:34:56.5", 60370, 45296.5},
        {"2024-03-01T12:34:56.5Z", 60370, 45296.5},     // text after the number ignored
        {"2024-03-01T12:34?07", 60370, 45247.0},        // any byte before the seconds
        {"2024-03-01T12:34:", 60370, 45240.0},          // 17 bytes: no seconds text
        {"2024-03-01T12:34:xx", 60370, 45240.0},        // no number reads as 0
        {"2024-03-01T25:00:00", 60370, 90000.0},        // hours are not range-checked
    };
    // The seconds are compared exactly, which works because each expected value, the halves
    // included, has an exact double.
    for (const Case& c : valid) {
        const qvmerk::ParsedTime t = qvmerk::parseTimeStamp(c.word, std::strlen(c.word));
        EXPECT_TRUE(t.valid) << c.word;
        EXPECT_EQ(t.mjdDay, c.day) << c.word;
        EXPECT_EQ(t.seconds, c.seconds) << c.word;
    }
    // Only bytes 17 to 54 hold the seconds: a digit at byte 55 is not read.
    const std::string read54 = "2024-03-01T00:00:" + std::string(37, '0') + "5";
    // The stamp up to its second colon takes bytes 0 to 16. With 37 zeros after it the 5 lands on
    // byte 54 and still counts; with 38 it lands on byte 55, and only zeros are left to read.
    const std::string past54 = "2024-03-01T00:00:" + std::string(38, '0') + "5";
    EXPECT_EQ(qvmerk::parseTimeStamp(read54.data(), read54.size()).seconds, 5.0);
    EXPECT_EQ(qvmerk::parseTimeStamp(past54.data(), past54.size()).seconds, 0.0);
    // A stamp needs exactly 10 bytes, or at least 16 with the fixed separators in place, so 9, 12
    // and 15 bytes all fail. Seconds without a number read as 0 in the valid table, but "inf" and
    // "nan" do parse as numbers and are refused for not being finite.
    const char* invalid[] = {"2024-03-01T12:3", "2024-03-1", "2024-3-01T12:34", "2024/03/01", "2024-03-01x12:34",
                             "2024-03-01T12-34", "2024-03-01T1a:34", "20a4-03-01", "2024-03-01T12:34:inf",
                             "2024-03-01T12:34:nan", "2024-03-0112", ""};
    for (const char* word : invalid)
        EXPECT_FALSE(qvmerk::parseTimeStamp(word, std::strlen(word)).valid) << word;
}

TEST(ReaderNumbers, PlainNumberWordsGiveTheGeneralRulesValueBitForBit) {
    // Words a data line may hold, plain and awkward: each must read as the
    // general number rule (parseNumber on the first 63 bytes) reads it.
    const char* words[] = {"1.", ".5", "-.5", "-0", "0", "00012", "1e400", "-1e400", "1e-400", "4.9e-324",
                           "2.2250738585072011e-308", "1.7976931348623157e308", "1e", "1e+", "1.e5", "--1", "-",
                           ".", "-.", "0.1e-5x", "-1.5E+3", "123456789012345678901234567890", "+7", "1,5",
                           "0.30000000000000004", "9007199254740993", "1e-5r", "-infinity", "NaN(1)", "1_0", "22.830",
                           "-0.000", "123456789012345", "1234567890123456", "0.1", "9.999999999999999", "-.000000000000001",
                           "1.2.3", "12-3"};
    for (const char* word : words) {
        // The cut to 63 bytes is made here by hand for the reference value, while wordNumber below
        // gets the full length and has to apply the same limit itself.
        const size_t n = std::min<size_t>(std::strlen(word), 63);
        const std::string text(word, n);
        double expect = 0.0;
        // A return of 0 is taken as no number found, and the reference then becomes 0.0, the value
        // a data line gives such a word.
        if (qv::parseNumber(text.c_str(), &expect) == 0) expect = 0.0;
        const double got = qvmerk::wordNumber(word, std::strlen(word));
        // Comparing the bytes tells -0.0 from 0.0, which == would treat as equal, and catches an
        // error in the last bit. NaN is let through separately, since two NaNs may differ in their
        // bits.
        EXPECT_EQ(std::memcmp(&got, &expect, sizeof got) == 0 || (std::isnan(got) && std::isnan(expect)), true)
            << word << ": " << got << " vs " << expect;
    }
}

TEST(ReaderNumbers, LongestPrefixOfFirst63Bytes) {
    struct Case {
        std::string word;
        double value;
    };
    // In the last word the 1 is byte 62 and the 7 is byte 63, so the value is 1 and not 17. "0x10"
    // stops at the x and gives 0: hexadecimal is not read.
    const Case cases[] = {
        {"12.5", 12.5}, {"-3e2x", -300.0}, {"abc", 0.0}, {"nan", NAN}, {"-inf", -INFINITY}, {"0x10", 0.0},
        {std::string(62, '0') + "17", 1.0},  // byte 63 and later are not read
    };
    for (const Case& c : cases) {
        const double v = qvmerk::wordNumber(c.word.data(), c.word.size());
        // NaN compares unequal to itself, so it needs its own check.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(v)) << c.word;
        else
            EXPECT_EQ(v, c.value) << c.word;
    }
}

// ------------------------------------------------------------------ whole runs

const char kSite[] = "LAT 40.5 LON -100.25 AMSL 300 NAME My Test Site\n";

// Builds a complete data file: a comment, the marker line, the location line, the frequency line,
// then the body. The location must bring its own line feed, or it would run into the frequency
// line. Bodies need as many values per data line as bins says, three by default, unless the
// mismatch is what is being tested.
std::string fileText(const std::string& body, const std::string& location = kSite, int bins = 3) {
    return "# written by hand\nfrom qvFarn test file\n" + location + "freqMin 1420.0 freqMax 1421.0 freqBinQty " +
           std::to_string(bins) + "\n" + body;
}

// Runs readDataDir on files written to the scratch folder and keeps what it printed. Tests write
// their files and change settings first, then call run, then look at state and console.
class ReaderRun : public readertest::ScratchTest {
protected:
    std::string console;

    // Does not clear earlier results, so a test that runs more than once calls resetRecords in
    // between. Cases that end in a fatal error go through fatalOutput instead.
    void run(const std::vector<std::string>& inputs) {
        state.commandString = "qvMerk test";
        state.inputNames = inputs;
        // Standard output is captured around the reader call alone, so console is replaced on each
        // run and holds the text of the latest one.
        testing::internal::CaptureStdout();
        qvmerk::readDataDir(settings, state);
        console = testing::internal::GetCapturedStdout();
    }

    bool printed(const std::string& text) const { return console.find(text) != std::string::npos; }
};

TEST_F(ReaderRun, ReadsSpectraTimesPointingsAndRefMarks) {
    // The data lines cover a time with seconds, one without, one with trailing text and a bare
    // date. The extra word "xx" is not a REF mark, and "abc" stands for a value that reads as 0.
    // Pointing keys are matched in either case, and the third word of a pointing line can be
    // anything.
    const std::string path = write("obs.txt", fileText("2024-03-01T00:00:00 1 2 3\n"
                                                       "azdeg 180 el 95\n"
                                                       "# a comment between data lines\n"
                                                       "\n"
                                                       "2024-03-01T12:34 4 5 6 REF\n"
                                                       "2024-03-01T12:34:56.5Z 7 8 9 xx\n"
                                                       "AZ 370 x 10\n"
                                                       "2024-03-02 1e1 abc -0.5"));  // no final line feed
    run({dir});

    EXPECT_EQ(state.rawLen, 4);
    EXPECT_EQ(state.refQty, 1);
    EXPECT_EQ(state.raw.rowLength, 3);
    EXPECT_EQ(state.raw.rows, 4);
    // Rows lie one after another in a single array, three values each; the last row is 1e1, abc
    // and -0.5.
    EXPECT_EQ(state.raw.values, (qv::DoubleArray{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, -0.5}));
    ASSERT_EQ(state.rawSampleTime.size(), 4u);
    EXPECT_EQ(state.rawSampleTime[1].day, 60370);
    EXPECT_EQ(state.rawSampleTime[1].seconds, 45240.0);
    EXPECT_EQ(state.rawSampleTime[2].seconds, 45296.5);
    EXPECT_EQ(state.rawSampleTime[3].day, 60371);
    // Before the first pointing line: the unset starting pointing. Then the
    // fold over the zenith, the REF mark and the one-step wrap.
    EXPECT_EQ(state.dataAzimuthDeg, (qv::DoubleArray{-999.0, 0.0, 0.0, 10.0}));
    // Elevation 95 lies past the zenith, so it becomes 180 - 95 = 85 and the azimuth turns by 180,
    // from 180 to 360, which wraps to 0. The REF sample keeps that azimuth but gets the marker
    // elevation 999.9. The next sample is back at 85, so the mark touches only its own sample.
    EXPECT_EQ(state.dataElevationDeg, (qv::DoubleArray{-999.0, 999.9, 85.0, 10.0}));
    EXPECT_EQ(state.antFileIndex, (qv::Int64Array{0, 0, 0, 0}));
    EXPECT_EQ(state.rawSampleNumber, (qv::Int64Array{0, 1, 2, 3}));
    EXPECT_EQ(state.freqMin, 1420.0);
    EXPECT_EQ(state.freqMax, 1421.0);
    EXPECT_EQ(state.freqBinQty, 3);
    EXPECT_EQ(state.dataFileName, path);
    // The observatory comes from the location line when the options leave it unset.
    EXPECT_EQ(state.observatory.lat, 40.5);
    EXPECT_EQ(state.observatory.lon, -100.25);
    EXPECT_EQ(state.observatory.amsl, 300.0);
    EXPECT_EQ(state.observatory.name, "My Test Site");

    // Antenna samples are the stored ones less the REF ones, 4 - 1 = 3. The pointing lines show
    // the values after folding and wrapping, 0.0 and 85.0, not the words of the file.
    const char* lines[] = {
        "\n   readDataDir ===============\n",
        " inspecting " ,
        " data file = 0 = ",
        "   qvTKObsLatFile  =  40.5\n   qvTKObsLonFile  =  -100.25\n   qvTKObsAmslFile =  300.0\n"
        "   qvTKObsNameFile =  My Test Site\n",
        "   dataAzimuthDeg   = 0.0\n   dataElevationDeg = 85.0\n",
        "   dataAzimuthDeg   = 10.0\n   dataElevationDeg = 10.0\n",
        "\r samplesRead= 4   fileRawLen= 4   rawLen= 4   antLen ?= 3             \n",
        "                         Total           samples read   = 4\n"
        "                         Total Reference samples read   = 1\n"
        "                         Total Antenna   samples read   = 3\n",
        "   qvTKObsLat  =  40.5\n   qvTKObsLon  =  -100.25\n   qvTKObsAmsl =  300.0\n   qvTKObsName =  My Test Site\n",
    };
    for (const char* line : lines) EXPECT_TRUE(printed(line)) << line;
    EXPECT_TRUE(printed(" data file = 0 = " + dir + "/obs.txt\n"));

    const std::string& study = state.studyText;
    // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
    // check.
    EXPECT_EQ(study.rfind("\nnow = UTC time ", 0), 0u);
    EXPECT_NE(study.find("\nprogramRevision = "), std::string::npos);
    EXPECT_NE(study.find(" commandString = qvMerk test\n\n"), std::string::npos);
    // The study line has no blank before it.
    EXPECT_NE(study.find("\ndata file = 0 = " + dir + "/obs.txt\n"), std::string::npos);
    EXPECT_NE(study.find(std::string(41, ' ') + "Total raw samples = 4, fileRawLen = 4\n"), std::string::npos);
    // The totals must be the last thing in the study text, so the end of the string is compared
    // rather than searched.
    const std::string tail =
        "\n Total           samples read   = 4\n Total Reference samples read   = 1\n"
        " Total Antenna   samples read   = 3\n";
    EXPECT_EQ(study.substr(study.size() - tail.size()), tail);
}

TEST_F(ReaderRun, PointingCorrectionsAndForcedValues) {
    struct Case {
        // A forced value of -999 means that nothing is forced.
        double addAz, addEl, forcedAz, forcedEl;
        const char* pointingLine;
        // Expected pointing of the plain sample, then the azimuth of the REF sample. The REF
        // elevation needs no field, as it is 999.9 in every case.
        double az, el, refAz;
    };
    // The offset is added before the wrap: 357 + 5 = 362 gives 2. One step moves -400 to -40 and
    // no further. Offsets also reach forced values, so 400 + 5 stays 405, outside the usual range,
    // while the elevation from the file becomes 10 + 1 = 11.
    const Case cases[] = {
        {0, 0, -999, -999, "azdeg 180 x 95", 0.0, 85.0, 0.0},       // fold first
        {0, 0, -999, -999, "az 370 x 10", 10.0, 10.0, 10.0},        // wrap
        {0, 0, -999, -999, "az -400 x 10", -40.0, 10.0, -40.0},     // one wrap step only
        {5, 0, -999, -999, "az 357 x 10", 2.0, 10.0, 2.0},          // offset, then wrap
        {0, 0, -999, 45, "az 100 x 10", 100.0, 45.0, 100.0},        // forced elevation, REF kept
        {5, 1, 400, -999, "az 100 x 10", 405.0, 11.0, 405.0},       // forced azimuth, not wrapped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointingLine);
        resetRecords();
        settings.qvMerkAddAzDeg = c.addAz;
        settings.qvMerkAddElDeg = c.addEl;
        settings.qvMerkAzDeg = c.forcedAz;
        settings.qvMerkElDeg = c.forcedEl;
        // The second data line carries the mark as a lone lower-case r, which counts just like
        // REF.
        write("p.txt", fileText(std::string(c.pointingLine) + "\n2024-03-01 1 2 3\n2024-03-01 1 2 3 r\n"));
        run({dir});
        EXPECT_EQ(state.dataAzimuthDeg, (qv::DoubleArray{c.az, c.refAz}));
        // The REF elevation outranks both the elevation offset and a forced elevation: the case
        // with 45 forced still gives 999.9 for the second sample.
        EXPECT_EQ(state.dataElevationDeg, (qv::DoubleArray{c.el, 999.9}));
    }
}

TEST_F(ReaderRun, StartingPointingWithoutPointingLines) {
    // The offsets are added to the unset pointing of -999 too: -999 + 1 = -998 and -999 + 2 =
    // -997. No wrap or fold follows, so the result stays far outside real angles.
    settings.qvMerkAddAzDeg = 1.0;
    settings.qvMerkAddElDeg = 2.0;
    write("p.txt", fileText("2024-03-01 1 2 3\n"));
    run({dir});
    EXPECT_EQ(state.dataAzimuthDeg, (qv::DoubleArray{-998.0}));
    EXPECT_EQ(state.dataElevationDeg, (qv::DoubleArray{-997.0}));
    // Pointing values are printed when a pointing line is read, so a file without one leaves no
    // such text.
    EXPECT_FALSE(printed("dataAzimuthDeg"));
}

// A sky pointing stays in force across a file boundary and is converted with
// the location line of the file being read.
TEST_F(ReaderRun, SkyPointingUsesEachFilesLocation) {
    write("a.txt", fileText("rah 12.5 dec 30.0\n2024-03-01T06:00 1 2 3\n", "lat 40 lon -100 amsl 300\n"));
    // Has no pointing line of its own. Its sample must use the right ascension and declination
    // from a.txt, converted anew for this file's location.
    write("b.txt", fileText("2024-03-01T06:00 1 2 3\n", "lat -30 lon 20 amsl 1000\n"));
    write("c.txt", fileText("GLatDeg 10 lon 120\n2024-03-01T06:00 1 2 3\n", "lat -30 lon 20 amsl 1000\n"));
    run({dir});
    // 06:00 is a quarter of a day, hence 60370.25, which a double holds exactly.
    const double mjd = 60370.25;
    const qvmerk::Vector3 point = qvmerk::j2000FromRaHDecDeg(12.5, 30.0);
    const qvmerk::HorizonPointing a =
        qvmerk::raDecToAzEl(qvmerk::observatoryFromDegrees(40, -100, 300), point, mjd);
    // Same sky point and time as a, seen from the location of b.txt.
    const qvmerk::HorizonPointing b =
        qvmerk::raDecToAzEl(qvmerk::observatoryFromDegrees(-30, 20, 1000), point, mjd);
    const qvmerk::HorizonPointing c = qvmerk::raDecToAzEl(qvmerk::observatoryFromDegrees(-30, 20, 1000),
                                                          qvmerk::j2000FromGalactic(10, 120), mjd);
    ASSERT_EQ(state.rawLen, 3);
    // Guards the test itself: if both places gave the same azimuth, the checks below could not
    // tell a new conversion from a value carried over.
    EXPECT_NE(a.azimuthDeg, b.azimuthDeg);
    const qvmerk::HorizonPointing expected[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        // Zero offsets leave just the folding and wrapping that the reader applies to every
        // pointing. The expected values come from the same functions, so exact equality is the
        // right comparison.
        const qvmerk::HorizonPointing e = qvmerk::correctPointing(expected[i].azimuthDeg, expected[i].elevationDeg, 0, 0);
        EXPECT_EQ(state.dataAzimuthDeg[i], e.azimuthDeg) << i;
        EXPECT_EQ(state.dataElevationDeg[i], e.elevationDeg) << i;
    }
    // The 23 blanks line up the second label under dataAzimuthDeg: 3 blanks, 5 characters for the
    // quoted key and 15 for " line input to ". The longer gLatDeg key needs 27.
    EXPECT_TRUE(printed("   \"raH\" line input to dataAzimuthDeg   = " + qv::formatFloatRepr(a.azimuthDeg) + "\n" +
                        std::string(23, ' ') + "dataElevationDeg = " + qv::formatFloatRepr(a.elevationDeg) + "\n"));
    EXPECT_TRUE(printed("   \"gLatDeg\" line input to dataAzimuthDeg   = " + qv::formatFloatRepr(c.azimuthDeg) +
                        "\n" + std::string(27, ' ') + "dataElevationDeg = "));
}

TEST_F(ReaderRun, DirectoryOrderFilesAndPassedOverInputs) {
    write("b.TXT", fileText("2024-03-01 3 3 3\n"));
    write("a.txt", fileText("2024-03-01 2 2 2\n"));
    write("B.txt", fileText("2024-03-01 1 1 1\n"));
    write("c.dat", fileText("2024-03-01 9 9 9\n"));
    // The first 18 bytes of a built file are its opening comment line, so what remains starts at
    // the marker with one blank put before it. That blank is enough for the file to be passed
    // over.
    write("blank.txt", " " + fileText("2024-03-01 9 9 9\n").substr(18));  // blank before the marker
    write("empty.txt", "");
    write("nomarker.txt", "hello\n");
    write("short.txt", "from qvFarn\n");  // accepted, but ends before its location line
    write("sub.txt/inner.txt", fileText("2024-03-01 9 9 9\n"));  // a folder is not entered
    // The extra folder sits inside dir, but the folder run does not go into it. The file is read
    // once, through its own input word, so its row of 4s appears once.
    const std::string single = write("extra/One.TXT", fileText("2024-03-01 4 4 4 R\n"));
    run({dir, dir + "/nowhere", single});

    // Names sort by byte value, which puts B.txt before a.txt and b.TXT. The suffix matches in
    // either case, and c.dat is left out by its suffix.
    EXPECT_EQ(state.raw.values, (qv::DoubleArray{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}));
    // Index 3 is missing because short.txt passes the marker check and takes a file number, yet
    // gives no sample.
    EXPECT_EQ(state.antFileIndex, (qv::Int64Array{0, 1, 2, 4}));
    EXPECT_EQ(state.refQty, 1);
    EXPECT_EQ(state.dataFileName, single);
    // A file given directly is shown with "./" in its data file line but not in its inspecting
    // line, and state.dataFileName also keeps the plain name.
    const std::string d = dir + "/";
    const std::string order[] = {
        " inspecting " + d + "B.txt\n data file = 0 = " + d + "B.txt\n",
        " inspecting " + d + "a.txt\n data file = 1 = " + d + "a.txt\n",
        " inspecting " + d + "b.TXT\n data file = 2 = " + d + "b.TXT\n",
        " inspecting " + d + "blank.txt\n inspecting " + d + "empty.txt\n inspecting " + d + "nomarker.txt\n" +
            " inspecting " + d + "short.txt\n data file = 3 = " + d + "short.txt\n inspecting " + d +
            "sub.txt\n ========== Can not open " + d + "sub.txt\n ========== Can not read directory " + d +
            "nowhere\n inspecting " + single + "\n data file = 4 = ./" + single + "\n",
    };
    // Each search starts where the previous match ended, so the parts must appear in this order
    // and not merely somewhere in the output.
    size_t at = 0;
    for (const std::string& part : order) {
        const size_t found = console.find(part, at);
        ASSERT_NE(found, std::string::npos) << part;
        at = found + part.size();
    }
    EXPECT_FALSE(printed("c.dat"));
}

TEST_F(ReaderRun, RawSampleWindows) {
    // Three files of ten data lines; each value is the line's number over all files.
    for (int f = 0; f < 3; ++f) {
        std::string body;
        for (int i = 0; i < 10; ++i) {
            const std::string v = std::to_string(f * 10 + i);
            body += "2024-03-01T00:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " " + v + " " + v + " " +
                    v + "\n";
        }
        write("f" + std::to_string(f) + ".txt", fileText(body));
    }
    struct Case {
        // Pairs of first and last line number, both ends included, counted over all files.
        qv::Int64Array pairs;
        qv::Int64Array stored;
        // Start of the progress line for the third file; the rest of that line is not compared.
        const char* lastProgress;
    };
    const Case cases[] = {
        {{10, 19}, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
         "\r samplesRead= 20   fileRawLen= 0   rawLen= 10   antLen ?= 10"},
        {{0, 5, 3, 4}, {0, 1, 2, 3, 4}, "\r samplesRead= 5   fileRawLen= 0   rawLen= 5"},
        {{2, 3, 17, 21}, {2, 3, 17, 18, 19, 20, 21}, "\r samplesRead= 22   fileRawLen= 2   rawLen= 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qv::formatIntList(c.pairs));
        resetRecords();
        settings.qvMerkRawSamplesUseL = c.pairs;
        run({dir});
        qv::DoubleArray values;
        // Each line holds its number three times, once per bin.
        for (int64_t n : c.stored) values.insert(values.end(), 3, double(n));
        EXPECT_EQ(state.raw.values, values);
        EXPECT_EQ(state.rawSampleNumber, c.stored);  // the true line numbers
        // Every file still prints its progress line; the last one is the third file's.
        const size_t last = console.rfind("\r samplesRead=");
        ASSERT_NE(last, std::string::npos);
        EXPECT_EQ(console.compare(last, std::strlen(c.lastProgress), c.lastProgress), 0)
            << console.substr(last, 80);
        // The third file is still opened and announced even when the window has ended in an
        // earlier file.
        EXPECT_NE(console.find("data file = 2 = "), std::string::npos);
    }
}

TEST_F(ReaderRun, DecibelsRefModeAndObservatoryCarry) {
    // Decibel input v is stored as 10^(v / 10) / 1000: 0 gives 0.001, -30 gives 0.000001 and 10
    // gives 0.01.
    settings.qvMerkInputdB = 1;
    settings.qvMerkRefMode = 20;
    settings.qvTKObsLat = 12.0;  // given as an option: the file does not replace it
    write("a.txt", fileText("2024-03-01 0 -30 10 REF\n", "lat 1 lon 2 amsl 3 name First Name\n"));
    write("b.txt", fileText("2024-03-01 0 0 0\n", "lat 4 lon 5 amsl 6 name\n"));  // 7 words: name kept
    run({dir});
    ASSERT_EQ(state.raw.values.size(), 6u);
    // These results come from a power function, so a few units in the last place are allowed,
    // unlike the exact checks elsewhere.
    EXPECT_DOUBLE_EQ(state.raw.values[0], 0.001);
    EXPECT_DOUBLE_EQ(state.raw.values[1], 1.0e-6);
    EXPECT_DOUBLE_EQ(state.raw.values[2], 0.01);
    EXPECT_EQ(state.refQty, 0);  // REF marks count in reference mode 10 only
    // Outside mode 10 the mark does not change the elevation either: it keeps the unset -999
    // instead of 999.9.
    EXPECT_EQ(state.dataElevationDeg[0], -999.0);
    // The value from the file follows the latest location line even where an option decides the
    // latitude in use. Longitude has no option here, so it moves on to the second file's 5.
    EXPECT_EQ(state.qvTKObsLatFile, 4.0);
    EXPECT_EQ(state.observatory.lat, 12.0);
    EXPECT_EQ(state.observatory.lon, 5.0);
    EXPECT_EQ(state.observatory.name, "First Name");
}

// ------------------------------------------------------------------ fatal errors

TEST_F(ReaderRun, FatalErrors) {
    const std::string ok = "2024-03-01 1 2 3\n";
    // Marker and location line only; each case adds its own frequency line.
    const std::string freq = "from qvFarn\nlat 1 lon 2 amsl 3\n";
    struct Case {
        const char* name;
        std::string first;   // a.txt
        std::string second;  // b.txt, when not empty
        std::string message; // "{P}" stands for the path of the file at fault
    };
    // Each file is sound up to the fault under test, so a different message means the checks ran
    // in another order. The second file with 4 bins also has 4 values, leaving the difference from
    // the first file as its only fault. 1420 and 1420.0 are equal as numbers though not as text.
    const Case cases[] = {
        {"location words", "from qvFarn\nlat 1 lon 2 amsl\nf 1 f 2 n 3\n" + ok, "", "bad location line in {P}"},
        {"frequency words", freq + "f 1420 f 1421 n\n" + ok, "", "bad frequency line in {P}"},
        {"one bin", freq + "f 1420 f 1421 n 1.9\n2024-03-01 1\n", "", "bad frequency line in {P}"},
        {"too many bins", freq + "f 1420 f 1421 n 1048577\n" + ok, "", "bad frequency line in {P}"},
        {"bins not a number", freq + "f 1420 f 1421 n many\n" + ok, "", "bad frequency line in {P}"},
        {"equal frequencies", freq + "f 1420 f 1420.0 n 3\n" + ok, "", "bad frequency line in {P}"},
        {"nan frequency", freq + "f nan f 1421 n 3\n" + ok, "", "bad frequency line in {P}"},
        {"bin counts differ", fileText(ok), fileText("2024-03-01 1 2 3 4\n", kSite, 4),
         "data files have different freqBinQty: {P}"},
        {"short time", fileText("2024-03-01T12:3 1 2 3\n"), "", "can not read time '2024-03-01T12:3' in {P}"},
        {"infinite seconds", fileText("2024-03-01T12:34:inf 1 2 3\n"), "",
         "can not read time '2024-03-01T12:34:inf' in {P}"},
        {"missing value", fileText("2024-03-01 1 2\n"), "", "data line has 2 values, expected 3, in {P}"},
        {"short pointing line", fileText("RAH 12 dec\n" + ok), "", "bad pointing line in {P}"},
        {"no sample", fileText("# nothing\n"), "", "no data file loaded"},
        {"silly latitude", fileText(ok, "lat 91 lon 2 amsl 3\n"), "",
         "qvTKObsLat = 91.0 is silly\n" + std::string(28, ' ') + "Required: -90 <= qvTKObsLat <= +90"},
        {"nan longitude", fileText(ok, "lat 1 lon nan amsl 3\n"), "",
         "qvTKObsLon = nan is silly\n" + std::string(28, ' ') + "Required: -180 <= qvTKObsLon <= +180"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetRecords();
        // Without this the b.txt of an earlier case would be read along with the files of the next
        // one.
        std::filesystem::remove_all(dir + "/in");
        // Holds the path of the file written last, which is the one at fault in the case with two
        // files.
        std::string atFault = write("in/a.txt", c.first);
        if (!c.second.empty()) atFault = write("in/b.txt", c.second);
        std::string message = c.message;
        const size_t p = message.find("{P}");
        if (p != std::string::npos) message.replace(p, 3, atFault);
        state.inputNames = {dir + "/in"};
        const std::string out = fatalOutput([this] { qvmerk::readDataDir(settings, state); });
        EXPECT_NE(out.find(fatalFrame(message)), std::string::npos) << out;
    }
}

// ------------------------------------------------------------------ files on several threads

// Runs body with the calling thread allowed on one processor only, so the
// reader parses every file itself, in order: the reference for the run on
// every core.
template <typename Body>
void onOneCore(Body body) {
    // The mask at entry is kept so that it can be put back after body; otherwise every later test
    // would stay on one processor. body must return normally for that to happen.
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    // Processor 0 may be outside the allowed set, for example in a container, so the first allowed
    // one is searched for.
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    // A pid of 0 means the calling thread. Threads it starts while body runs inherit the same
    // one-processor mask.
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    body();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

// The study text without its clock line.
std::string studyWithoutClock(std::string study) {
    const size_t at = study.find("now = UTC time ");
    // The erase stops before the line feed, so the line stays as an empty one and the rest of the
    // layout is still compared.
    if (at != std::string::npos) study.erase(at, study.find('\n', at) - at);
    return study;
}

// Twelve files: pointing lines of every kind inside the data and carried
// over file ends (read with the next file's location), comments, blank
// lines, REF marks, a file with no data line, one that is not a data file.
void writeTwelveFiles(const std::function<void(const std::string&, const std::string&)>& write) {
    for (int f = 0; f < 12; ++f) {
        std::string body;
        if (f == 2) body += "rah 12.5 dec 30\n";
        if (f == 5) body += "GLatDeg 10 lon 120\n";
        for (int i = 0; i < 40; ++i) {
            const int n = f * 40 + i;
            if (i == 17 && f % 3 == 0) body += "az " + std::to_string(100 + f) + " el 95\n# between\n\n";
            body += "2024-03-01T" + std::string(f < 10 ? "0" : "") + std::to_string(f) + ":" +
                    (i < 10 ? "0" : "") + std::to_string(i) + ":30 " + std::to_string(n) + " " +
                    std::to_string(n) + ".5 -" + std::to_string(n) + (i % 10 == 0 ? " REF" : "") + "\n";
        }
        // Drops the 40 lines built above, while n keeps counting from f. From file 8 on, values
        // and sample numbers therefore differ: the first line of file 8 holds 320 but is sample
        // 280.
        if (f == 7) body = "# no data line\n";
        const std::string location =
            "lat " + std::to_string(30 + f) + " lon " + std::to_string(-100 + 3 * f) + " amsl 300 name Site " +
            std::to_string(f) + "\n";
        // The leading zero makes name order equal to number order; without it f10 would come
        // before f2.
        write("f" + std::string(f < 10 ? "0" : "") + std::to_string(f) + ".txt", fileText(body, location, 3));
    }
    // Sorts between f04.txt and f05.txt but takes no file number, so f05.txt is still data file 5.
    write("f04b.txt", "not a data file\n");
}

TEST_F(ReaderRun, EveryCoreGivesTheOneCoreResultsAndConsole) {
    writeTwelveFiles([this](const std::string& name, const std::string& text) { write(name, text); });
    struct Case {
        // The windows cut into files at awkward places. 30 to 95 runs from the first file into the
        // third, and 15 to 17 surrounds a pointing line. With 440 lines in the folder, 470 falls
        // in the second reading of f03.txt. An empty list stores every sample.
        qv::Int64Array window;
        int64_t refMode;
    };
    // The whole run last: the checks after the loop read its console.
    const Case cases[] = {{{30, 95}, 10}, {{15, 17, 200, 230, 300, 470}, 0}, {{}, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(qv::formatIntList(c.window));
        resetRecords();
        settings.qvMerkRawSamplesUseL = c.window;
        settings.qvMerkRefMode = c.refMode;
        onOneCore([this] { run({dir, dir + "/f03.txt"}); });
        // A full copy, because the next reset and run overwrite state.
        const qvmerk::CondenserState oneCore = state;
        const std::string oneCoreConsole = console;
        // Settings are assigned again after the reset, so that both runs start from the same ones
        // whatever the reset does to them.
        resetRecords();
        settings.qvMerkRawSamplesUseL = c.window;
        settings.qvMerkRefMode = c.refMode;
        run({dir, dir + "/f03.txt"});
        EXPECT_EQ(console, oneCoreConsole);
        EXPECT_EQ(state.raw.values, oneCore.raw.values);
        EXPECT_EQ(state.raw.rows, oneCore.raw.rows);
        EXPECT_EQ(state.rawSampleNumber, oneCore.rawSampleNumber);
        EXPECT_EQ(state.antFileIndex, oneCore.antFileIndex);
        EXPECT_EQ(state.dataAzimuthDeg, oneCore.dataAzimuthDeg);
        EXPECT_EQ(state.dataElevationDeg, oneCore.dataElevationDeg);
        EXPECT_EQ(state.refQty, oneCore.refQty);
        EXPECT_EQ(state.dataFilesRead, oneCore.dataFilesRead);
        EXPECT_EQ(state.dataFileName, oneCore.dataFileName);
        EXPECT_EQ(studyWithoutClock(state.studyText), studyWithoutClock(oneCore.studyText));
        // The sizes must agree before the loop indexes both arrays.
        ASSERT_EQ(state.rawSampleTime.size(), oneCore.rawSampleTime.size());
        for (size_t i = 0; i < state.rawSampleTime.size(); ++i) {
            EXPECT_EQ(state.rawSampleTime[i].day, oneCore.rawSampleTime[i].day);
            EXPECT_EQ(state.rawSampleTime[i].seconds, oneCore.rawSampleTime[i].seconds);
        }
    }
    // The files in name order, the file word given last read again at the end;
    // the sky pointing of f05 carried into f06 prints its converted lines there.
    const size_t f05 = console.find("data file = 5 = ");
    const size_t f06 = console.find("data file = 6 = ");
    // The twelve files of the folder use numbers 0 to 11, the one without data lines included, so
    // the repeated f03.txt gets 12.
    const size_t last = console.find("data file = 12 = ./" + dir + "/f03.txt");
    ASSERT_NE(f05, std::string::npos);
    ASSERT_NE(f06, std::string::npos);
    ASSERT_NE(last, std::string::npos);
    EXPECT_LT(f05, f06);
    // The search starts at f06 because f05 prints such a line itself; only a later one shows that
    // the carried pointing was converted again.
    EXPECT_NE(console.find("\"gLatDeg\" line input", f06), std::string::npos);
}

// A fault in the third of five files ends the run when its line is reached:
// the console holds the first two files' lines and the third's up to the
// fault, the same bytes as on one core, and nothing of the files after it.
TEST_F(ReaderRun, FaultInTheThirdFileEndsTheRunAfterTheEarlierFilesLines) {
    // One pointing line and two data lines, so each sound file adds two samples.
    const std::string ok = "azdeg 180 el 60\n2024-03-01 1 2 3\n2024-03-01 4 5 6\n";
    struct Case {
        const char* name;
        std::string third;
        std::string message;  // "{P}" stands for the third file's path
    };
    // Some cases have good lines after the fault, which must leave no trace. The bins case
    // declares 4 bins but holds 3 values per line: the differing count has to be reported before
    // the data lines are looked at.
    const Case cases[] = {
        {"time", fileText(ok + "2024-03-01T1 1 2 3\n" + ok), "can not read time '2024-03-01T1' in {P}"},
        {"values", fileText(ok + "2024-03-01 1 2\n"), "data line has 2 values, expected 3, in {P}"},
        {"pointing", fileText(ok + "rah 5\n" + ok), "bad pointing line in {P}"},
        {"location", "from qvFarn\nlat 1 lon 2\n", "bad location line in {P}"},
        {"bins", fileText(ok, kSite, 4), "data files have different freqBinQty: {P}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetRecords();
        std::filesystem::remove_all(dir + "/in");
        write("in/a.txt", fileText(ok));
        write("in/b.txt", fileText(ok));
        const std::string third = write("in/c.txt", c.third);
        write("in/d.txt", fileText(ok));
        write("in/e.txt", fileText(ok));
        std::string message = c.message;
        message.replace(message.find("{P}"), 3, third);
        state.inputNames = {dir + "/in"};
        std::string oneCore;
        onOneCore([&] { oneCore = fatalOutput([this] { qvmerk::readDataDir(settings, state); }); });
        const std::string everyCore = fatalOutput([this] { qvmerk::readDataDir(settings, state); });
        EXPECT_EQ(everyCore, oneCore);
        const size_t frame = everyCore.find(fatalFrame(message));
        ASSERT_NE(frame, std::string::npos) << everyCore;
        // The error frame must be the very end of the output, with nothing printed after it.
        EXPECT_EQ(frame + fatalFrame(message).size(), everyCore.size());
        // Progress line of the second file: 2 + 2 = 4 samples so far, 2 of them its own. If it
        // were missing, find would give npos, the largest size_t, and the comparison below would
        // fail.
        const size_t second = everyCore.find("\r samplesRead= 4   fileRawLen= 2   rawLen= 4");
        EXPECT_LT(second, everyCore.find(" inspecting " + third));
        EXPECT_EQ(everyCore.find("d.txt"), std::string::npos);
    }
}

}  // namespace
