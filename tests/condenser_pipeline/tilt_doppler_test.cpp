// The tilt corrections (bands, lines, the band minimum, reversed and edge
// bands), the whole-bin Doppler shift with its fill values and its guards,
// the summary columns 10 to 17, and the figure of plot 382.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "condenser/input/sample_table.h"
#include "condenser/pipeline/tilt_doppler.h"
#include "runtime/units.h"
#include "tests/condenser_pipeline/pipeline_fixture.h"

namespace qvmerk {
namespace {

using namespace pipelinetest;

// A bound is the fraction times the last bin number, cut to a whole bin: 0.15 * 255 = 38.25 gives
// 38 and 0.85 * 255 = 216.75 gives 216. Multiplying by 256 would give 217 for the latter. Bounds
// outside the row are held to bins 0 and 9 of 10, but a band lying wholly above the row, 1.5 to
// 2.0, comes out empty as 9, 8.
TEST(TiltBand, DefaultsEdgesReversedAndOutside) {
    struct Case {
        double f0, f1;
        int64_t bins, lo, hi;
    };
    const Case cases[] = {
        {0.15, 0.85, 256, 38, 216},  {0.15, 0.85, 1024, 153, 869}, {0.25, 0.75, 256, 63, 191},
        {0.25, 0.75, 1024, 255, 767}, {0.0, 1.0, 256, 0, 255},     {0.5, 0.5, 256, 127, 127},
        {0.25, 0.75, 1, 0, 0},       {-0.5, 1.5, 10, 0, 9},        {1.5, 2.0, 10, 9, 8},
    };
    for (const Case& c : cases) {
        const TiltBand band = tiltBand(Values{c.f0, c.f1}, c.bins);
        EXPECT_EQ(band.lo, c.lo) << c.f0 << " " << c.f1 << " " << c.bins;
        EXPECT_EQ(band.hi, c.hi) << c.f0 << " " << c.f1 << " " << c.bins;
    }
    // Reversed, NaN and no bins: no band.
    for (const Values& f : {Values{0.85, 0.15}, Values{NAN, 0.5}, Values{0.2}}) {
        // An empty band is one whose hi is below lo; its exact bounds are not fixed here. A list
        // with a single fraction gives one as well.
        const TiltBand band = tiltBand(f, 256);
        EXPECT_LT(band.hi, band.lo);
    }
    EXPECT_LT(tiltBand(Values{0.2, 0.8}, 0).hi, tiltBand(Values{0.2, 0.8}, 0).lo);
}

TEST(TiltLine, StraightLineOneBinAndZeroGuard) {
    // Average 2.0 at lo rising to 4.0 at hi: slope 2 / count, so bin lo is
    // divided by exactly 2.0 and bin hi by 4 - 2 / count.
    const Values avg{9, 2, 2.5, 3, 3.5, 4, 9};
    // Slope (4 - 2) / 5 = 0.4 over the five bins 1 to 5. The divisor is the number of bins and not
    // the number of steps between them, so the line ends at 3.6 and does not reach the 4.0 of the
    // last average.
    const DoubleArray line = tiltLine(avg, TiltBand{1, 5});
    EXPECT_TRUE(sameValues(line, {2.0, 2.4, 2.8, 3.2000000000000002, 3.6})) << text(line);
    EXPECT_TRUE(sameValues(tiltLine(avg, TiltBand{3, 3}), {3.0}));
    // An average of zero gives a divisor of 1e-30 instead of 0, so the later division can not
    // divide by zero.
    EXPECT_TRUE(sameValues(tiltLine(Values{0, 0, 0}, TiltBand{0, 2}), {1e-30, 1e-30, 1e-30}));
    EXPECT_TRUE(tiltLine(avg, TiltBand{4, 3}).empty());
    EXPECT_TRUE(tiltLine(avg, TiltBand{5, 9}).empty());  // never reads past the average
}

TEST(TiltLine, DivisionKeepsOnlyTheBandAndNaNPassesThrough) {
    const SpectraMatrix m = matrixOf(2, 5, {7, 2, 3, 4, 7, /**/ 7, 2, NAN, 4, 7});
    // The line needs only the averages of the first and last band bin, so the NaN average in the
    // middle does not spread: slope (4 - 2) / 3. Only the NaN cell itself stays NaN, and the bins
    // outside the band become 1.0 rather than keeping their 7.
    const SpectraMatrix out = divideByTiltLine(m, TiltBand{1, 3});
    // Average at bins 1..3: 2, NaN, 4; line 2, 2 + 2/3, 2 + 4/3.
    EXPECT_TRUE(sameValues(rowValues(out, 0), {1, 1, 3 / (2 + 2.0 / 3), 4 / (2 + 4.0 / 3), 1}));
    EXPECT_TRUE(sameValues(rowValues(out, 1), {1, 1, NAN, 4 / (2 + 4.0 / 3), 1}));
    const SpectraMatrix none = divideByTiltLine(m, TiltBand{3, 1});
    EXPECT_TRUE(sameValues(none.values, Values(10, 1.0)));
}

// Into another matrix's memory, or the spectra's own, the values are those of
// a new matrix; memory of another size is not used.
TEST(TiltLine, DivisionIntoMemoryGivesTheSameValues) {
    // The negative zero, the NaN and the infinity are there for the comparison of bytes below. An
    // ordinary == would call NaN unequal to itself and could not tell -0.0 from 0.0.
    const SpectraMatrix m = matrixOf(3, 5, {7, 2, 3, 4, 7, /**/ 7, 2, NAN, 4, 7, /**/ -0.0, 1, 2, 3, INFINITY});
    // In order: an inner band, the whole row, a single bin, a reversed band, and one that reaches
    // past the last bin, 4.
    for (const TiltBand band : {TiltBand{1, 3}, TiltBand{0, 4}, TiltBand{2, 2}, TiltBand{3, 1}, TiltBand{2, 9}}) {
        SCOPED_TRACE(testing::Message() << band.lo << ".." << band.hi);
        const SpectraMatrix expected = divideByTiltLine(m, band);
        auto same = [&](const SpectraMatrix& got) {
            return got.rows == expected.rows && got.rowLength == expected.rowLength &&
                   got.values.size() == expected.values.size() &&
                   std::memcmp(got.values.data(), expected.values.data(), got.values.size() * sizeof(double)) == 0;
        };
        SpectraMatrix own = m;
        const double* memory = own.values.data();
        // Source and target are the same matrix here. The band averages must be complete before
        // the first row is overwritten, or the line would be built from values already divided.
        divideByTiltLineInto(own, band, own);
        EXPECT_TRUE(same(own));
        EXPECT_EQ(own.values.data(), memory);
        // 5 by 3 holds 15 values like 3 by 5, so the memory is kept and only the shape changes. A
        // cell left unwritten would show as 42.
        SpectraMatrix spare = matrixOf(5, 3, Values(15, 42.0));
        memory = spare.values.data();
        divideByTiltLineInto(m, band, spare);
        EXPECT_TRUE(same(spare));
        EXPECT_EQ(spare.values.data(), memory);
        // Two values can not hold fifteen. The result must still be right, but nothing is asked
        // about where it is stored.
        SpectraMatrix small = matrixOf(1, 2, {5, 6});
        divideByTiltLineInto(m, band, small);
        EXPECT_TRUE(same(small));
    }
}

TEST(BandMinimum, NaNReplacedByTheValueAfterIt) {
    EXPECT_EQ(bandMinimum(matrixOf(2, 3, {0.5, 2, 3, /**/ 4, 1, 0.7}), TiltBand{1, 2}), 0.7);
    // Bin 0 is outside the band, so the values seen are NaN and then 3, which replaces it. In the
    // next check the NaN comes last and stays as the result, although 2 came before it.
    EXPECT_EQ(bandMinimum(matrixOf(1, 3, {1, NAN, 3}), TiltBand{1, 2}), 3.0);
    EXPECT_TRUE(std::isnan(bandMinimum(matrixOf(1, 3, {1, 2, NAN}), TiltBand{1, 2})));
    // With no bin to look at, the result is infinity and not 0 or a value of the row.
    EXPECT_EQ(bandMinimum(matrixOf(1, 3, {1, 2, 3}), TiltBand{2, 1}), INFINITY);
}

// Two samples of five bins. The fractions 0.25 and 0.75 of the last bin number, 4, give the band 1
// to 3 in both tilt steps, which leaves bins 0 and 4 as edges in the tests below.
class TiltStageTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        settings.qvMerkAntXTFreqBinsFracL = {0.25, 0.75};
        settings.qvMerkAntXTVTFreqBinsFracL = {0.25, 0.75};
        state.signalNames = {"antB", "AntB"};
        state.fileFreqBinQty = 5;
        state.antLen = 2;
        state.antLast = 1;
    }
    std::string run(const std::function<void()>& body) {
        // googletest allows one capture of stdout at a time, so a body passed to run must not
        // start its own.
        testing::internal::CaptureStdout();
        body();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(TiltStageTest, AntXSubtractsABandMinimumBelowOneOnly) {
    // Band bins 1..3; minimum 0.8 in the band (0.1 outside it does not count).
    state.antX = matrixOf(2, 5, {0.1, 0.8, 1.0, 1.2, 5, /**/ 0.1, 1.0, 1.2, 1.4, 5});
    const std::string console = run([&] { createAntXT(settings, state, plots); });
    // After subtracting 0.8: rows 0, 0.2, 0.4 and 0.2, 0.4, 0.6; average 0.1,
    // 0.3, 0.5 over bins 1..3, slope 0.4 / 3.
    const double s = 0.4 / 3;
    // Bin 1 becomes 0 / 0.1 = 0, bin 2 0.2 / 0.2333 = 0.857 and bin 3 0.4 / 0.3667 = 1.091. The
    // check allows 1e-12 because differences such as 1.0 - 0.8 are not exact in binary.
    const Values want{1, 0, 0.2 / (0.1 + s), 0.4 / (0.1 + 2 * s), 1};
    for (size_t b = 0; b < 5; ++b) EXPECT_NEAR(state.antXT.row(0)[b], want[b], 1e-12) << b;
    // The stage empties its input when it is done, which is why antX is filled again before the
    // second call below.
    EXPECT_TRUE(state.antX.values.empty());
    EXPECT_EQ(state.antXTAvg.size(), 2u);
    EXPECT_EQ(state.antXTByFreqAvg.size(), 5u);
    EXPECT_EQ(state.antXTByFreqMax.size(), 5u);
    EXPECT_NE(console.find("Frequency study of AntXT"), std::string::npos);
    // The stored text carries the chosen signal name, AntBT, while the console heading above keeps
    // AntXT.
    EXPECT_NE(state.frequencyStudyText.find("AntBTByFreqBinSumAvg"), std::string::npos);
    EXPECT_EQ(state.plotCountdown, kPlotCountdownStart - 5);

    // A minimum of exactly 1.0 subtracts nothing.
    state.antX = matrixOf(2, 5, {0.1, 1.0, 2.0, 3.0, 5, /**/ 0.1, 1.0, 2.0, 3.0, 5});
    run([&] { createAntXT(settings, state, plots); });
    // Averages 1, 2, 3 give the slope 2/3 and the divisors 1, 1.667 and 2.333. Had the 1.0 been
    // subtracted, bin 1 would be 0 instead of 1.
    const Values same{1, 1, 2 / (1 + 2.0 / 3), 3 / (1 + 4.0 / 3), 1};
    for (size_t b = 0; b < 5; ++b) EXPECT_NEAR(state.antXT.row(1)[b], same[b], 1e-12) << b;
}

TEST_F(TiltStageTest, ReversedBandsGiveAllOnes) {
    settings.qvMerkAntXTFreqBinsFracL = {0.85, 0.15};
    settings.qvMerkAntXTVTFreqBinsFracL = {0.75, 0.25};
    state.antX = matrixOf(2, 5, {3, 4, 5, 6, 7, /**/ 1, 2, 3, 4, 5});
    run([&] { createAntXT(settings, state, plots); });
    EXPECT_TRUE(sameValues(state.antXT.values, Values(10, 1.0)));
    EXPECT_TRUE(sameValues(state.antXTByFreqMax, Values(5, 1.0)));
    state.antXTV = matrixOf(2, 5, {3, 4, 5, 6, 7, /**/ 1, 2, 3, 4, 5});
    run([&] { createAntXTVT(settings, state); });
    EXPECT_TRUE(sameValues(state.antXTVT.values, Values(10, 1.0)));
    // antXT was filled by createAntXT above and is emptied by createAntXTVT, so nothing may read
    // it after the second tilt.
    EXPECT_TRUE(state.antXT.values.empty());
}

TEST_F(TiltStageTest, SecondTiltKeepsAntXTVAndIgnoresEdgeFill) {
    // Edge bins 0 and 4 hold the fill of a shift; only bins 1..3 count.
    state.antXTV = matrixOf(2, 5, {1, 2, 3, 4, 1, /**/ 1, 2, 5, 4, 1});
    const std::string console = run([&] { createAntXTVT(settings, state); });
    EXPECT_EQ(console, "\n   createAntXTVT ===============\n");
    // Average 2, 4, 4 over bins 1..3: line 2, 2 + 2/3, 2 + 4/3.
    EXPECT_TRUE(sameValues(rowValues(state.antXTVT, 1), {1, 1, 5 / (2 + 2.0 / 3), 4 / (2 + 4.0 / 3), 1}));
    // The spectra before the second tilt must stay as they were, so this division can not be done
    // in their own memory.
    EXPECT_TRUE(sameValues(rowValues(state.antXTV, 1), {1, 2, 5, 4, 1}));
}

TEST(DopplerShift, WholeBinsRoundedHalfAwayFromZero) {
    int64_t shift = 0;
    // 10 * 1420.405752 / 299792.458 is 0.04738, and divided by the step 0.009765625 it is 4.85
    // bins, rounded to 5. A negative velocity gives a positive shift.
    ASSERT_TRUE(dopplerShiftBins(-10.0, 1420.405752, 0.009765625, &shift));
    EXPECT_EQ(shift, 5);
    ASSERT_TRUE(dopplerShiftBins(10.0, 1420.405752, 0.009765625, &shift));
    EXPECT_EQ(shift, -5);
    // x = -vlsr * centre / c / step exactly +-2.5 with centre = c, step 1.
    ASSERT_TRUE(dopplerShiftBins(-2.5, qv::kLightKmS, 1.0, &shift));
    EXPECT_EQ(shift, 3);
    ASSERT_TRUE(dopplerShiftBins(2.5, qv::kLightKmS, 1.0, &shift));
    EXPECT_EQ(shift, -3);
    ASSERT_TRUE(dopplerShiftBins(0.0, 1420.0, 0.01, &shift));
    EXPECT_EQ(shift, 0);
    // None of these gives a bin count that fits an int64_t, and converting such a double is
    // undefined in C++. The function returns false instead, as it does for a step of zero, so
    // callers must look at the result before using the shift.
    for (double v : Values{NAN, INFINITY, -1e300}) EXPECT_FALSE(dopplerShiftBins(v, 1420.0, 0.01, &shift)) << v;
    EXPECT_FALSE(dopplerShiftBins(1.0, 1420.0, 0.0, &shift));
}

TEST(DopplerShift, RowsMoveAndFillWithOne) {
    // Centre = c and step 1: the shift is -vlsr bins.
    const SpectraMatrix m = matrixOf(6, 4, {1, 2, 3, 4, /**/ 1, 2, 3, 4, /**/ 1, 2, 3, 4, /**/ 1, 2, 3, 4,
                                            /**/ 1, 2, 3, 4, /**/ 1, 2, 3, 4});
    testing::internal::CaptureStdout();
    const SpectraMatrix out = dopplerShiftRows(m, Values{0, -1, 2, NAN, -3, 1e30}, qv::kLightKmS, 1.0);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(sameValues(rowValues(out, 0), {1, 2, 3, 4}));
    EXPECT_TRUE(sameValues(rowValues(out, 1), {2, 3, 4, 1}));  // shift +1: toward lower bins
    // Output bin b takes input bin b + shift. With shift -2, bins 0 and 1 are fill, and the third
    // 1 is the real value of input bin 0, which happens to equal the fill.
    EXPECT_TRUE(sameValues(rowValues(out, 2), {1, 1, 1, 2}));  // shift -2: toward higher bins
    EXPECT_TRUE(sameValues(rowValues(out, 3), {1, 1, 1, 1}));  // NaN velocity: no shift, all 1.0
    EXPECT_TRUE(sameValues(rowValues(out, 4), {4, 1, 1, 1}));
    EXPECT_TRUE(sameValues(rowValues(out, 5), {1, 1, 1, 1}));  // far beyond the row
    // Half of 4 bins is 2: shifts 3 warns, 2 does not; NaN and the
    // unconvertible shift warn nothing.
    EXPECT_EQ(console, " ========== Warning: VLSR shift 3 bins is larger than half the spectrum\n");

    testing::internal::CaptureStdout();
    // Half of 256 is 128. Velocity -129 shifts by 129 and warns, leaving 127 real values in bins 0
    // to 126. Velocity 128 shifts by -128, exactly half, so it does not warn; its fill ends at bin
    // 127.
    const SpectraMatrix wide = dopplerShiftRows(matrixOf(2, 256, Values(512, 2.0)), Values{-129, 128}, qv::kLightKmS, 1.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " ========== Warning: VLSR shift 129 bins is larger than half the spectrum\n");
    EXPECT_EQ(wide.row(0)[126], 2.0);
    EXPECT_EQ(wide.row(0)[127], 1.0);
    EXPECT_EQ(wide.row(1)[127], 1.0);
    EXPECT_EQ(wide.row(1)[128], 2.0);
}

TEST_F(TiltStageTest, AntXTVFillsColumnsTenToSeventeen) {
    state.qvMerkOut = qv::newSpectraMatrix(kQvMerkOutColumns, 2, 0.0);
    // createAntXTV reads the velocities from the summary table itself, so this column must be
    // filled before the call. With the centre and step below, sample 0 moves by one bin and sample
    // 1 not at all.
    state.qvMerkOut.row(0)[kColVlsr] = -1.0;
    state.qvMerkOut.row(1)[kColVlsr] = 0.0;
    state.freqCenter = qv::kLightKmS;
    state.freqStep = 1.0;
    state.antAvg = {1, 2};
    state.antMax = {3, 4};
    state.refAvg = {5, 6};
    state.refMax = {7, 8};
    state.antBAvg = {9, 10};
    state.antBMax = {11, 12};
    state.antRBAvg = {13, 14};
    state.antRBMax = {15};  // one value short: NaN, never another sample's value
    state.antXT = matrixOf(2, 3, {1, 2, 3, /**/ 4, 5, 6});
    const std::string console = run([&] { createAntXTV(state); });
    EXPECT_EQ(console, "\n   createAntXTV ===============\n");
    // Columns 10 to 17 hold average and maximum in turn for ant, ref, the chosen signal and antRB.
    // The numbers 1 to 16 are all different, so a swapped column or sample would show.
    const Values row0(state.qvMerkOut.row(0) + 10, state.qvMerkOut.row(0) + 18);
    const Values row1(state.qvMerkOut.row(1) + 10, state.qvMerkOut.row(1) + 18);
    EXPECT_TRUE(sameValues(row0, {1, 3, 5, 7, 9, 11, 13, 15}));
    EXPECT_TRUE(sameValues(row1, {2, 4, 6, 8, 10, 12, 14, NAN}));
    EXPECT_TRUE(sameValues(state.antXTV.values, {2, 3, 1, 4, 5, 6}));
}

TEST_F(TiltStageTest, Plot382TicksAndReversedXAxis) {
    state.fileFreqBinQty = 256;
    state.fileFreqMin = 1419.4;
    state.fileFreqMax = 1421.4;
    state.freqCenter = 1420.4;
    state.antXTByFreqAvg = Values(256, 1.0);
    state.antXTByFreqAvg[100] = 3.0;
    const qv::Figure f = newAntXTRfiFigure(state, plots, "x.png");
    const qv::Axes& a = f.axes;
    // Twenty steps of 0.05 need 21 ticks, each cut to a whole bin: 0.05 * 256 = 12.8 gives 12 and
    // 0.15 * 256 = 38.4 gives 38. A label holds the frequency offset from the centre, the fraction
    // and the bin: 0.50 is 1420.4 - 1420.4 = 0.00 at bin 0128.
    ASSERT_EQ(a.yTicks.size(), 21u);
    EXPECT_EQ(a.yTicks[1], 12.0);
    EXPECT_EQ(a.yTicks[3], 38.0);
    EXPECT_EQ(a.yTicks[20], 256.0);
    EXPECT_EQ(a.yTickLabels[0], "-1.00  0.00  0000");
    EXPECT_EQ(a.yTickLabels[10], " 0.00  0.50  0128");
    EXPECT_EQ(a.yLabel, "Doppler,  Spectrum Fraction,  and Frequency Bin");
    EXPECT_TRUE(a.yTicksRight && a.yLabelRight && a.grid);
    EXPECT_DOUBLE_EQ(a.yMax, 256 * 1.001);
    // Largest value at the left: the series is drawn negated, labels show the values.
    EXPECT_DOUBLE_EQ(a.xMin, -(3.0 + 0.04));
    EXPECT_DOUBLE_EQ(a.xMax, -(1.0 - 0.04));
    EXPECT_EQ(a.lines[0].x[100], -3.0);
    ASSERT_TRUE(a.xTicksSet);
    // Ticks at negated values, labelled with the values themselves: no minus sign.
    for (size_t i = 0; i < a.xTicks.size(); ++i) {
        EXPECT_LE(a.xTicks[i], 0.0);
        EXPECT_EQ(a.xTickLabels[i].find("\u2212"), std::string::npos) << a.xTickLabels[i];
    }

    state.antXTByFreqAvg = Values(256, 1.0);  // a flat spectrum
    const qv::Figure flat = newAntXTRfiFigure(state, plots, "x.png");
    // A flat spectrum has no range to take 2% of, so the limits are fixed numbers and the figure
    // sets no ticks of its own.
    EXPECT_EQ(flat.axes.xMin, -0.05);
    EXPECT_EQ(flat.axes.xMax, 0.05);
    EXPECT_FALSE(flat.axes.xTicksSet);
}

}  // namespace
}  // namespace qvmerk
