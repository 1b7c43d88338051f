// The Ant and Ref cleaning stages: each pluck kind, the spur limiter, the Ref
// row replacement, and samples whose values encode their raw index carried
// through the split and every removing step.
#include <gtest/gtest.h>

#include <cmath>

#include "condenser/pipeline/cleaning.h"
#include "condenser/pipeline/reference_split.h"
#include "runtime/pluck_masks.h"
#include "tests/condenser_pipeline/pipeline_fixture.h"

namespace qvmerk {
namespace {

using namespace pipelinetest;

TEST(AntPlucks, FractionCountsAndSampleNumbers) {
    // Fractions multiply the sample count less one.
    EXPECT_EQ(fractionCount(100, 0.02), 1);
    EXPECT_EQ(fractionCount(100, 0.03), 2);
    EXPECT_EQ(fractionCount(101, 0.02), 2);

    testing::internal::CaptureStdout();
    const ByteArray plucked = antPluckMask(std::vector<int64_t>{29, 3, 3, -1}, 20);
    const std::string out = testing::internal::GetCapturedStdout();
    ByteArray want(20, 1);
    want[3] = 0;
    EXPECT_EQ(plucked, want);
    EXPECT_EQ(out, " ========== Warning: qvMerkAntPluck 29 ignored, antLen = 20\n"
                   " ========== Warning: qvMerkAntPluck -1 ignored, antLen = 20\n");
}

TEST(AntPlucks, SpurLimiter) {
    struct Case {
        const char* name;
        Values row;
        double factor;
        Values after;
    };
    Values spike(16, 1.0), small(16, 1.0), edge(8, 1.0), last(8, 1.0), nanSpike(8, 1.0);
    spike[10] = 5.0;
    small[10] = 1.1;  // exactly at 1.1 times its neighbours: stays
    Values above = small;
    above[10] = std::nextafter(1.1, 2.0);  // the next double above the limit: limited
    edge[0] = 9.0;
    edge[1] = 2.0;  // bin 1 then above 1.1 x mean of bins 0 (9), 2, 3: no; bin 0 above 1.1 x (2 + 1) / 2: yes
    last[7] = 3.0;
    nanSpike[3] = NAN;
    Values edgeAfter = edge;
    edgeAfter[0] = 2.0;  // the smaller of c[1] and the current bin 1
    Values lastAfter = last;
    lastAfter[7] = 1.0;
    const Case cases[] = {
        {"inner spike", spike, 1.1, Values(16, 1.0)},
        {"at the limit", small, 1.1, small},
        {"just above the limit", above, 1.1, Values(16, 1.0)},
        {"bin 0", edge, 1.1, edgeAfter},
        {"last bin", last, 1.1, lastAfter},
        {"a NaN never triggers, and its neighbours keep", nanSpike, 1.1, nanSpike},
        {"four bins untouched", {1, 9, 1, 1}, 1.1, {1, 9, 1, 1}},
    };
    for (const Case& c : cases) {
        SpectraMatrix m = matrixOf(1, int64_t(c.row.size()), c.row);
        limitSpurs(m, c.factor);
        EXPECT_TRUE(sameValues(m.values, c.after)) << c.name << ": " << text(m.values);
    }
}

TEST(RefPlucks, PluckedRowsTakeTheRowBefore) {
    struct Case {
        const char* name;
        Values means;
        int64_t low, high;
        Values after;  // the row values afterwards (one bin per row)
    };
    const Case cases[] = {
        {"lowest and highest", {5, 1, 6, 9, 7}, 1, 1, {5, 5, 6, 6, 7}},
        {"row 0 lowest takes the first kept row", {1, 4, 6, 8, 9}, 2, 0, {6, 6, 6, 8, 9}},
        {"a run takes one spectrum", {3, 9, 8, 2, 7}, 0, 3, {3, 3, 3, 2, 2}},
        {"every row plucked: copies of row 0", {3, 1, 2}, 3, 3, {3, 3, 3}},
    };
    for (const Case& c : cases) {
        SpectraMatrix ref = matrixOf(int64_t(c.means.size()), 1, c.means);
        replacePluckedRows(ref, qv::extremesMask(c.means, c.low, c.high));
        EXPECT_TRUE(sameValues(ref.values, c.after)) << c.name << ": " << text(ref.values);
    }
}

class CleaningStageTest : public StageTest {
protected:
    // Raw sample i holds i + 0.01 * bin, a REF sample 1000 + i; REF samples at
    // refs, the data-file index i / 10 and the raw index in column 6.
    void setRaw(int64_t n, int64_t bins, const std::vector<int64_t>& refs) {
        state.rawLen = n;
        state.freqBinQty = state.fileFreqBinQty = bins;
        state.freqMin = 1000.0;
        state.freqMax = 1001.0;
        state.raw = qv::newSpectraMatrix(bins, n);
        state.qvMerkOut = qv::newSpectraMatrix(kQvMerkOutColumns, n);
        for (int64_t i = 0; i < n; ++i) {
            const bool isRef = std::find(refs.begin(), refs.end(), i) != refs.end();
            for (int64_t b = 0; b < bins; ++b) state.raw.at(i, b) = isRef ? 1000.0 + double(i) : double(i) + 0.01 * double(b);
            state.qvMerkOut.at(i, kColElevationDeg) = isRef ? 999.9 : 45.0;
            state.qvMerkOut.at(i, kColCount) = double(i);
            state.antFileIndex.push_back(i / 10);
            state.rawSampleNumber.push_back(i);
            state.rawSampleTime.push_back(SampleTime{60000, 60.0 * double(i)});
        }
    }
    std::string runStages() {
        testing::internal::CaptureStdout();
        createRef(settings, state, plots);
        antCleaningStage(settings, state, plots);
        refCleaningStage(settings, state, plots);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(CleaningStageTest, RowsStayMatchedThroughEveryRemovingStep) {
    const std::vector<int64_t> refs{0, 7, 15, 30};
    setRaw(40, 8, refs);
    settings.qvMerkAntMaxPluckValL = {2.0, 38.5};   // raw 1 (max 1.07) and raw 39 (39.07) go
    settings.qvMerkAntSamplesUseL = {1, 30};        // then the first and the last three
    settings.qvMerkAntAvgPluckQtyL = {2, 3};        // then the two lowest and three highest means
    settings.qvMerkAntPluckL = {0, 5};              // then two by number
    settings.qvMerkAntFreqBinSmooth = 1.5;          // flat rows: the limiter changes nothing
    const std::string console = runStages();

    Int64Array expected{6, 8, 9, 10, 12, 13, 14};
    for (int64_t i = 16; i <= 29; ++i) expected.push_back(i);
    expected.insert(expected.end(), {31, 32});
    ASSERT_EQ(state.antRawIndex, expected) << console;
    ASSERT_EQ(state.antLen, int64_t(expected.size()));
    ASSERT_EQ(state.ant.rows, state.antLen);
    ASSERT_EQ(state.ref.rows, state.antLen);
    ASSERT_EQ(state.qvMerkOut.rows, state.antLen);
    ASSERT_EQ(state.antFileIndex.size(), expected.size());
    for (int64_t k = 0; k < state.antLen; ++k) {
        const int64_t raw = expected[size_t(k)];
        int64_t lastRef = 0;
        for (int64_t r : refs)
            if (r < raw) lastRef = r;
        EXPECT_EQ(state.ant.at(k, 0), double(raw)) << k;
        EXPECT_EQ(state.qvMerkOut.at(k, kColCount), double(raw)) << k;
        EXPECT_EQ(state.antFileIndex[size_t(k)], raw / 10) << k;
        EXPECT_EQ(state.ref.at(k, 3), 1000.0 + double(lastRef)) << k;
    }
    EXPECT_EQ(state.antRawAvg.size(), 36u);  // before the cleaning
    EXPECT_EQ(state.antAvg.size(), expected.size());
    EXPECT_DOUBLE_EQ(state.antMax[0], 6.07);
    EXPECT_DOUBLE_EQ(state.antByFreqMax[7], 32.07);
    // Stage lines in their order.
    size_t at = 0;
    for (const char* line : {"\n   qvMerkAntMaxPluckValLDo ===============\n", "\n   qvMerkAntSamplesUseLDo ===============\n",
                             "\n   qvMerkAntAvgPluckQtyLDo ===============\n", "\n   qvMerkAntFreqBinSmoothDo ===============\n",
                             "\n   qvMerkAntPluckLDo ===============\n"}) {
        const size_t found = console.find(line, at);
        EXPECT_NE(found, std::string::npos) << line;
        at = found;
    }
}

TEST_F(CleaningStageTest, StudiesAndCountdownOfTheAntAndRefStages) {
    struct Case {
        const char* name;
        double smooth;
        bool refPluck;
        int64_t countdownDrop;  // after the split
    };
    const Case cases[] = {
        {"AntRaw group with the limiter's start value", 999999.0, false, 3 + 7 + 6},
        {"no AntRaw group with the factor 0", 0.0, false, 7 + 6},
        {"RefRaw group counted, never drawn", 0.0, true, 7 + 3 + 6},
    };
    for (const Case& c : cases) {
        state = CondenserState{};
        state.dataFileName = "obs/test.txt";
        settings.qvMerkAntFreqBinSmooth = c.smooth;
        settings.qvMerkRefAvgPluckQtyL = c.refPluck ? Int64Array{1, 1} : Int64Array{};
        setRaw(12, 6, {0, 6});
        const std::string console = runStages();
        EXPECT_EQ(state.plotCountdown, kPlotCountdownStart - 4 - c.countdownDrop) << c.name;
        EXPECT_EQ(console.find("plotting qvMerk022"), std::string::npos) << c.name;
        // The four studies in order, kept as the study file will hold them.
        const char* titles[] = {"  ======================================== Frequency study of Ant\n",
                                "  ============================ Frequency study of AntByFreqBinMax\n",
                                "  ======================================== Frequency study of Ref\n",
                                "  ============================ Frequency study of RefByFreqBinMax\n"};
        size_t at = 0;
        for (const char* title : titles) {
            const size_t found = state.frequencyStudyText.find(String("\n  obs/test.txt") + title, at);
            EXPECT_NE(found, String::npos) << c.name << ": " << title;
            at = found;
        }
        EXPECT_EQ(state.frequencyStudyText.find(String(76, '=') + "\n\n\n\n\n  obs/test.txt"), 4 + 2 * 77u);
        EXPECT_NE(console.find("-qvMerkRefFreqBinHide"), std::string::npos);
    }
}

}  // namespace
}  // namespace qvmerk
