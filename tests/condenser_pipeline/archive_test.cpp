// The drift-scan integration and the galactic-crossing archives on small
// tables built here: drift-scan rows, averaging and the filling of empty rows;
// plot 800's peak index; which samples each archive kind takes and into which
// column; the name tails; the normalisation; and the archive bytes, which
// numpy and zipfile read back (gal_archive_oracle.py).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "condenser/datafiles/gal_archive.h"
#include "condenser/pipeline/gal_crossings.h"
#include "condenser/pipeline/integration.h"
#include "pipeline_fixture.h"
#include "tests/oracle.h"

namespace {

using pipelinetest::matrixOf;
using pipelinetest::Values;
using namespace qvmerk;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A per-sample table of one row per (RaH, DecDeg, GLatDeg, GLonDeg).
struct Pointing {
    double raH, decDeg, gLatDeg, gLonDeg;
};
qv::SpectraMatrix tableOf(const std::vector<Pointing>& pointings) {
    qv::SpectraMatrix table = qv::newSpectraMatrix(kQvMerkOutColumns, int64_t(pointings.size()), 0.0);
    for (size_t r = 0; r < pointings.size(); ++r) {
        table.at(int64_t(r), kColRaH) = pointings[r].raH;
        table.at(int64_t(r), kColDecDeg) = pointings[r].decDeg;
        table.at(int64_t(r), kColGLatDeg) = pointings[r].gLatDeg;
        table.at(int64_t(r), kColGLonDeg) = pointings[r].gLonDeg;
    }
    return table;
}

TEST(DriftScan, RowOfEachCoordinate) {
    struct Case {
        double coordinate;
        int64_t mode, row;
    };
    const Case cases[] = {
        {0.01, kIntegrateByRa, 0},     {23.99, kIntegrateByRa, 720}, {12.0, kIntegrateByRa, 360},
        {-0.01, kIntegrateByRa, 0},    {-0.02, kIntegrateByRa, 0},   {24.5, kIntegrateByRa, -1},
        {-1.0, kIntegrateByRa, -1},    {100.3, kIntegrateByGLon, 201}, {-10.0, kIntegrateByGLon, 700},
        {-0.2, kIntegrateByGLon, 720}, {-0.5, kIntegrateByGLon, 719}, {180.0, kIntegrateByGLon, 360},
        {kNan, kIntegrateByGLon, -1},  {kNan, kIntegrateByRa, -1},    {kInf, kIntegrateByRa, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(driftScanRow(c.coordinate, c.mode), c.row) << c.coordinate << " mode " << c.mode;
}

TEST(DriftScan, AveragesEachRowAndFillsEmptyRowsWithTheSmallestAverage) {
    // Two samples at 12 h (row 360), one at 0.01 h (row 0), one outside.
    const qv::SpectraMatrix table = tableOf({{12.0, 0, 0, 0}, {12.0, 0, 0, 0}, {0.01, 0, 0, 0}, {30.0, 0, 0, 0}});
    const qv::SpectraMatrix spectra = matrixOf(4, 2, {2.0, 10.0, 4.0, 20.0, 7.0, 1.5, -50.0, -50.0});
    const qv::SpectraMatrix scan = integrateDriftScan(spectra, table, 4, kIntegrateByRa);
    ASSERT_EQ(scan.rows, kDriftScanRows);
    ASSERT_EQ(scan.rowLength, 2);
    EXPECT_EQ(pipelinetest::rowValues(scan, 360), (Values{3.0, 15.0}));
    EXPECT_EQ(pipelinetest::rowValues(scan, 0), (Values{7.0, 1.5}));
    EXPECT_EQ(pipelinetest::rowValues(scan, 1), (Values{1.5, 1.5}));
    EXPECT_EQ(pipelinetest::rowValues(scan, 720), (Values{1.5, 1.5}));

    // Only the given number of samples count, and no sample in any row
    // leaves every value at +infinity.
    const qv::SpectraMatrix none = integrateDriftScan(spectra, tableOf({{30, 0, 0, 0}}), 1, kIntegrateByRa);
    for (double v : none.values) EXPECT_EQ(v, kInf);
}

// The integration runs only when it is asked for and plot 89 or 99 is
// requested (the end-to-end test runs it); plot 800 is the stage's only
// countdown step, and the per-sample spectra stay as they were.
TEST(DriftScan, StageSkipsTheIntegrationWithoutItsOptionOrPlots) {
    struct Case {
        int64_t mode;
        qv::Int64Array requested;
    };
    const Case cases[] = {{kIntegrateByRa, {}}, {0, {89, 99}}, {kIntegrateByGLon, {100, 399}}};
    for (const Case& c : cases) {
        Settings settings;
        settings.qvMerkAntXTVTIntegrate = c.mode;
        settings.qvMerk399SignalSampleByFreqBinL = {10, 0};
        CondenserState state;
        state.qvMerkPlotRequestedL = c.requested;
        state.antXTVT = matrixOf(1, 2, {1.0, 2.0});
        state.qvMerkOut = tableOf({{12.0, 0, 0, 0}});
        state.antLen = 1;
        qv::PlotContext plots;
        testing::internal::CaptureStdout();
        driftScanStage(settings, state, plots);
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_EQ(console.find("qvMerkAntXTVTIntegrateDo"), std::string::npos) << console;
        EXPECT_EQ(state.plotCountdown, kPlotCountdownStart - 1);
        EXPECT_EQ(state.antXTVT.values, (Values{1.0, 2.0}));
    }
}

TEST(DriftScan, PeakIndexKeepsTheFirstOfEqualMaximaAndSkipsNan) {
    EXPECT_EQ(maxBinIndex(Values{0, 1, 2, 3, 4, 9, 1, 2, 3, 9, 0}), 5);
    EXPECT_EQ(maxBinIndex(Values{kNan, 1, 2}), 0);
    EXPECT_EQ(maxBinIndex(Values{1, kNan, 3, 2}), 2);
    EXPECT_EQ(maxBinIndex(Values{5}), 0);
    EXPECT_EQ(maxBinIndex(Values{}), 0);
}

TEST(GalCrossings, LatitudeCrossingColumnsDeclinationsAndReversedBins) {
    // Longitudes truncate toward zero: -0.6 and 0.6 both go to column 180.
    const qv::SpectraMatrix table = tableOf({{0, -89.5, 0.0, -0.6},
                                             {0, 90.0, 4.9, 0.6},
                                             {0, 10.0, -5.0, 179.9},
                                             {0, 10.0, 1.0, 180.0},
                                             {0, 10.0, 5.1, 20.0},      // beyond the half-width
                                             {0, kNan, 0.0, -180.0},    // no declination row
                                             {0, 10.0, kNan, 20.0},     // no latitude
                                             {0, 10.0, 0.0, kNan}});    // no longitude
    const qv::SpectraMatrix spectra =
        matrixOf(8, 3, {1, 2, 3, 10, 20, 30, 100, 200, 300, 4, 5, 6, 7, 7, 7, 8, 9, 10, 1, 1, 1, 1, 1, 1});
    const CrossingSums sums = sumLatitudeCrossing(spectra, table, 8, 3, 0.0, 5.0);
    EXPECT_EQ(sums.countSum, 5);
    EXPECT_EQ(sums.counts[180], 2);
    EXPECT_EQ(sums.counts[359], 1);
    EXPECT_EQ(sums.counts[360], 1);
    EXPECT_EQ(sums.counts[0], 1);
    EXPECT_EQ(pipelinetest::rowValues(sums.grid, 180), (Values{33, 22, 11}));
    EXPECT_EQ(pipelinetest::rowValues(sums.grid, 359), (Values{300, 200, 100}));
    EXPECT_EQ(pipelinetest::rowValues(sums.grid, 0), (Values{10, 9, 8}));
    EXPECT_EQ(sums.decCounts[0 * 361 + 180], 1);
    EXPECT_EQ(sums.decCounts[180 * 361 + 180], 1);
    EXPECT_EQ(sums.decCounts[100 * 361 + 359], 1);
    int64_t decTotal = 0;
    for (int64_t c : sums.decCounts) decTotal += c;
    EXPECT_EQ(decTotal, 4);  // the sample without a declination is counted by longitude only

    // A grid wider than the spectra keeps its last values at 0; a narrower one
    // takes the highest bins.
    const CrossingSums wide = sumLatitudeCrossing(spectra, table, 1, 4, 0.0, 5.0);
    EXPECT_EQ(pipelinetest::rowValues(wide.grid, 180), (Values{3, 2, 1, 0}));
    const CrossingSums narrow = sumLatitudeCrossing(spectra, table, 1, 2, 0.0, 5.0);
    EXPECT_EQ(pipelinetest::rowValues(narrow.grid, 180), (Values{3, 2}));
}

TEST(GalCrossings, LongitudeCrossingDoesNotWrapAndBoxBoundsAreIncluded) {
    const qv::SpectraMatrix table = tableOf({{1.5, 42.0, 0.5, 179.0},
                                             {0.5, 38.0, -0.5, -179.8},
                                             {1.6, 40.0, 89.9, 180.0},
                                             {1.0, 42.1, -90.0, 178.4},
                                             {3.0, 50.0, 10.3, 178.5}});  // exactly the half-width away
    const qv::SpectraMatrix spectra = matrixOf(5, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    const CrossingSums lon = sumLongitudeCrossing(spectra, table, 5, 2, 179.5, 1.0);
    EXPECT_EQ(lon.countSum, 3);  // -179.8 lies 359.3 degrees away
    EXPECT_EQ(lon.counts[90], 1);
    EXPECT_EQ(lon.counts[179], 1);
    EXPECT_EQ(lon.counts[100], 1);
    EXPECT_TRUE(lon.decCounts.empty());
    EXPECT_EQ(pipelinetest::rowValues(lon.grid, 179), (Values{6, 5}));
    EXPECT_EQ(pipelinetest::rowValues(lon.grid, 100), (Values{10, 9}));

    // Box 1.0 h +- 0.5, 40 deg +- 2: the first two samples lie on its bounds.
    const Values box{1.0, 40.0, 0.5, 2.0};
    const CrossingSums inBox = sumRaDecBox(spectra, table, 5, 2, box);
    EXPECT_EQ(inBox.countSum, 2);
    EXPECT_EQ(inBox.counts[0], 2);
    EXPECT_EQ(pipelinetest::rowValues(inBox.grid, 0), (Values{6, 4}));
    for (int64_t c : inBox.decCounts) EXPECT_EQ(c, 0);
}

TEST(GalCrossings, NameTailsAndStem) {
    EXPECT_EQ(galNameTail(2.4), "p02.4Gal.npz");
    EXPECT_EQ(galNameTail(-5.2), "n05.2Gal.npz");
    EXPECT_EQ(galNameTail(-0.0), "p00.0Gal.npz");
    EXPECT_EQ(galNameTail(kNan), "n_nanGal.npz");
    EXPECT_EQ(gLonNameTail(72.4), "p072.4GLon.npz");
    EXPECT_EQ(gLonNameTail(-30.0), "n030.0GLon.npz");
    EXPECT_EQ(gLonNameTail(180.0), "p180.0GLon.npz");
    EXPECT_EQ(rGalNameTail(1.0, 40.0, 0.5, 2.0), "_1.0_40.0_0.5_2.0RGal.npz");
    EXPECT_EQ(rGalNameTail(0.8, -41.3, 0.1, 0.2), "_0.8_-41.3_0.1_0.2RGal.npz");
    EXPECT_EQ(dataFileStem("C:\\obs\\night\\day1.txt"), "day1");
    EXPECT_EQ(dataFileStem("../obs/dish1_2024_03_01.txt"), "dish1_2024_03_01");
    EXPECT_EQ(dataFileStem("obs/.txt"), "");
    EXPECT_EQ(dataFileStem("ab"), "");
}

TEST(GalCrossings, NormalizationByMeanOrMaximumOfTheAverageRows) {
    // Rows 0..3 of 2 bins: rows 1 and 2 lie in the range 1..3, row 2 holds a
    // single spectrum, so only row 1 (two spectra) forms the work values.
    const qv::Int64Array counts{2, 2, 1, 0};
    const qv::SpectraMatrix sums = matrixOf(4, 2, {100, 100, 4, 8, 50, 50, 0, 0});
    EXPECT_EQ(galNormalizeDivisor(1, sums, counts, 1, 3), (2.0 + 4.0) / 8.0);
    EXPECT_EQ(galNormalizeDivisor(2, sums, counts, 1, 3), 4.0);

    qv::SpectraMatrix grid = sums;
    EXPECT_TRUE(galNormalize(2, grid, counts, 1, 3, "x"));
    EXPECT_EQ(grid.values, (Values{25, 25, 1, 2, 12.5, 12.5, 0, 0}));
    grid = sums;
    EXPECT_TRUE(galNormalize(0, grid, counts, 1, 3, "x"));
    EXPECT_EQ(grid.values, sums.values);

    // No row of the range with two spectra: the divisor is 0 and the sums
    // stay as they are instead of becoming infinities.
    testing::internal::CaptureStdout();
    grid = sums;
    EXPECT_FALSE(galNormalize(1, grid, counts, 2, 4, "aGal.npz"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " ========== Warning: qvMerkGalNormalize divisor = 0.0, aGal.npz is not normalized\n");
    EXPECT_EQ(grid.values, sums.values);
    const qv::SpectraMatrix withNan = matrixOf(4, 2, {100, 100, kNan, 8, 50, 50, 0, 0});
    EXPECT_TRUE(std::isnan(galNormalizeDivisor(2, withNan, counts, 1, 3)));
}

// Both layouts written through writeFileNpz; the oracle reads them with
// numpy and zipfile and checks every member against the values set here.
TEST(GalArchive, BothLayoutsLoadInNumpyWithTheirMembers) {
    const std::filesystem::path dir = std::filesystem::absolute("gal_archive_layouts");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    GalArchiveHead head;
    head.obsName = "Stati\xc3\xb6n 1";
    head.fileFreqMin = 1419.25;
    head.fileFreqMax = 1421.5;
    head.fileFreqBinQty = 3;
    head.antXTVTName = "AntRBTVT";
    // Grid row i, value k = i + k / 4 (-0.0 in the corner), counts i % 3,
    // declination counts (index % 5).
    qv::SpectraMatrix gal = qv::newSpectraMatrix(3, kGLonColumns, 0.0);
    for (int64_t i = 0; i < gal.rows; ++i)
        for (int64_t k = 0; k < 3; ++k) gal.at(i, k) = double(i) + double(k) / 4.0;
    gal.at(0, 0) = -0.0;
    qv::Int64Array counts(kGLonColumns), decCounts(size_t(kDecRows * kGLonColumns));
    for (size_t i = 0; i < counts.size(); ++i) counts[i] = int64_t(i % 3);
    for (size_t i = 0; i < decCounts.size(); ++i) decCounts[i] = int64_t(i % 5);
    testing::internal::CaptureStdout();
    writeFileNpz((dir / "xn05.2Gal.npz").string(),
                 galArchiveMembers(head, gal, counts, decCounts, -5.2, 5.0, false));
    qv::SpectraMatrix lat = qv::newSpectraMatrix(3, kGLatColumns, 0.0);
    for (int64_t i = 0; i < lat.rows; ++i)
        for (int64_t k = 0; k < 3; ++k) lat.at(i, k) = double(i) + double(k) / 4.0;
    qv::Int64Array latCounts(kGLatColumns);
    for (size_t i = 0; i < latCounts.size(); ++i) latCounts[i] = int64_t(i % 3);
    head.obsName = "";
    writeFileNpz((dir / "xp072.4GLon.npz").string(),
                 galArchiveMembers(head, lat, latCounts, qv::Int64Array(), 72.4, 0.5, true));
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console, "   wrote " + (dir / "xn05.2Gal.npz").string() + "\n   wrote " +
                           (dir / "xp072.4GLon.npz").string() + "\n");
    EXPECT_EQ(qvtest::runPythonOracle("tests/condenser_pipeline/gal_archive_oracle.py", {"layouts", dir.string()}),
              0);
}

class ArchiveStage : public pipelinetest::StageTest {};

// Each latitude centre in order; a crossing without samples writes no archive
// and, being the last, leaves zeros for the velocity plots; only the stages
// asked for run; the final spectra are emptied at the end.
TEST_F(ArchiveStage, CrossingWithoutSamplesWritesNothingAndSpectraAreFreed) {
    settings.qvMerkGalCrossingGLatCenterL = {0.0, 40.0};
    state.antXTVT = matrixOf(3, 2, {1.0, 2.0, 3.0, 6.0, 5.0, 5.0});
    state.antXTV = state.antXTVT;
    state.qvMerkOut = tableOf({{0, 10, 1.0, 20.5}, {0, 10, -1.0, 20.2}, {0, 10, 2.0, -3.0}});
    state.antLen = 3;
    state.fileFreqBinQty = 2;
    state.signalNames = {"antRB", "AntRB"};
    testing::internal::CaptureStdout();
    galCrossingArchivesStage(settings, state);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("\n   writeFileGal ===============\n qvMerkGalCrossingGLatCenter = 00.0\n"
                           " velGLonP180CountSum = 3\n   wrote testp00.0Gal.npz\n"
                           " qvMerkGalCrossingGLatCenter = 40.0\n velGLonP180CountSum = 0\n"),
              std::string::npos)
        << console;
    EXPECT_TRUE(std::filesystem::exists("testp00.0Gal.npz"));
    EXPECT_FALSE(std::filesystem::exists("testp40.0Gal.npz"));
    EXPECT_EQ(console.find("RGal"), std::string::npos);
    EXPECT_EQ(console.find("writeFileGLon"), std::string::npos);
    // The crossing at 40 degrees had no sample: its grid is all zeros.
    const GalCrossingVelocities& last = state.lastGalCrossing;
    EXPECT_EQ(last.velGLonP180CountSum, 0);
    EXPECT_EQ(last.velGLonP180.rows, kGLonColumns);
    for (double v : last.velGLonP180.values) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(last.galDecP90GLonP180Count.size(), size_t(kDecRows * kGLonColumns));
    EXPECT_EQ(state.antXTVT.values.size(), 0u);
    EXPECT_EQ(state.antXTV.values.size(), 0u);
}

// The last crossing stays for the velocity plots, each column averaged.
TEST_F(ArchiveStage, LastCrossingHoldsColumnAverages) {
    settings.qvMerkGalCrossingGLatCenterL = {0.0};
    state.antXTVT = matrixOf(3, 2, {1.0, 2.0, 3.0, 6.0, 5.0, 5.0});
    state.qvMerkOut = tableOf({{0, 10, 1.0, 20.5}, {0, 10, -1.0, 20.2}, {0, 10, 2.0, -3.0}});
    state.antLen = 3;
    state.fileFreqBinQty = 2;
    testing::internal::CaptureStdout();
    galCrossingArchivesStage(settings, state);
    testing::internal::GetCapturedStdout();
    const GalCrossingVelocities& last = state.lastGalCrossing;
    EXPECT_EQ(last.velGLonP180CountSum, 3);
    EXPECT_EQ(last.velGLonP180Count[200], 2);
    EXPECT_EQ(pipelinetest::rowValues(last.velGLonP180, 200), (Values{4.0, 2.0}));
    EXPECT_EQ(pipelinetest::rowValues(last.velGLonP180, 177), (Values{5.0, 5.0}));
    EXPECT_EQ(last.galDecP90GLonP180Count[100 * 361 + 200], 2);
}

TEST_F(ArchiveStage, ArchiveThatCanNotBeWrittenStopsTheRun) {
    const std::string output = fatalOutput([] {
        writeFileNpz("missing/xGal.npz", {qv::npzEntryF8("fileFreqMin", 1.0)});
    });
    EXPECT_EQ(output, pipelinetest::fatalFrame("Can not write missing/xGal.npz"));
    EXPECT_FALSE(std::filesystem::exists("missing"));
}

}  // namespace
