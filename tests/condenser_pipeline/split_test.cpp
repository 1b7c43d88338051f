// The reference split by every reference mode, and the keep masks that cut
// every per-sample list together.
#include <gtest/gtest.h>

#include "condenser/pipeline/reference_split.h"
#include "condenser/pipeline/sample_masks.h"
#include "tests/condenser_pipeline/pipeline_fixture.h"

namespace qvmerk {
namespace {

using namespace pipelinetest;

constexpr double kRef = 999.9;  // the elevation the reader stores for a REF sample

class SplitTest : public StageTest {
protected:
    // Raw samples with bins bins each: row i holds base[i] + 0.5 * bin. The
    // per-sample table has elevations (REF marks) in column 8, right
    // ascensions in column 1 and the raw index in column 6.
    void setRaw(const Values& base, const Values& elevation, int64_t bins, const Values& raH = {}) {
        const int64_t n = int64_t(base.size());
        state.rawLen = n;
        state.freqBinQty = bins;
        state.fileFreqBinQty = bins;
        state.freqMin = 1000.0;
        state.freqMax = 1000.0 + double(bins);
        state.freqStep = (state.freqMax - state.freqMin) / double(bins - 1);
        state.raw = qv::newSpectraMatrix(bins, n);
        state.qvMerkOut = qv::newSpectraMatrix(kQvMerkOutColumns, n);
        state.antFileIndex.clear();
        state.rawSampleNumber.clear();
        for (int64_t i = 0; i < n; ++i) {
            for (int64_t b = 0; b < bins; ++b) state.raw.at(i, b) = base[size_t(i)] + 0.5 * double(b);
            state.qvMerkOut.at(i, kColElevationDeg) = elevation[size_t(i)];
            state.qvMerkOut.at(i, kColRaH) = raH.empty() ? 0.0 : raH[size_t(i)];
            state.qvMerkOut.at(i, kColCount) = double(i);
            state.antFileIndex.push_back(i / 2);
            state.rawSampleNumber.push_back(100 + i);
            state.rawSampleTime.push_back(SampleTime{60000, 60.0 * double(i)});
        }
    }
    Values baseRow(double base, int64_t bins) {
        Values row;
        for (int64_t b = 0; b < bins; ++b) row.push_back(base + 0.5 * double(b));
        return row;
    }
    void split() {
        testing::internal::CaptureStdout();
        createRef(settings, state, plots);
        console = testing::internal::GetCapturedStdout();
    }
    std::string console;
};

// A0 R1 A2 A3 R4 A5: bases 5 50 3 7 60 3, four bins.
const Values kBases{5, 50, 3, 7, 60, 3};
const Values kMarks{60, kRef, 60, 60, kRef, 60};

TEST_F(SplitTest, EveryOneSpectrumModeAndPerSampleReferences) {
    // AntB of a row of four bins with the default bands: the row over its bin 2.
    auto antB = [](Values row) {
        const double base = row[2];
        for (double& v : row) v /= base;
        return row;
    };
    struct Case {
        int64_t mode;
        std::vector<Values> refRows;  // one per Ant sample (raw 0, 2, 3, 5)
        bool nanInAnt0 = false;       // raw sample 0 (the first Ant sample) has a NaN power in bin 1
    };
    const Values r0 = baseRow(5, 4), r2 = baseRow(3, 4), r3 = baseRow(7, 4), r5 = baseRow(3, 4);
    const Values r1 = baseRow(50, 4), r4 = baseRow(60, 4);
    auto all = [](const Values& v) { return std::vector<Values>(4, v); };
    auto mean4 = [](const Values& a, const Values& b, const Values& c, const Values& d) {
        Values m;
        for (size_t k = 0; k < a.size(); ++k) m.push_back((a[k] + b[k] + c[k] + d[k]) / 4.0);
        return m;
    };
    Values rawMeanRow;  // every raw row, REF rows included, added in order
    for (int k = 0; k < 4; ++k) {
        double sum = 0.0;
        for (double base : kBases) sum += base + 0.5 * k;
        rawMeanRow.push_back(sum / 6.0);
    }
    // AntB bin k of base b is (b + k / 2) / (b + 1): below bin 2 the largest
    // base gives the maximum, above it the smallest.
    const Values antBMax{antB(r3)[0], antB(r3)[1], 1.0, antB(r2)[3]};
    const Case cases[] = {
        {10, {r1, r1, r1, r4}},
        {0, all(r0)},
        {-1, all(r2)},
        {-5, all(r5)},                      // past the end: the last Ant sample
        {-9223372036854775807LL - 1, all(r5)},
        {1, all({1, 1, 1, 1})},
        {2, all(rawMeanRow)},               // REF rows included
        {5, all(r2)},                       // lowest mean; the earlier of two equal ones
        {7, all(r2)},                       // the Ant row of the lowest AntB mean
        {5, all(r2), true},                 // a NaN mean never wins, not even in the first sample
        {7, all(r2), true},
        {40, all(mean4(r0, r2, r3, r5))},
        {41, all(r3)},
        {44, all(mean4(antB(r0), antB(r2), antB(r3), antB(r5)))},
        {45, all(antBMax)},
    };
    for (const Case& c : cases) {
        state = CondenserState{};
        settings.qvMerkRefMode = c.mode;
        setRaw(kBases, kMarks, 4);
        if (c.nanInAnt0) state.raw.at(0, 1) = NAN;
        split();
        SCOPED_TRACE(c.mode);
        SCOPED_TRACE(c.nanInAnt0 ? "NaN in Ant sample 0" : "");
        ASSERT_EQ(state.antLen, 4);
        EXPECT_EQ(state.antLast, 3);
        EXPECT_EQ(state.antRawIndex, (Int64Array{0, 2, 3, 5}));
        EXPECT_EQ(state.antFileIndex, (Int64Array{0, 1, 1, 2}));
        EXPECT_EQ(state.qvMerkOut.rows, 4);
        EXPECT_EQ(state.qvMerkOut.at(3, kColCount), 5.0);
        EXPECT_EQ(state.antMask, (ByteArray{1, 0, 1, 1, 0, 1}));
        EXPECT_EQ(state.refMask, (ByteArray{0, 1, 0, 0, 1, 0}));
        EXPECT_TRUE(sameValues(rowValues(state.ant, 3), r5));
        ASSERT_EQ(state.ref.rows, 4);
        for (int64_t k = 0; k < 4; ++k)
            EXPECT_TRUE(sameValues(rowValues(state.ref, k), c.refRows[size_t(k)]))
                << "row " << k << ": " << text(rowValues(state.ref, k));
        EXPECT_EQ(state.raw.rows, 0);
        EXPECT_TRUE(state.raw.values.empty());
        EXPECT_NE(console.find("\n   createRef ===============\n"), std::string::npos);
        EXPECT_NE(console.find("   antLen = 4\n"), std::string::npos);
        // 201G, 201H, 201I and, in mode 10 only, 201J count down.
        EXPECT_EQ(state.plotCountdown, kPlotCountdownStart - (c.mode == 10 ? 4 : 3));
    }
}

TEST_F(SplitTest, PerSampleWithoutMarksAndNearestRightAscension) {
    // Mode 10 without a REF mark: every reference is raw sample 0.
    settings.qvMerkRefMode = 10;
    setRaw({5, 6, 7}, {60, 60, 60}, 4);
    split();
    for (int64_t k = 0; k < 3; ++k) EXPECT_TRUE(sameValues(rowValues(state.ref, k), baseRow(5, 4)));

    // Mode 31 looks at the Ant samples only and does not wrap the hour circle:
    // 23.9 is nearer to 20.0 than to 0.1, and the REF sample at 23.9 does not count.
    state = CondenserState{};
    settings.qvMerkRefMode = 31;
    settings.qvMerkRefMode31 = 23.9;
    setRaw(kBases, kMarks, 4, {0.1, 23.95, 12.0, 5.0, 23.9, 20.0});
    split();
    Values expected = baseRow(3, 4);
    for (double& v : expected) v /= 4.0;  // AntB of raw sample 5: divided by its bin 2
    EXPECT_TRUE(sameValues(rowValues(state.ref, 0), expected)) << text(rowValues(state.ref, 0));

    // Mode 44 with a baseline of exactly 0.0: every baseline grows by 1e-30.
    state = CondenserState{};
    settings.qvMerkRefMode = 44;
    setRaw({0, 1}, {60, 60}, 4);
    for (int64_t b = 0; b < 4; ++b) state.raw.at(0, b) = b == 2 ? 0.0 : 1.0;
    split();
    EXPECT_DOUBLE_EQ(state.ref.at(0, 0), (1.0 / 1e-30 + 1.0 / (2.0 + 1e-30)) / 2.0);
}

TEST_F(SplitTest, AntBesideRefBandArithmetic) {
    struct Case {
        Values band;  // freqAnt, freqRef, bwAnt
        int64_t n, antStart, refStart;
        const char* fatal;  // null: accepted
    };
    // Ten bins from 1000 to 1010 MHz: the bin position of f is f - 1000.
    const Case cases[] = {
        {{1003, 1007.5, 3.5}, 3, 1, 5, nullptr},   // Ant bins 1..4, Ref 5..9: the smaller width
        {{1003, 1008.25, 3.5}, 3, 1, 6, nullptr},  // Ref band edge exactly at freqMax
        {{1003, 1008.5, 3.5}, 0, 0, 0, "qvMerkRefMode30L frequencies must be inside the data file frequencies"},
        {{1001.5, 1005, 3.5}, 0, 0, 0, "qvMerkRefMode30L frequencies must be inside the data file frequencies"},
        {{1003, 1007, 0.5}, 0, 0, 0, "qvMerkRefMode30L band has fewer than 2 frequency bins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.band[1]);
        state = CondenserState{};
        settings.qvMerkRefMode = 30;
        settings.qvMerkRefMode30L = c.band;
        setRaw({1, 2, 3}, {60, kRef, 60}, 10);
        if (c.fatal != nullptr) {
            EXPECT_EQ(fatalOutput([&] { createRef(settings, state, plots); }).find(fatalFrame(c.fatal)),
                      std::string("\n   createRef ===============\n").size());
            continue;
        }
        split();
        EXPECT_EQ(state.fileFreqBinQty, c.n);
        EXPECT_EQ(state.antLen, 3);
        EXPECT_EQ(state.qvMerkOut.rows, 3);  // every sample is an Ant sample
        EXPECT_EQ(state.antRawIndex, (Int64Array{0, 1, 2}));
        EXPECT_EQ(state.antMask, (ByteArray{1, 1, 1}));
        EXPECT_EQ(state.refMask, (ByteArray{1, 1, 1}));
        EXPECT_DOUBLE_EQ(state.fileFreqMin, c.band[0] - c.band[2] * 0.5);
        EXPECT_DOUBLE_EQ(state.fileFreqMax, c.band[0] + c.band[2] * 0.5);
        for (int64_t r = 0; r < 3; ++r)
            for (int64_t k = 0; k < c.n; ++k) {
                EXPECT_EQ(state.ant.at(r, k), double(r + 1) + 0.5 * double(c.antStart + k));
                EXPECT_EQ(state.ref.at(r, k), double(r + 1) + 0.5 * double(c.refStart + k));
            }
        ASSERT_EQ(state.dopplerAxis.size(), size_t(c.n));
        EXPECT_DOUBLE_EQ(state.dopplerAxis[1], state.freqStep - 1.75);
        EXPECT_EQ(state.plotCountdown, kPlotCountdownStart - 2);  // 201I and 201J
    }
}

TEST_F(SplitTest, RefusedModesAndNoAntSample) {
    struct Case {
        int64_t mode;
        Values marks;
        const char* message;
    };
    const Case cases[] = {
        {3, {60, 60}, "qvMerkRefMode = 3 is not supported"},
        {46, {60, 60}, "qvMerkRefMode = 46 is not supported"},
        {10, {kRef, kRef}, "no antenna samples (every sample is marked as REF)"},
        {40, {kRef, kRef}, "no antenna samples"},
    };
    for (const Case& c : cases) {
        state = CondenserState{};
        settings.qvMerkRefMode = c.mode;
        setRaw({1, 2}, c.marks, 4);
        const std::string out = fatalOutput([&] { createRef(settings, state, plots); });
        EXPECT_NE(out.find(fatalFrame(c.message)), std::string::npos) << c.mode << ":\n" << out;
    }
}

TEST_F(SplitTest, MasksCutEveryListTogether) {
    settings.qvMerkRefMode = 10;
    setRaw({0, 1, 2, 3, 4, 5}, {60, 60, 60, 60, 60, 60}, 4);
    split();
    // A mask of all ones keeps everything; a short mask drops the rows beyond it.
    pluckAntApply(state, ByteArray(6, 1));
    EXPECT_EQ(state.antLen, 6);
    state.antSampleTicksValid = true;
    pluckAntApply(state, ByteArray{0, 1, 1, 0, 1});
    EXPECT_EQ(state.antSampleTicksValid, 0);
    EXPECT_EQ(state.antRawIndex, (Int64Array{1, 2, 4}));
    EXPECT_EQ(state.antFileIndex, (Int64Array{0, 1, 2}));
    EXPECT_EQ(state.qvMerkOut.rows, 3);
    EXPECT_EQ(state.ref.rows, 3);
    EXPECT_EQ(state.ant.at(2, 0), 4.0);
    EXPECT_EQ(state.antLast, 2);
    EXPECT_EQ(state.rawSampleTime.size(), 6u);  // never cut
    const std::string out = fatalOutput([&] { pluckAntApply(state, ByteArray(3, 0)); });
    EXPECT_NE(out.find(fatalFrame("all antenna samples have been removed")), std::string::npos) << out;
}

}  // namespace
}  // namespace qvmerk
