// Reading .qvb files: header rules, data lines read within their own bytes,
// right-ascension wrap, forced and added positions, the sample box, the
// column label, folder order and the reader's fatal errors.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sky/reader.h"
#include "tests/e2e_shell.h"
#include "tests/explorer_settings/child_run.h"

namespace {

using qvtalv::SkyMapperSettings;
using qvtalv::SkyState;

const std::string kHeader =
    "# comment\n\nlat 40.0 long -100.0 amsl 300.0 name Hill Array\n"
    "freqMin 1419.2 freqMax 1421.6 freqBinQty 256\n"
    "qvbMenu: TimeUtcMjd RaH DecDeg GLatDeg GLonDeg VLSR Count AzimuthDeg ElevationDeg C9 AntAvg C11 C12 C13 "
    "AntBAvg C15 C16 C17 C18 C19\n";

// A data line of 20 values: column c holds c + 0.5, right ascension and
// declination as given.
std::string dataLine(double raH, double dec) {
    std::string line = "60370.5 " + std::to_string(raH) + " " + std::to_string(dec);
    for (int c = 3; c < 20; ++c) line += " " + std::to_string(c + 0.5);
    return line + "\n";
}

SkyState readText(const std::string& text, const SkyMapperSettings& settings, bool* passed = nullptr) {
    SkyState state;
    const bool ok =
        qvtalv::readQvbText(text.c_str(), settings, qvtalv::sampleBoxFromSettings(settings), 0.0, state);
    if (passed != nullptr) *passed = ok;
    return state;
}

TEST(SkyReader, DataLinesGiveTheirNumbersWithinTheirOwnBytes) {
    struct Case {
        std::string line;
        int count;
    };
    const Case cases[] = {
        {"1 2 3 4 5 6 7 8 9", 9},
        {"  \t\r1\t2\r3", 3},
        {"# 1 2 3", 0},
        {"   ", 0},
        {"1,2,3,4,5,6,7,8,9", 1},  // commas end the numbers after the first
        {"1 2 x 4", 2},
        {std::string(30, '1').insert(1, " ") + " 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22", 20},
        {std::string("1 2 3\0 4 5", 10), 3},  // the text ends at a zero byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(qvtalv::parseQvbDataLine(c.line).count, c.count);
    }
    // A line break ends the line's numbers even where a blank would not.
    EXPECT_EQ(qvtalv::parseQvbDataLine(std::string_view("1 2\n3 4", 3)).count, 2);
}

TEST(SkyReader, HeaderLinesMustHaveTheirWordsInPlace) {
    SkyMapperSettings settings;
    const std::string data = dataLine(1.0, 2.0);
    bool passed = false;
    SkyState state = readText(kHeader + data, settings, &passed);
    EXPECT_TRUE(passed);
    EXPECT_EQ(state.samples.count, 1);
    EXPECT_EQ(state.observatoryName, "Hill Array");
    EXPECT_EQ(state.inputLabel, "14AntBAvg");
    EXPECT_DOUBLE_EQ(state.samples.power[0], 14.5);

    const std::string broken[] = {
        "Lat 40 long -100 amsl 300 name X\nfreqMin 1 freqMax 2 freqBinQty 3\nqvbMenu: a\n",
        "lat 40 long -100 amsl 300\nfreqMin 1 freqMax 2 freqBinQty 3\nqvbMenu: a\n",
        "lat 40 long -100 amsl 300 name\nfreqmin 1 freqMax 2 freqBinQty 3\nqvbMenu: a\n",
        "lat 40 long -100 amsl 300 name X\nfreqMin 1 freqMax 2 freqBinQty 3\nqvbmenu: a\n",
        "lat 40 long -100 amsl 300 name X\nfreqMin 1 freqMax 2 freqBinQty 3\n",
    };
    for (const std::string& header : broken) {
        SCOPED_TRACE(header);
        state = readText(header + data, settings, &passed);
        EXPECT_FALSE(passed);
        EXPECT_EQ(state.samples.count, 0);
        EXPECT_TRUE(state.inputLabel.empty());
    }
    // The first header line names the observatory even when a later one fails.
    state = readText(broken[3], settings, &passed);
    EXPECT_EQ(state.observatoryName, "X");
    // A name given as an option is never replaced.
    state = SkyState{};
    state.observatoryName = "Given";
    qvtalv::readQvbText((kHeader + data).c_str(), settings, {}, 0.0, state);
    EXPECT_EQ(state.observatoryName, "Given");
}

TEST(SkyReader, LinesNeedNineValuesAndTheChosenColumn) {
    SkyMapperSettings settings;
    const std::string text = kHeader + "1 2 3 4 5 6 7 8\n" + "0 1 2 3 4 5 6 7 8 9 10 11\n" +
                             "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14\n";
    SkyState state = readText(text, settings);
    ASSERT_EQ(state.samples.count, 1);
    EXPECT_EQ(state.samples.power[0], 14.0);
    settings.qvTalvInput = 8;
    EXPECT_EQ(readText(text, settings).samples.count, 2);
}

TEST(SkyReader, RightAscensionWrapsOnceAndForcedValuesWin) {
    struct Case {
        double ra, dec, addRa, addDec, forcedRa, forcedDec;
        double wantRa, wantDec;
    };
    const double off = qvtalv::kNotForced;
    const Case cases[] = {
        {25.5, 10, 0, 0, off, off, 1.5, 10},
        {23.5, 10, 1, 0, off, off, 0.5, 10},
        {-0.5, 10, 0, 0, off, off, 23.5, 10},
        {50.0, 10, 0, 0, off, off, 26.0, 10},     // one step of 24 only
        {1.0, 89.0, 0, 2, off, off, 1.0, 91.0},   // declinations are never wrapped
        {1.0, 10, 5, 1, 30.0, off, 6.0, 11.0},    // a forced value ignores the added hours
        {1.0, 10, 0, 3, off, -20.0, 1.0, -20.0},
    };
    for (const Case& c : cases) {
        SkyMapperSettings settings;
        settings.qvTalvAddRAH = c.addRa;
        settings.qvTalvAddDecDeg = c.addDec;
        settings.qvTalvRAH = c.forcedRa;
        settings.qvTalvDecDeg = c.forcedDec;
        const SkyState state = readText(kHeader + dataLine(c.ra, c.dec), settings);
        ASSERT_EQ(state.samples.count, 1);
        EXPECT_DOUBLE_EQ(state.samples.raH[0], c.wantRa) << c.ra;
        EXPECT_DOUBLE_EQ(state.samples.decDeg[0], c.wantDec) << c.dec;
    }
}

TEST(SkyReader, SampleBoxKeepsItsEndsAndDoesNotWrap) {
    SkyMapperSettings settings;
    settings.qvTalvRaDecNearNearL = {1.0, 41.0, 0.5, 0.25};
    const std::string text = kHeader + dataLine(0.5, 40.75) + dataLine(1.5, 40.75) + dataLine(1.75, 41.0) +
                             dataLine(1.0, 41.5) + dataLine(1.0, 41.0);
    const SkyState state = readText(text, settings);
    ASSERT_EQ(state.samples.count, 3);
    EXPECT_EQ(state.samples.raH[1], 1.5);
    settings.qvTalvRaDecNearNearL = {0.1, 0.0, 0.5, 10.0};
    EXPECT_EQ(readText(kHeader + dataLine(23.9, 0.0) + dataLine(0.3, 0.0), settings).samples.count, 1);
}

// A text of several megabytes is read in pieces cut at line ends; its
// samples must be those of the same lines read in small texts one after the
// other: every kind of line, lines out of the sample box, a last line without
// its line end, and a zero byte that ends the data. Run in a child process:
// the heaps of the reading threads would otherwise stay in this process and
// give the memory-limit test below room its limit does not count.
TEST(SkyReader, ALargeTextReadInPiecesGivesTheSamplesOfOnePass) {
    SkyMapperSettings settings;
    settings.qvTalvRaDecNearNearL = {12.0, 0.0, 11.0, 80.0};  // leaves out right ascensions beyond 1..23 h
    std::vector<std::string> lines;
    for (int i = 0; i < 60000; ++i) {
        const double ra = std::fmod(i * 0.37, 24.0), dec = std::fmod(i * 1.3, 170.0) - 85.0;
        switch (i % 11) {
            case 3: lines.push_back("# a comment line 1 2 3 4 5 6 7 8 9\n"); break;
            case 5: lines.push_back("\n"); break;
            case 7: lines.push_back("60370.5 1 2 3 4 5 6 7\n"); break;  // too few values
            case 9: lines.push_back("\r\t" + dataLine(ra, dec).insert(8, "\t")); break;
            default: lines.push_back(dataLine(ra, dec));
        }
    }
    lines.back().pop_back();  // the last line ends without a line end
    std::string big = kHeader;
    for (const std::string& line : lines) big += line;
    ASSERT_GT(big.size(), size_t(3) << 20);
    const qvtest::ChildRun run = qvtest::runInChild([&] {
        const SkyState whole = readText(big, settings);
        SkyState oneByOne;
        const qvtalv::SampleBox box = qvtalv::sampleBoxFromSettings(settings);
        for (size_t first = 0; first < lines.size(); first += 1000) {
            std::string small = kHeader;
            for (size_t i = first; i < std::min(lines.size(), first + 1000); ++i) small += lines[i];
            if (!qvtalv::readQvbText(small.c_str(), settings, box, 0.0, oneByOne)) std::exit(2);
        }
        if (whole.samples.count < 30000 || whole.samples.count != oneByOne.samples.count ||
            whole.samples.raH.size() != size_t(whole.samples.count))
            std::exit(3);
        for (auto column : {&qvtalv::SkySamples::raH, &qvtalv::SkySamples::decDeg, &qvtalv::SkySamples::gLatDeg,
                            &qvtalv::SkySamples::gLonDeg, &qvtalv::SkySamples::azDeg, &qvtalv::SkySamples::elDeg,
                            &qvtalv::SkySamples::power, &qvtalv::SkySamples::fileIndex})
            if (!(whole.samples.*column == oneByOne.samples.*column)) std::exit(4);
        // A zero byte ends the data: only the lines before it count.
        std::string cut = big;
        cut[cut.size() / 2] = '\0';
        const SkyState beforeZero = readText(cut, settings);
        const SkyState plain = readText(std::string(cut.c_str()), settings);
        if (beforeZero.samples.count != plain.samples.count || !(beforeZero.samples.decDeg == plain.samples.decDeg) ||
            beforeZero.samples.count >= whole.samples.count)
            std::exit(5);
        std::exit(0);
    });
    EXPECT_EQ(run.exitCode, 0) << "2: a small text failed, 3: sample counts, 4: sample values, 5: zero byte";
}

TEST(SkyReader, ColumnLabelIsCleanedForFileNames) {
    const qv::StringList menu = {"qvbMenu:", "a", "../x", "A b", "Ok_1.2+-", std::string(100, 'w')};
    EXPECT_EQ(qvtalv::inputLabelFor(1, menu), "01.._x");
    EXPECT_EQ(qvtalv::inputLabelFor(2, menu), "02A_b");
    EXPECT_EQ(qvtalv::inputLabelFor(3, menu), "03Ok_1.2+-");
    EXPECT_EQ(qvtalv::inputLabelFor(4, menu), "04" + std::string(64, 'w'));
    EXPECT_EQ(qvtalv::inputLabelFor(9, menu), "09");
    const qv::StringList hostile = {"qvbMenu:", "/etc/passwd\x01"};
    EXPECT_EQ(qvtalv::inputLabelFor(0, hostile), "00_etc_passwd_");
}

// A folder of .qvb files read through the stage.
class SkyReaderFolder : public ::testing::Test {
protected:
    std::string folder;
    void SetUp() override { folder = qvtest::freshTestFolder(); }
    void write(const std::string& name, const std::string& text) {
        std::ofstream f(folder + "/" + name, std::ios::binary);
        f << text;
    }
};

TEST_F(SkyReaderFolder, FilesAreReadInByteOrderAndTheLastValidFileNamesTheRun) {
    write("b.qvb", kHeader + dataLine(3.0, 0));
    write("A.qvb", kHeader + dataLine(1.0, 0));
    write("a.qvb", kHeader + dataLine(2.0, 0));
    write("c.QVB", "lat 1 long 2 amsl 3 nam X\n");  // read, but its header fails
    write("notes.txt", "x");
    std::filesystem::create_directory(folder + "/d.qvb");  // a folder is passed over
    SkyMapperSettings settings;
    SkyState state;
    state.inputNames = {folder};
    testing::internal::CaptureStdout();
    qvtalv::readDataDir(settings, state);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(state.samples.count, 3);
    EXPECT_EQ(state.samples.raH, (qv::DoubleArray{1.0, 2.0, 3.0}));
    EXPECT_EQ(state.samples.fileIndex, (qv::DoubleArray{0.0, 1.0, 2.0}));
    EXPECT_EQ(state.fileNameLast, "b.qvb");
    EXPECT_NE(out.find("\r file = 3 of 6 in dir 1 of 1 = " + folder + "/b.qvb       Last sample = 2"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" Total number of valid .qvb files = 3\n\n Total samples read          = 0 through 2\n\n"),
              std::string::npos);
}

TEST_F(SkyReaderFolder, AFileWhoseSamplesDoNotFitIsPassedOver) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "no address space limit under the sanitizers";
#endif
    // About 40 MB of short data lines, whose samples (64 bytes each) need
    // more than the 60 MB of address space the child keeps beyond what it
    // uses; then a small file that fits.
    std::string big = kHeader;
    const std::string shortLine = "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    big.reserve(big.size() + shortLine.size() * 1000000);
    for (int k = 0; k < 1000000; ++k) big += shortLine;
    write("a.qvb", big);
    big = std::string();
    write("b.qvb", kHeader + dataLine(3.0, 0));
    const qvtest::ChildRun run = qvtest::runInChild([&] {
        long pages = 0;
        if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(60) << 20);
        const rlimit space{limit, limit};
        if (pages == 0 || setrlimit(RLIMIT_AS, &space) != 0) std::exit(3);
        SkyMapperSettings settings;
        SkyState state;
        state.inputNames = {folder};
        qvtalv::readDataDir(settings, state);
        const qvtalv::SkySamples& s = state.samples;
        const bool onlyTheSmallFile = s.count == 1 && s.raH == qv::DoubleArray{3.0} && s.power.size() == 1 &&
                                      s.fileIndex == qv::DoubleArray{1.0} && state.fileNameLast == "b.qvb";
        std::exit(onlyTheSmallFile ? 0 : 2);
    });
    EXPECT_EQ(run.exitCode, 0) << run.out;
}

TEST_F(SkyReaderFolder, NothingUsableStopsTheRunWithItsMessage) {
    write("bad.qvb", "nothing here\n");
    write("empty.qvb", kHeader);
    struct Case {
        qv::StringList inputs;
        std::string message;
    };
    const Case cases[] = {
        {{folder + "/missing"}, "Can not read directory " + folder + "/missing"},
        {{folder + "/bad.qvb", folder + "/none.qvb"}, "No .qvb data files found."},
        {{folder + "/empty.qvb"}, "No data samples found."},
    };
    for (const Case& c : cases) {
        const qvtest::ChildRun run = qvtest::runInChild([&] {
            SkyMapperSettings settings;
            SkyState state;
            state.inputNames = c.inputs;
            qvtalv::readDataDir(settings, state);
        });
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.out.find(qvtest::fatalFrame(c.message)), std::string::npos) << run.out;
    }
}

}  // namespace
