// The .qvb writer: header bytes, data lines and the file as written.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "condenser/datafiles/qvb_writer.h"
#include "scratch.h"

namespace {

using readertest::fatalFrame;
using readertest::readFileText;

// The column-number line from its blank counts: "#", 8 blanks, then each
// column number followed by the blanks before the next one.
std::string columnNumberLine() {
    // Blank counts after column numbers 0 to 18; 19 ends the line, so it has no entry and is
    // appended with the newline. Two-digit numbers take two characters themselves, so a changed
    // column title means recounting the blanks here.
    const int blanksAfter[] = {11, 4, 7, 8, 8, 5, 6, 11, 13, 15, 6, 8, 6, 8, 7, 9, 8, 10, 11};
    std::string line = "#" + std::string(8, ' ');
    for (int c = 0; c < 19; ++c) line += std::to_string(c) + std::string(blanksAfter[c], ' ');
    return line + "19\n";
}

// Gives every header field a known value. The -999.0 and 300.0 check that whole numbers keep one
// decimal in the header text.
void setHeaderState(qvmerk::CondenserState& state) {
    state.commandString = "qvMerk -qvMerkAstroMath 2 obs";
    state.observatory.lat = 40.25;
    state.observatory.lon = -999.0;
    state.observatory.amsl = 300.0;
    state.observatory.name = "Lebanon Kansas";
    state.freqMin = 1419.2;
    state.freqMax = 1421.6;
    state.freqBinQty = 256;
    state.signalNames = {"antRB", "AntRB"};
}

// The base class supplies the state, dir and fatalOutput that the tests use.
class QvbWriter : public readertest::ScratchTest {};

TEST_F(QvbWriter, HeaderBytes) {
    setHeaderState(state);
    const std::string header = qvmerk::qvbHeaderText(state);
    // The header starts with a newline, so the search begins at index 1 to find the one that ends
    // the revision line. That line is checked only by its start, and everything after it must
    // match byte for byte.
    const std::string revisionLine = header.substr(0, header.find('\n', 1) + 1);
    EXPECT_EQ(revisionLine.rfind("\n# from qvMerk", 0), 0u);
    const std::string expected =
        "# qvMerk -qvMerkAstroMath 2 obs\n\n"
        "lat 40.25 long -999.0 amsl 300.0 name Lebanon Kansas\n"
        "freqMin 1419.2 freqMax 1421.6 freqBinQty 256\n"
        "qvbMenu: TimeUtcMjd  RaH  DecDeg  GLatDeg  GLonDeg  VLSR  Count  AzimuthDeg  ElevationDeg  AntXTVTCmDop    "
        "AntAvg  AntMax    RefAvg  RefMax    AntBAvg  AntBMax    AntRBAvg  AntRBMax    AntRBTVTAvg  AntRBTVTMax\n" +
        columnNumberLine();
    EXPECT_EQ(header.substr(revisionLine.size()), expected);
    // 9 leading characters, 161 blanks, 28 digits for 0 to 18, and "19" with its newline make 201.
    EXPECT_EQ(columnNumberLine().size(), 201u);

    // AntB chosen and no observatory name.
    state.signalNames = {"antB", "AntB"};
    // An empty name still leaves the blank after "name". Of the titles, only the last two follow
    // the chosen signal: AntRBTVTAvg becomes AntBTVTAvg, while AntRBAvg stays.
    state.observatory.name.clear();
    const std::string other = qvmerk::qvbHeaderText(state);
    EXPECT_NE(other.find(" amsl 300.0 name \nfreqMin "), std::string::npos);
    EXPECT_NE(other.find("AntRBAvg  AntRBMax    AntBTVTAvg  AntBTVTMax\n#"), std::string::npos);
}

TEST_F(QvbWriter, RowFormats) {
    struct Case {
        double values[20];
        const char* line;
    };
    const double nan = std::nan(""), inf = INFINITY;
    // Each column has its own format: -12.3456 in column 5 becomes -1.235e+01, while 41.9876 in
    // column 2 becomes 41.988. A Count of -0.5 must print as 0, without a minus sign.
    const Case cases[] = {
        {{60300.123456, 12.3456, 41.9876, -3.2104, 101.5, -12.3456, 1, 180.0, 45.1, 0.0123456, 1234567, 2.5e6, 1.1e6,
          2.2e6, 1.0023, 1.0456, 0.99876, 1.0234, 1.00345, 1.01234},
         "60300.12346 12.346 41.988 -3.210 101.500 -1.235e+01 1 180.0 45.1 1.23456e-02 1.23457e+06 2.50000e+06 "
         "1.10000e+06 2.20000e+06 1.00230e+00 1.04560e+00 9.98760e-01 1.02340e+00 1.00345e+00 1.01234e+00\n"},
        // Count truncated toward zero; NaN and infinities spelled as they read back.
        {{0, -nan, inf, -inf, 0, nan, 2.9, 0, 0, nan, 0, 0, 0, 0, 0, 0, 0, 0, 0, -inf},
         "0.00000 nan inf -inf 0.000 nan 2 0.0 0.0 nan 0.00000e+00 0.00000e+00 0.00000e+00 0.00000e+00 0.00000e+00 "
         "0.00000e+00 0.00000e+00 0.00000e+00 0.00000e+00 -inf\n"},
        {{0, 0, 0, 0, 0, 0, -0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "0.00000 0.000 0.000 0.000 0.000 0.000e+00 0 0.0 0.0 0.00000e+00 0.00000e+00 0.00000e+00 0.00000e+00 "
         "0.00000e+00 0.00000e+00 0.00000e+00 0.00000e+00 0.00000e+00 0.00000e+00 0.00000e+00\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(qvmerk::qvbRowText(c.values), c.line);
    // A Count that no 32-bit integer holds stays in range.
    double big[20] = {};
    // Index 6 is the Count column. 1e12 is held at the largest 32-bit value, and NaN below gives
    // the smallest.
    big[6] = 1e12;
    EXPECT_NE(qvmerk::qvbRowText(big).find(" 2147483647 "), std::string::npos);
    big[6] = nan;
    EXPECT_NE(qvmerk::qvbRowText(big).find(" -2147483648 "), std::string::npos);
}

TEST_F(QvbWriter, FileWithoutRowsAndFileOfManyPieces) {
    setHeaderState(state);
    state.qvbFileName = dir + "/empty.qvb";
    // 20 columns and no rows: the file is then the header plus the closing newline.
    state.qvMerkOut = qv::newSpectraMatrix(20, 0);
    testing::internal::CaptureStdout();
    qvmerk::writeFileQvb(state);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n   writeFileQvb ===============\n");
    const std::string empty = readFileText(state.qvbFileName);
    EXPECT_EQ(empty, qvmerk::qvbHeaderText(state) + "\n");
    EXPECT_EQ(empty.front(), '\n');
    EXPECT_EQ(empty.find('\r'), std::string::npos);

    // More than 1 MiB of rows goes out in several writes, and more than 65,536
    // rows are formatted in several batches of pieces on helper threads; the
    // bytes are those of the rows formatted one by one.
    const int64_t rows = 70000;
    state.qvMerkOut = qv::newSpectraMatrix(20, rows);
    std::string expected = qvmerk::qvbHeaderText(state);
    for (int64_t r = 0; r < rows; ++r) {
        // Each row differs from its neighbours by 1.5, so a lost, repeated or swapped piece
        // changes the bytes. Row 1 has 7.5 in column 6, which is written as Count 7.
        for (int c = 0; c < 20; ++c) state.qvMerkOut.at(r, c) = double(r) * 1.5 + c;
        expected += qvmerk::qvbRowText(state.qvMerkOut.row(r));
    }
    expected += "\n";
    // Guards the test itself: at 1 MiB (1,048,576 bytes) or less, the text would not need several
    // writes.
    ASSERT_GT(expected.size(), 1048577u);
    state.qvbFileName = dir + "/many.qvb";
    testing::internal::CaptureStdout();
    qvmerk::writeFileQvb(state);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(readFileText(state.qvbFileName), expected);
}

TEST_F(QvbWriter, UnopenableFileIsFatal) {
    setHeaderState(state);
    // The folder "missing" is not created here, so the open fails and the message must name the
    // full path.
    state.qvbFileName = dir + "/missing/x.qvb";
    const std::string out = fatalOutput([this] { qvmerk::writeFileQvb(state); });
    EXPECT_NE(out.find(fatalFrame("Can not open " + state.qvbFileName)), std::string::npos) << out;
}

}  // namespace
