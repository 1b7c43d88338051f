// The final signal: the AntXTVT plucks, the clip, both smoothers (hand-worked
// values and a scipy model), the bin clip with its stops, the summary
// columns, the plot-087 exports and the per-sample plots stage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

#include "condenser/datafiles/export087.h"
#include "condenser/input/sample_table.h"
#include "condenser/pipeline/final_signal.h"
#include "condenser/pipeline/sample_plots.h"
#include "tests/condenser_pipeline/pipeline_fixture.h"
#include "tests/oracle.h"

namespace qvmerk {
namespace {

using namespace pipelinetest;

// Adds numbered samples to the settings, state, plots and scratch folder of StageTest. The values
// encode their row, so a test can tell from what is left which samples a stage removed.
class FinalTest : public StageTest {
protected:
    // n Ant samples of `bins` bins: row r holds r + 1 in every bin but bin 0,
    // which holds 10 * (r + 1); qvMerkOut column 0 numbers the rows.
    void samples(int64_t n, int64_t bins) {
        state.antLen = n;
        state.antLast = n - 1;
        state.signalNames = {"antRB", "AntRB"};
        state.antXTVT = qv::newSpectraMatrix(bins, n);
        state.antXTV = qv::newSpectraMatrix(bins, n);
        state.qvMerkOut = qv::newSpectraMatrix(kQvMerkOutColumns, n);
        for (int64_t r = 0; r < n; ++r) {
            // Means and maxima both grow with the row, so the lowest and highest samples are known
            // beforehand. With 3 bins, row r has the maximum 10 * (r + 1) and the mean 12 * (r +
            // 1) / 3 = 4 * (r + 1).
            for (int64_t b = 0; b < bins; ++b) state.antXTVT.row(r)[b] = double(r + 1) * (b == 0 ? 10.0 : 1.0);
            // The other bins stay 0, so with 4 bins the mean of row r is r / 4.
            state.antXTV.row(r)[0] = double(r);
            state.qvMerkOut.row(r)[0] = double(r);
        }
    }
    Values column(int64_t c) {
        Values v;
        for (int64_t r = 0; r < state.qvMerkOut.rows; ++r) v.push_back(state.qvMerkOut.row(r)[c]);
        return v;
    }
    // Runs the body and returns what it printed. Google Test allows one stdout capture at a time,
    // so the body must not start another.
    std::string quiet(const std::function<void()>& body) {
        testing::internal::CaptureStdout();
        body();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(FinalTest, PlotStagesCountEveryCandidateAndFillTheColumns) {
    for (int64_t code : {10, 18}) {
        // The state starts afresh for each code because the countdown and the columns would
        // otherwise carry over from the first round; the settings are kept, and only the option
        // under test is set again.
        state = CondenserState{};
        settings.qvMerk399SignalSampleByFreqBinL = {code, 0};
        samples(3, 4);
        state.fileFreqBinQty = 4;
        state.freqStep = 0.25;
        // Half the span of the four bins: 3 steps of 0.25 are 0.75, and half of that is 0.375.
        state.dopplerSpanD2 = 0.375;
        quiet([&] {
            antXTVPlotsStage(settings, state, plots);
            // AntXTV is read by its plots alone and freed after them.
            EXPECT_TRUE(state.antXTV.values.empty() && state.antXTV.values.capacity() == 0);
            // The stages run in pipeline order: the clip and smoothing come before the full-band
            // plots, and the bin clip before the final ones. With no clip, smoothing or bin option
            // set, the spectra keep their starting values and can be checked by hand.
            clipAndSmoothStage(settings, state);
            antXTVTFullBandPlotsStage(settings, state, plots);
            binClipStage(settings, state);
            antXTVTFinalPlotsStage(settings, state, plots);
        });
        // 20 plots, and 399 here only for the signals before AntXTVT.
        EXPECT_EQ(state.plotCountdown, kPlotCountdownStart - (code < 18 ? 21 : 20)) << code;
        EXPECT_TRUE(sameValues(state.antXTVAvgBySample, {0, 0.25, 0.5}));
        // Row 1: 20 2 2 2, mean 6.5, maximum 20, centre of mass (2 + 4 + 6) / 26.
        EXPECT_TRUE(sameValues(column(kColAntXTVTAvg), {3.25, 6.5, 9.75}));
        EXPECT_TRUE(sameValues(column(kColAntXTVTMax), {10, 20, 30}));
        // The centre of mass is a bin position; times the bin width, less half the span, it
        // becomes an offset from the band's centre.
        EXPECT_DOUBLE_EQ(column(kColAntXTVTCmDop)[1], 12.0 / 26.0 * 0.25 - 0.375);
        // Here the maximum is taken over the samples in each bin, so it equals row 2, the largest
        // row.
        EXPECT_TRUE(sameValues(state.antXTVTByFreqMax, {30, 3, 3, 3}));
    }
}

TEST_F(FinalTest, PluckStagesKeepEveryListInStep) {
    samples(6, 3);
    // These lists run parallel to the rows of the spectra, so each pluck has to cut the same
    // positions out of all of them.
    state.antFileIndex = {0, 0, 1, 1, 2, 2};
    state.antRawIndex = {1, 2, 3, 4, 5, 6};
    settings.qvMerkAntXTVTMaxPluckQtyL = {1, 1};  // maxima 10..60: samples 0 and 5 go
    // Sample 1 has the mean (20 + 2 + 2) / 3 = 8, exactly the lower limit, and still goes: a mean
    // must lie above that limit to stay.
    settings.qvMerkAntXTVTAvgPluckValL = {8.0, 100.0};  // means 8, 12, 16, 20 of the rest: sample 1 goes
    // Numbers count the samples still present, not those of the start. After the first two plucks
    // samples 2, 3 and 4 are left, so number 0 removes sample 2, while 7 and -1 only give a
    // warning.
    settings.qvMerkAntXTVTPluckL = {0, 7, -1};
    // Set beforehand so that the check below can see the plucks clear it; tick data made for the
    // old sample numbering no longer fits once rows are gone.
    state.antSampleTicksValid = true;
    const std::string console = quiet([&] { antXTVTPluckStages(settings, state); });
    EXPECT_EQ(console,
              "\n   qvMerkAntXTVTMaxPluckDo ===============\n\n   qvMerkAntXTVTAvgPluckDo ===============\n"
              "\n   qvMerkAntXTVTPluckDo ===============\n"
              " ========== Warning: qvMerkAntXTVTPluck 7 ignored, antLen = 3\n"
              " ========== Warning: qvMerkAntXTVTPluck -1 ignored, antLen = 3\n");
    // Left: samples 3 and 4 of the start.
    EXPECT_EQ(state.antLen, 2);
    EXPECT_EQ(state.antLast, 1);
    EXPECT_EQ(state.antSampleTicksValid, 0);
    EXPECT_TRUE(sameValues(column(0), {3, 4}));
    EXPECT_TRUE(sameValues(rowValues(state.antXTVT, 1), {50, 5, 5}));
    EXPECT_EQ(state.antXTV.rows, 2);
    // AntXTV shrinks along with AntXTVT: its first row is now sample 3 of the start.
    EXPECT_EQ(state.antXTV.row(0)[0], 3.0);
    EXPECT_EQ(state.antFileIndex, (Int64Array{1, 2}));
    EXPECT_EQ(state.antRawIndex, (Int64Array{4, 5}));
}

TEST_F(FinalTest, PluckingEverySampleStopsTheRun) {
    samples(4, 2);
    // The two lowest and the two highest maxima together cover all four samples, so nothing would
    // be left for the later stages, and the run has to stop with a message.
    settings.qvMerkAntXTVTMaxPluckQtyL = {2, 2};
    const std::string out = fatalOutput([&] { antXTVTPluckStages(settings, state); });
    EXPECT_NE(out.find(fatalFrame("all antenna samples have been removed by the AntXTVT pluck options")),
              std::string::npos)
        << out;
}

TEST(ClipValues, BoundsNaNAndReversedBand) {
    Values v{-1.0, 0.5, 0.02, NAN, -INFINITY, INFINITY};
    // Infinities are pulled to the nearer bound like any other value, but NaN stays NaN, so a
    // missing value is not turned into a plausible signal.
    clipValues(v, 0.01, 0.03);
    EXPECT_TRUE(sameValues(v, {0.01, 0.03, 0.02, NAN, 0.01, 0.03}));
    Values r{-5, 0, 5};
    // With the bounds reversed the upper one wins: -5 is first raised to 2 and then lowered to 1,
    // and so every value ends at 1.
    clipValues(r, 2, 1);
    EXPECT_TRUE(sameValues(r, {1, 1, 1}));
}

// An index outside the range is reflected about the edge sample without repeating it: for 10
// samples, -1 reads 1 and 10 reads 8. The smoothers depend on this at the borders.
TEST(Smoothing, MirrorIndexes) {
    const std::pair<int64_t, int64_t> n10[] = {{-1, 1}, {-2, 2}, {0, 0}, {9, 9}, {10, 8}, {11, 7}};
    for (auto [j, want] : n10) EXPECT_EQ(mirrorIndex(j, 10), want) << j;
    // Short rows need more than one reflection: -2 becomes 2, which is past the end of two samples
    // and reflects again to 0. A single sample can only read itself.
    EXPECT_EQ(mirrorIndex(-2, 2), 0);
    EXPECT_EQ(mirrorIndex(3, 2), 1);
    EXPECT_EQ(mirrorIndex(-2, 1), 0);
    EXPECT_EQ(mirrorIndex(2, 1), 0);
}

TEST(Smoothing, ImpulseOnesEdgesAndUnknownFilters) {
    // A single 1.0 in a 9 x 9 image of zeros spreads into the kernel's outer
    // product.
    for (auto [filter, centre, corner] : {std::tuple{1, 0.04, 0.04}, std::tuple{2, 0.140625, 0.00390625}}) {
        SpectraMatrix m = qv::newSpectraMatrix(9, 9);
        m.row(4)[4] = 1.0;
        ASSERT_TRUE(smoothImage(m, filter));
        // Filter 1 has five equal weights of 0.2, so centre and corner are both 0.2 * 0.2 = 0.04.
        // For filter 2 the centre is 0.375 * 0.375 and the corner 0.0625 * 0.0625, from the
        // weights 1 4 6 4 1 over 16.
        EXPECT_NEAR(m.row(4)[4], centre, 1e-15);
        EXPECT_NEAR(m.row(2)[2], corner, 1e-15);
        // Both kernels reach two places from their centre, so a value three rows or three bins
        // away must stay exactly 0.
        EXPECT_EQ(m.row(1)[4], 0.0);
        EXPECT_EQ(m.row(4)[7], 0.0);
    }
    for (int64_t filter : {1, 2, 11, 22, 111, 222}) {
        // Weights that add up to 1 leave a constant image unchanged, and the mirrored borders keep
        // this true at the edges, where part of the kernel lies outside the image.
        SpectraMatrix ones = qv::newSpectraMatrix(6, 7, 1.0);
        ASSERT_TRUE(smoothImage(ones, filter));
        for (double v : ones.values) EXPECT_NEAR(v, 1.0, 1e-15);
    }
    // One sample of 5 bins 0 0 0 0 1: along the bins 0 0 0.2 0.2 0.2; the
    // single row then reads itself five times.
    SpectraMatrix row = matrixOf(1, 5, {0, 0, 0, 0, 1});
    ASSERT_TRUE(smoothImage(row, 1));
    // Bin 4 reads bins 2 3 4 3 2 and meets the 1 once, giving 0.2. If the border repeated the edge
    // bin, it would read 2 3 4 4 3 and give 0.4.
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(row.values[i], i < 2 ? 0.0 : 0.2, 1e-15);
    for (int64_t filter : {0, 3, 12, 1111, -1}) {
        SpectraMatrix m = matrixOf(1, 2, {1, 2});
        // An unknown filter number is reported by the return value, and the image must be left
        // untouched, as callers go on using it.
        EXPECT_FALSE(smoothImage(m, filter));
        EXPECT_TRUE(sameValues(m.values, {1, 2}));
    }
}

TEST_F(FinalTest, SmoothingMatchesScipyMirrorConvolution) {
    SpectraMatrix m = qv::newSpectraMatrix(11, 7);
    for (size_t i = 0; i < m.values.size(); ++i) m.values[i] = std::sin(double(i) * 1.7) * 3.0 + double(i % 5);
    // smoothImage works in place, so each filter has to begin again from this copy.
    const SpectraMatrix start = m;
    for (int64_t filter : {1, 22, 111}) {
        m = start;
        ASSERT_TRUE(smoothImage(m, filter));
        const std::string in = dir + "/in.txt", out = dir + "/out.txt";
        FILE* f = std::fopen(in.c_str(), "w");
        // Seventeen significant digits carry a double through text without loss, so the tolerance
        // of 1e-12 covers the arithmetic alone.
        for (double v : start.values) std::fprintf(f, "%.17g\n", v);
        std::fclose(f);
        ASSERT_EQ(qvtest::runPythonOracle("tests/condenser_pipeline/smooth_oracle.py",
                                          {in, out, "11", "7", std::to_string(filter)}),
                  0);
        std::ifstream back(out);
        for (double v : m.values) {
            // Starting at 0 means that an output file that is too short is compared as zeros
            // instead of stale values.
            double want = 0.0;
            back >> want;
            EXPECT_NEAR(v, want, 1e-12);
        }
    }
}

TEST_F(FinalTest, ClipAndSmoothStagePrintsOnlyForAFilter) {
    samples(3, 4);
    settings.qvMerkAntXTVTClipL = {2.0, 2.5};
    EXPECT_EQ(quiet([&] { clipAndSmoothStage(settings, state); }), "");
    // Row 0 starts as 10 1 1 1: the 10 falls to 2.5 and the ones rise to 2. The clip runs without
    // printing a line.
    EXPECT_TRUE(sameValues(rowValues(state.antXTVT, 0), {2.5, 2, 2, 2}));
    // 12 is not a known filter, so the stage prints its line and the values stay as they are;
    // clipping them a second time changes nothing either.
    settings.qvMerkAntXTVTSmooth = 12;
    EXPECT_EQ(quiet([&] { clipAndSmoothStage(settings, state); }), "\n   qvMerkAntXTVTSmoothDo 12 ===============\n");
    EXPECT_TRUE(sameValues(rowValues(state.antXTVT, 0), {2.5, 2, 2, 2}));
}

TEST_F(FinalTest, BinClipCutsTheSpectraAndMovesTheAxis) {
    samples(2, 512);
    state.fileFreqBinQty = 512;
    state.freqStep = 0.5;
    state.fileFreqMin = 1000.0;
    state.fileFreqMax = 1255.5;
    for (int64_t b = 0; b < 512; ++b) state.antXTVT.row(1)[b] = double(b);
    // The band is half open: bins 203 to 406 are kept, 407 - 203 = 204 of them. Row 1 holds its
    // own bin numbers, which shows where the cut fell.
    clipAntXTVTBins(state, 203, 407);
    EXPECT_EQ(state.antXTVT.rowLength, 204);
    EXPECT_EQ(state.antXTVT.rows, 2);
    EXPECT_EQ(state.antXTVT.row(1)[0], 203.0);
    EXPECT_EQ(state.antXTVT.row(1)[203], 406.0);
    EXPECT_EQ(state.fileFreqBinQty, 204);
    EXPECT_EQ(state.fileFreqMin, 1000.0 + 203 * 0.5);
    EXPECT_EQ(state.fileFreqMax, 1000.0 + 406 * 0.5);  // the last kept bin
    EXPECT_EQ(state.freqCenter, (1101.5 + 1203.0) * 0.5);
    EXPECT_EQ(state.dopplerSpanD2, (1203.0 - 1101.5) * 0.5);

    struct Stop {
        int64_t a, b;
        const char* message;
    };
    // The start is checked first, then the end against the bin count, then the width, so -1 with
    // 600 reports only the start. An end equal to the bin count stops too. The last two cases use
    // the extreme integers, where plainly adding 2 to the start or subtracting the two would
    // overflow.
    const Stop stops[] = {
        {-1, 600, "qvMerkAntXTVTFreqBinsClipL[0] < 0"},
        {0, 512, "freqBinQty < qvMerkAntXTVTFreqBinsClipL[1]"},
        {100, 101, "qvMerkAntXTVTFreqBinsClipL[1] < qvMerkAntXTVTFreqBinsClipL[0] + 2"},
        {300, 200, "qvMerkAntXTVTFreqBinsClipL[1] < qvMerkAntXTVTFreqBinsClipL[0] + 2"},
        {1, INT64_MIN, "qvMerkAntXTVTFreqBinsClipL[1] < qvMerkAntXTVTFreqBinsClipL[0] + 2"},
        {INT64_MAX, 300, "qvMerkAntXTVTFreqBinsClipL[1] < qvMerkAntXTVTFreqBinsClipL[0] + 2"},
    };
    for (const Stop& s : stops) {
        const std::string out = fatalOutput([&] { checkBinClipBand(s.a, s.b, 512); });
        EXPECT_NE(out.find(fatalFrame(s.message)), std::string::npos) << out;
    }
}

TEST_F(FinalTest, BinClipStageRunsRawPlotPrepAgain) {
    samples(2, 8);
    state.freqMin = 1420.0;
    state.freqMax = 1420.7;
    state.freqBinQty = 8;
    state.fileFreqBinQty = 8;
    state.fileFreqMin = 1420.0;
    state.fileFreqMax = 1420.7;
    state.freqStep = 0.1;
    EXPECT_EQ(quiet([&] { binClipStage(settings, state); }), "");  // no option, nothing happens
    // The first two numbers are the band: bins 2 to 5 remain, running from 1420.2 to 1420.5, hence
    // the centre 1420.35 below.
    settings.qvMerkAntXTVTFreqBinsClipL = {2, 6, 0, 8};
    const std::string console = quiet([&] { binClipStage(settings, state); });
    // Finding the text at position 0 means the console begins with it: the stage line first, then
    // the start of the repeated preparation, which rebuilds the axis for the 4 bins left.
    EXPECT_EQ(console.rfind("\n   qvMerkAntXTVTFreqBinsClipDo ===============\n\n   rawPlotPrep", 0), 0u) << console;
    EXPECT_EQ(state.freqBinsClipped, 1);
    EXPECT_EQ(state.fileFreqBinQty, 4);
    EXPECT_EQ(state.dopplerAxis.size(), 4u);
    EXPECT_NEAR(state.freqCenter, 1420.35, 1e-12);
}

TEST(SummaryColumns, LevelTransformAndCentreOfMass) {
    // The value is multiplied by the first level, divided by the third, then the second is added
    // and the fourth subtracted: 3 * 2 / 4 + 1 - 0.5 = 2. The levels 1 0 1 0 therefore change
    // nothing.
    EXPECT_EQ(levelTransform(3.0, Values{2, 1, 4, 0.5}), 2.0);
    EXPECT_EQ(levelTransform(3.0, Values{1, 0, 1, 0}), 3.0);
    // All the weight is in bin 2, so the result is 2 * 0.25 - 0.375 = 0.125. In the last case the
    // weights add up to 0, and the division gives no finite number.
    EXPECT_EQ(centreOfMassDoppler(Values{0, 0, 1, 0}, 0.25, 0.375), 0.125);
    EXPECT_TRUE(std::isnan(centreOfMassDoppler(Values{0, NAN, 1, 0}, 0.25, 0.375)));
    EXPECT_FALSE(std::isfinite(centreOfMassDoppler(Values{1, -1}, 0.25, 0.375)));
}

TEST_F(FinalTest, SummaryColumnsAgainstHandValues) {
    samples(2, 4);
    state.antXTVT = matrixOf(2, 4, {0, 0, 1, 0, /**/ 1, 2, NAN, 3});
    state.freqStep = 0.25;
    state.dopplerSpanD2 = 0.375;
    settings.qvMerkAntXTVTLevelL = {2, 1, 4, 0.5};
    fillMeanAndCentreColumns(settings, state);
    fillMaximumColumn(settings, state);
    // The levels act on the mean and the maximum but not on the centre of mass, which stays 0.125.
    // One NaN bin makes all three columns of its row NaN, the maximum included, although the row
    // also holds a 3.
    EXPECT_TRUE(sameValues(column(kColAntXTVTAvg), {0.25 * 2 / 4 + 1 - 0.5, NAN}));
    EXPECT_TRUE(sameValues(column(kColAntXTVTCmDop), {0.125, NAN}));
    EXPECT_TRUE(sameValues(column(kColAntXTVTMax), {1.0 * 2 / 4 + 1 - 0.5, NAN}));
}

TEST(Export087, MeshRowsGroupsOfFiveToEight) {
    struct Case {
        int64_t n, rows;
    };
    // A group holds n / (n / 4) + 1 samples in whole numbers, and the last mean is written twice:
    // 7 gives one group of 8 and so 2 rows, 100 gives 20 groups of 5 and so 21. Below 4 samples
    // the rows pass through unchanged.
    for (const Case c : {Case{3, 3}, Case{4, 2}, Case{7, 2}, Case{8, 3}, Case{12, 4}, Case{20, 5}, Case{100, 21},
                         Case{1000, 201}}) {
        SpectraMatrix m = qv::newSpectraMatrix(2, c.n);
        for (int64_t r = 0; r < c.n; ++r) m.row(r)[0] = m.row(r)[1] = double(r);
        const SpectraMatrix out = meshRows(m);
        EXPECT_EQ(out.rows, c.rows) << c.n;
        EXPECT_TRUE(sameValues(rowValues(out, out.rows - 1), rowValues(out, out.rows - (c.n < 4 ? 1 : 2))));
    }
    SpectraMatrix twelve = qv::newSpectraMatrix(1, 12);
    for (int64_t r = 0; r < 12; ++r) twelve.values[size_t(r)] = double(r);
    // Groups of five: 0 to 4 average 2, 5 to 9 average 7, and the remaining 10 and 11 average
    // 10.5, which is then repeated.
    EXPECT_TRUE(sameValues(meshRows(twelve).values, {2, 7, 10.5, 10.5}));
    SpectraMatrix five = matrixOf(5, 1, {1, 2, 3, 4, 5});
    EXPECT_TRUE(sameValues(meshRows(five).values, {3, 3}));
}

TEST(Export087, TimeStampsFirstLinesAndFolderNames) {
    EXPECT_EQ(exportDateTimeText(60680.25), "2025-01-05 06:00:00.000");
    // 0.4 milliseconds before midnight rounds up to the full day, and the carry must reach the
    // date and not leave an hour of 24.
    EXPECT_EQ(exportDateTimeText(60680.0 + (86400000.0 - 0.4) / 86400000.0), "2025-01-06 00:00:00.000");
    EXPECT_EQ(exportDateTimeText(NAN), "0000-00-00 00:00:00.000");
    EXPECT_EQ(ifAvgFirstLine("2025-01-05 06:00:00.000"), "1/5/2025 6:00:00 AM  Counts:451000\n");
    EXPECT_EQ(ifAvgFirstLine("2025-01-05 12:00:00.000"), "1/5/2025 12:00:00 AM  Counts:451000\n");
    EXPECT_EQ(ifAvgFirstLine("2025-01-16 13:07:00.000"), "1/16/2025 13:07:00 PM  Counts:451000\n");
    EXPECT_EQ(ifAvgFirstLine("2025-01-09 00:00:00.000"), "1/9/2025 0:00:00 AM  Counts:451000\n");
    // The folder is named after the caption's first word without its four-character extension.
    // Slashes become underscores, so the result stays a single folder below the current one.
    EXPECT_EQ(ifAvgFolderName("  hillArrayA250105.txt           site  (x)"), "hillArrayA250105");
    EXPECT_EQ(ifAvgFolderName("  ../a/bcd.txt x"), ".._a_bcd");
    for (const char* caption : {"  ab", "", "  .....", "  ..xxxx", "  /txt"})
        EXPECT_EQ(ifAvgFolderName(caption).find('/'), std::string::npos);
    // A word too short to lose an extension, or one that would leave just the parent folder's name
    // "..", falls back to a fixed name.
    EXPECT_EQ(ifAvgFolderName("  ab"), "qvMerk087ifAvg");
    EXPECT_EQ(ifAvgFolderName("  ..xxxx"), "qvMerk087ifAvg");
}

TEST_F(FinalTest, CsvLayoutsAndTheIfAvgFolder) {
    samples(3, 3);
    state.antXTVT = matrixOf(3, 3, {1, 2, 3, /**/ 1.02, NAN, 1234.5, /**/ 0, 0, 0});
    state.fileFreqBinQty = 3;
    state.fileFreqMin = 1420.0;
    state.fileFreqMax = 1421.0;
    for (int64_t r = 0; r < 3; ++r) state.qvMerkOut.row(r)[kColTimeUtcMjd] = 60680.25 + double(r) * 0.25;
    // Azimuth and elevation go into the file names as tenths of a degree with the rest cut off:
    // 359.96 gives 3599, not 3600, and -2.04 gives -020.
    state.qvMerkOut.row(0)[kColAzimuthDeg] = 359.96;
    state.qvMerkOut.row(0)[kColElevationDeg] = -2.04;
    // Three samples are too few for grouping, so the mesh has one line per sample. Values are cut
    // to three significant digits, which turns 1234.5 into 1.23e+03, and an empty line closes the
    // text.
    EXPECT_EQ(export087CsvText(1, state), ",0,1,2\n0.,1,2,3\n1.,1.02,nan,1.23e+03\n2.,0,0,0\n\n");
    EXPECT_EQ(export087CsvText(4, state), "1,2,3\n1.02,nan,1.23e+03\n0,0,0\n\n");
    EXPECT_EQ(export087CsvText(5, state),
              ",1420.0,1420.5,1421.0\n2025-01-05 06:00:00.000.,1,2,3\n2025-01-05 12:00:00.000.,1.02,nan,1.23e+03\n"
              "2025-01-05 18:00:00.000.,0,0,0\n\n");

    state.plotText = "  hill#A.txt   site";
    const std::string console = quiet([&] { writeQvMerk087Csv(2, state, "qvMerk087antRBTVT.png"); });
    EXPECT_EQ(console,
              "                         writing     qvMerk087antRBTVTMsh.csv\n\n   dirOut = hill_A\n"
              "   Created new    hill_A    output directory\n");
    EXPECT_EQ(readFileText(dir + "/qvMerk087antRBTVTMsh.csv"), export087CsvText(2, state));
    // Rows 1 and 2 have azimuth and elevation 0, yet this file of row 2 carries 3599 and -020: the
    // angles in the names come from the first sample, and the last number tells the samples apart.
    EXPECT_EQ(readFileText(dir + "/hill_A/3599_-020_250105_0002.txt"),
              "1/5/2025 18:00:00 PM  Counts:451000\n1420.000000000  0.000000000\n"
              "1420.500000000  0.000000000\n1421.000000000  0.000000000\n\n");
    // The first 63 characters are the first two lines. The value 1 is written as 0.000000100, so
    // the exported values are scaled by 1e-7.
    EXPECT_EQ(readFileText(dir + "/hill_A/3599_-020_250105_0000.txt").substr(0, 63),
              "1/5/2025 6:00:00 AM  Counts:451000\n1420.000000000  0.000000100\n");
    // A second run reuses the folder without the "Created new" line.
    EXPECT_EQ(quiet([&] { writeQvMerk087Csv(2, state, "qvMerk087antRBTVT.png"); }).find("Created"),
              std::string::npos);
}

TEST_F(FinalTest, UnwritableExportStopsTheRun) {
    samples(2, 2);
    // Opening a folder for writing as a file fails whatever rights the user has, which makes this
    // failure repeatable.
    std::filesystem::create_directories(dir + "/qMsh.csv");  // a folder where the file should go
    state.plotText = "  x.txt";
    const std::string out = fatalOutput([&] { writeQvMerk087Csv(4, state, "q.png"); });
    EXPECT_NE(out.find("Can not "), std::string::npos) << out;
}

TEST(SignalProgression, LatitudeScaleAndCrossings) {
    // The largest magnitude is scaled to 93: here by 93 / 20 = 4.65, in the next case by 93 / 30 =
    // 3.1. A trace without variation becomes zeros, and one NaN makes the whole trace NaN.
    EXPECT_TRUE(sameValues(scaledLatitudeTrace(Values{-10, 5, 20}), {-46.5, 23.25, 93}));
    EXPECT_TRUE(sameValues(scaledLatitudeTrace(Values{-30, 5, 20}), {-93, 15.5, 62}));
    EXPECT_TRUE(sameValues(scaledLatitudeTrace(Values{7, 7}), {0, 0}));
    EXPECT_TRUE(sameValues(scaledLatitudeTrace(Values{1, NAN}), {NAN, NAN}));
    EXPECT_EQ(planeCrossings(Values{-1, -2, -3}), Int64Array{});
    // An entry i means that the sign differs between samples i and i + 1, with 0 as a sign of its
    // own: 3 to 0 and 0 to 1 both count, 2 to 3 does not.
    EXPECT_EQ(planeCrossings(Values{-1, 2, 3, 0, 1, -1}), (Int64Array{0, 2, 3, 4}));
    Values wave;
    for (int i = 0; i < 60; ++i) wave.push_back(i % 2 ? 1.0 : -1.0);
    // The 60 alternating values change sign 59 times, but the list stops at 20 crossings.
    EXPECT_EQ(planeCrossings(wave).size(), 20u);
}

TEST_F(FinalTest, PerSampleAndProgressionPlotsCountDownAndDraw) {
    samples(4, 3);
    EXPECT_EQ(quiet([&] { perSamplePlotsStage(settings, state, plots); }), "");
    // The countdown falls for each candidate plot even when none is requested or drawn, so it does
    // not depend on the chosen ranges.
    EXPECT_EQ(state.plotCountdown, kPlotCountdownStart - 19);
    signalProgressionPlot(settings, state, plots);
    EXPECT_EQ(state.plotCountdown, kPlotCountdownStart - 20);

    state.qvMerkPlotRequestedL = {101, 191};
    state.rawSampleTime.resize(4);
    state.antRawIndex = {0, 1, 2, 3};
    // The latitudes are -1.5, -0.5, 0.5 and 1.5, which cross the plane once, between samples 1 and
    // 2.
    for (int64_t r = 0; r < 4; ++r) state.qvMerkOut.row(r)[kColGLatDeg] = double(r) - 1.5;
    const std::string console = quiet([&] {
        perSamplePlotsStage(settings, state, plots);
        signalProgressionPlot(settings, state, plots);
    });
    EXPECT_NE(console.find("plotting qvMerk101raH.png"), std::string::npos);
    EXPECT_NE(console.find("plotting qvMerk191sigProg.png"), std::string::npos);
    const qv::Figure f = newSignalProgressionFigure(settings, state, plots);
    ASSERT_EQ(f.axes.yTicks.size(), 17u);
    EXPECT_EQ(f.axes.yTickLabels[13], "AntRBTV");
    EXPECT_EQ(f.axes.yTickLabels[15], "AntRBTVTMax");
    EXPECT_EQ(f.axes.yTickLabels[16], "GLat");
    EXPECT_EQ(f.axes.yLabel, "Signal Computation Progression\nfrom AntRaw to AntRBTVTMax");
    EXPECT_EQ(f.axes.refLines.size(), 2u);  // y = 0 and the one crossing after sample 1
    // The pictures are finished by separate writers, so they have to be joined before the files
    // are looked for.
    qv::joinAllPngWriters(plots.writers);
    EXPECT_TRUE(std::filesystem::exists(dir + "/qvMerk101raH.png"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/qvMerk191sigProg.png"));
}

}  // namespace
}  // namespace qvmerk
