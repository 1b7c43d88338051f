// The RaDec grid, the band maxima of plot 201, the vertical-offset gain, the
// sample axis, the statistics lines and the galactic-plane tables.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <limits>

#include "sky/galactic_plane_table.h"
#include "sky/radec_grid.h"
#include "sky/radec_plots.h"
#include "sky/sample_plots.h"
#include "tests/e2e_shell.h"
#include "tests/oracle.h"

namespace {

using qvtalv::RadecCells;
using qvtalv::SkySamples;

// NaN compares unequal to everything, itself included, so expected NaN results below go through
// std::isnan and never through EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Each point is {right ascension in hours, declination in degrees, power}. The three arrays stay
// parallel, and count must match their length.
SkySamples samplesOf(std::initializer_list<std::array<double, 3>> points) {
    SkySamples s;
    for (const auto& p : points) {
        s.raH.push_back(p[0]);
        s.decDeg.push_back(p[1]);
        s.power.push_back(p[2]);
        s.count += 1;
    }
    return s;
}

// One grid cell with its parallel-array values gathered: k is the half-degree column, j the
// half-degree row, and power the mean over count samples.
struct Cell {
    double k, j, count, power;
};

// Index i names the same cell in all four arrays. The order is kept as found, so the test can
// check the order of the cells too.
std::vector<Cell> cellsOf(const RadecCells& c) {
    std::vector<Cell> out;
    for (size_t i = 0; i < c.radecCount.size(); ++i)
        out.push_back({c.raHalfDeg[i], c.decHalfDeg[i], c.radecCount[i], c.radecPower[i]});
    return out;
}

// A column is hours * 30 and a row is (declination + 90) * 2, both cut toward zero: 23.99 h gives
// 719.7, so column 719, and 30.2 degrees gives 240.4, so row 240.
TEST(SkyGrid, SamplesFallIntoHalfDegreeCellsInRowOrder) {
    const RadecCells cells = qvtalv::radecCellsOf(samplesOf({
        {0.0, 0.0, 5.0},        // column 0 and its copy, column 720
        {23.99, 0.0, 1.0},      // column 719
        {24.0, 10.0, 1.0},      // not wrapped by the reader: column 0
        {1.0, -90.0, 1.0},      // row 0
        {1.0, 90.0, 2.0},       // row 360
        {1.0, 90.5, 3.0},       // row 361: outside
        {-0.01, -90.4, 7.0},    // toward zero: column 0, row 0
        {2.0, 30.0, 1.0},       // two samples in one cell
        {2.0, 30.2, 3.0},
        {kNaN, 0.0, 1.0},       // not a position: left out
        {3.0, kInf, 1.0},
        {4.0, 40.0, kNaN},      // a NaN power gives a NaN mean; the cell stays
    }));
    const std::vector<Cell> got = cellsOf(cells);
    // Nine of the twelve samples are kept. They fill eight places, of which the three in column 0
    // are repeated in column 720, giving 11 cells.
    ASSERT_EQ(got.size(), 11u);
    // The cells are ordered by row, then by column. The last number is the mean power: the samples
    // 1 and 3 at column 60, row 240 give count 2 and power 2.
    const Cell want[] = {{0, 0, 1, 7}, {30, 0, 1, 1}, {720, 0, 1, 7}, {0, 180, 1, 5},  {719, 180, 1, 1},
                         {720, 180, 1, 5}, {0, 200, 1, 1}, {720, 200, 1, 1}, {60, 240, 2, 2}};
    for (size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].k, want[i].k);
        EXPECT_EQ(got[i].j, want[i].j);
        EXPECT_EQ(got[i].count, want[i].count);
        EXPECT_EQ(got[i].power, want[i].power);
    }
    // The NaN sample at 4 h and 40 degrees falls in column 120, row 260, so it sorts after row 240
    // and before row 360.
    EXPECT_EQ(got[9].k, 120.0);
    EXPECT_TRUE(std::isnan(got[9].power));
    // Declination +90 is still inside as row 360, while 90.5 gives row 361 and is dropped.
    EXPECT_EQ(got[10].k, 30.0);
    EXPECT_EQ(got[10].j, 360.0);

    qv::DoubleArray x, y;
    qvtalv::gridCellsToPlotVectors(cells, x, y);
    // Both axes are reversed for drawing: x counts from 720 - k and y from 360 - j. Cell 0 has k =
    // 0 and j = 0, cell 2 has k = 720.
    EXPECT_DOUBLE_EQ(x[0], 720 * qvtalv::kPixelsPerCell);  // 0 h at the right edge
    EXPECT_DOUBLE_EQ(y[0], 360 * qvtalv::kPixelsPerCell);  // -90 at the bottom
    EXPECT_DOUBLE_EQ(x[2], 0.0);                           // 24 h at the left edge
}

TEST(SkyGrid, TheGridIsBuiltOnceWithItsProgressLine) {
    qvtalv::SkyState state;
    // At 1 h the sample lands in column 30, which has no copy, so the reported length is 1.
    state.samples = samplesOf({{1.0, 1.0, 1.0}});
    testing::internal::CaptureStdout();
    qvtalv::qvTalvGridRadec(state);
    // The second call must find the grid already built and print nothing, or the captured text
    // would hold the heading twice.
    qvtalv::qvTalvGridRadec(state);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "\n  qvTalvGridRadec ================================\n" + std::string(25, ' ') +
                       "len(radecPower) = 1\n");
}

// Columns of 400 and up count as the left side here and those of 100 and below as the right,
// because right ascension grows toward the left edge.
TEST(SkyDots, BandMaximaWalkBackwardsInBandsOfTwoRows) {
    RadecCells c;
    // (k, j, power): rows 200 and 199 form one band, row 198 opens the next.
    const double cells[][3] = {{100, 198, 9}, {400, 198, 1}, {100, 199, 2}, {500, 199, 8},
                               {50, 200, 2},  {60, 200, 5},  {400, 200, kNaN}, {410, 200, 3}};
    for (const auto& cell : cells) {
        c.raHalfDeg.push_back(cell[0]);
        c.decHalfDeg.push_back(cell[1]);
        c.radecPower.push_back(cell[2]);
        c.radecCount.push_back(1);
    }
    const std::vector<qvtalv::BandMaximum> got = qvtalv::bandMaxima(c);
    // Two bands with two sides each. On the left, row 199 wins the first band with 8 over 3, and
    // the NaN in cell 6 neither wins nor spoils the maximum.
    ASSERT_EQ(got.size(), 4u);
    // The first band reports left, then right; the last band right, then left.
    EXPECT_TRUE(got[0].left);
    // The cell member is an index into the cell arrays, not a column: index 3 is the cell at k =
    // 500, j = 199.
    EXPECT_EQ(got[0].cell, 3);
    EXPECT_FALSE(got[1].left);
    EXPECT_EQ(got[1].cell, 5);
    EXPECT_FALSE(got[2].left);
    EXPECT_TRUE(got[2].last);
    EXPECT_EQ(got[2].cell, 0);
    EXPECT_TRUE(got[3].left);
    EXPECT_EQ(got[3].cell, 1);
}

// The gain is the first argument divided by the larger distance from the third argument to its
// neighbours. For 9, 7, 1 the distances are 2 and 6, so the gain is 50 / 6.
TEST(SkyDots, VerticalOffsetGainFollowsTheLargerSide) {
    EXPECT_EQ(qvtalv::verticalOffsetGain(50, 6, 3, 1), 50.0 / 3.0);
    EXPECT_EQ(qvtalv::verticalOffsetGain(50, 5, 3, 0), 50.0 / 3.0);  // a tie takes the lower side
    // With no spread at all the gain is 0 instead of a division by zero.
    EXPECT_EQ(qvtalv::verticalOffsetGain(50, 4, 4, 4), 0.0);
    EXPECT_EQ(qvtalv::verticalOffsetGain(50, 9, 7, 1), 50.0 / 6.0);
    EXPECT_TRUE(std::isnan(qvtalv::verticalOffsetGain(50, kNaN, kNaN, kNaN)));
}

TEST(SkySamplePlots, SampleAxisLabelsWholeValuesButTheLast) {
    const qvtalv::SampleAxis one = qvtalv::buildSampleAxis(1);
    for (double t : one.ticks) EXPECT_TRUE(t >= -0.055 && t <= 0.055);
    const qvtalv::SampleAxis big = qvtalv::buildSampleAxis(2000);
    ASSERT_GE(big.ticks.size(), 3u);
    // The last tick is left out of the range check, and the label check below likewise uses the
    // tick before it.
    for (size_t i = 0; i + 1 < big.ticks.size(); ++i) {
        EXPECT_GE(big.ticks[i], 0.0);
        EXPECT_LE(big.ticks[i], 2000.0);
    }
    EXPECT_EQ(big.labels[big.ticks.size() - 2].find(','), 1u) << big.labels[big.ticks.size() - 2];  // "1,500" style
    EXPECT_EQ(big.labels[0], "0");
}

TEST(SkySamplePlots, StatisticsLinesPropagateNaNAndShowEmptyColumns) {
    const std::string pad(25, ' ');
    // The flag decides whether the Avg line is written; the order is Max, Avg, Min.
    EXPECT_EQ(qvtalv::maxAvgMinText("raH", {1.0, 2.0, 6.0}, true),
              pad + "raHMax = 6.0\n" + pad + "raHAvg = 3.0\n" + pad + "raHMin = 1.0\n");
    // An empty column shows the starting values of the two searches, -inf and inf, and a NaN
    // average.
    EXPECT_EQ(qvtalv::maxAvgMinText("x", {}, true), pad + "xMax = -inf\n" + pad + "xAvg = nan\n" + pad + "xMin = inf\n");
    // The NaN sits between two numbers, where a plain comparison could pass over it. It must still
    // reach both results.
    EXPECT_EQ(qvtalv::maxAvgMinText("x", {1.0, kNaN, 3.0}, false), pad + "xMax = nan\n" + pad + "xMin = nan\n");
}

TEST(SkyGalacticPlane, TablesKeepTheirSampleRowsAndRunOneWay) {
    const int rows[][3] = {{54, 363, 400}, {55, 355, 412}, {104, 252, 518}, {179, 204, 565},
                           {180, 204, 566}, {254, 159, 612}, {302, 60, 707}, {303, 52, 715}};
    // The tables begin at row 54, so row r is entry r - 54.
    for (const auto& r : rows) {
        EXPECT_EQ(qvtalv::galacticPlaneRaRight[r[0] - 54], r[1]) << r[0];
        EXPECT_EQ(qvtalv::galacticPlaneRaLeft[r[0] - 54], r[2]) << r[0];
    }
    // Equal neighbours are allowed: rows 179 and 180 both hold 204 on the right. Only a step in
    // the wrong direction fails.
    for (int i = 1; i < qvtalv::kGalacticPlaneRows; ++i) {
        EXPECT_LE(qvtalv::galacticPlaneRaRight[i], qvtalv::galacticPlaneRaRight[i - 1]) << i;
        EXPECT_GE(qvtalv::galacticPlaneRaLeft[i], qvtalv::galacticPlaneRaLeft[i - 1]) << i;
    }
}

}  // namespace

namespace {

TEST(SkyGalacticPlane, TablesFollowTheGalacticEquatorOfAnIndependentFrame) {
    const std::string path = qvtest::freshTestFolder() + "/tables.txt";
    {
        // The inner block closes the stream, so the whole table is on disk before the Python
        // process opens it.
        std::ofstream out(path);
        for (int i = 0; i < qvtalv::kGalacticPlaneRows; ++i)
            out << i + qvtalv::kGalacticPlaneFirstRow << " " << qvtalv::galacticPlaneRaRight[i] << " "
                << qvtalv::galacticPlaneRaLeft[i] << "\n";
    }
    EXPECT_EQ(qvtest::runPythonOracle("tests/sky/galactic_plane_oracle.py", {path}), 0);
}

}  // namespace

namespace {

TEST(SkyDots, ColourDotsFillThePictureAndStandAsTallBars) {
    RadecCells cells;
    cells.raHalfDeg = {10.0, 20.0};
    cells.decHalfDeg = {100.0, 100.0};
    cells.radecCount = {3.0, 1.0};
    cells.radecPower = {0.5, 2.5};
    qv::DoubleArray x, y, v;
    // No fill, bars of 2 * 3 + 1 dots: the cells, then 3 up, 3 down, 2 up, ...
    qvtalv::colourDotPoints(cells, cells.radecPower, false, -999.0, 3, x, y, v);
    // Two cells with 7 dots each. Points come in passes over both cells, so y[2] is the first cell
    // raised by 3 (260 - 3 = 257) and y[13] the second cell lowered by 1.
    ASSERT_EQ(x.size(), 14u);
    const double cell = qvtalv::kPixelsPerCell;
    EXPECT_DOUBLE_EQ(y[0], 260 * cell);
    EXPECT_DOUBLE_EQ(y[2], 257 * cell);
    EXPECT_DOUBLE_EQ(y[4], 263 * cell);
    EXPECT_DOUBLE_EQ(y[13], 261 * cell);
    EXPECT_EQ(v[13], 2.5);
    // -998 fills with the smallest value (here the smallest count, 1) under
    // the cells; any other value fills with itself.
    qvtalv::colourDotPoints(cells, cells.radecCount, true, -998.0, 0, x, y, v);
    // The fill is 720 * 360 points, row by row, followed by the two cells. The exact size also
    // shows that the call replaces the 14 points left in the arrays.
    ASSERT_EQ(x.size(), 259200u + 2u);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[259199], 1.0);
    EXPECT_DOUBLE_EQ(x[719], 719 * cell);
    EXPECT_DOUBLE_EQ(y[259199], 359 * cell);
    // The cells come after the fill, so index 259200 is the first cell with its count of 3.
    EXPECT_EQ(v[259200], 3.0);
    qvtalv::colourDotPoints(cells, cells.radecCount, true, 7.0, 0, x, y, v);
    EXPECT_EQ(v[12345], 7.0);
}

}  // namespace
