// AntB, AntRA and AntRB with their divisor guards, the plot-399 capture, and
// the AntX choice and selection.
#include <gtest/gtest.h>

#include <vector>

#include "condenser/pipeline/baselines.h"
#include "tests/condenser_pipeline/pipeline_fixture.h"

namespace qvmerk {
namespace {

using namespace pipelinetest;

class BaselineTest : public StageTest {
protected:
    // Three Ant samples of four bins; with the default bands on four bins the
    // baseline of a row is its bin 2. Row 1 has a baseline of exactly 0.0,
    // row 2 a NaN in bin 1.
    void setSignals() {
        state.fileFreqBinQty = 4;
        state.antLen = 3;
        state.antLast = 2;
        state.ant = matrixOf(3, 4, {2, 4, 4, 8, /**/ 1, 2, 0, 3, /**/ 1, NAN, 2, 1});
        state.ref = matrixOf(3, 4, {1, 2, 4, 8, /**/ 1, 1, 1, 1, /**/ 2, 2, 2, 2});
    }
    void run(void (*stage)(const Settings&, CondenserState&, qv::PlotContext&)) {
        testing::internal::CaptureStdout();
        stage(settings, state, plots);
        console = testing::internal::GetCapturedStdout();
    }
    std::string console;
};

TEST_F(BaselineTest, AntBDividesOrSubtracts) {
    setSignals();
    run(createAntB);
    // One baseline of exactly 0.0 lifts every baseline by 1e-30.
    EXPECT_TRUE(sameValues(state.antBaseline, {4 + 1e-30, 1e-30, 2 + 1e-30}));
    EXPECT_TRUE(sameValues(rowValues(state.antB, 0), {0.5, 1, 1, 2}));
    EXPECT_TRUE(sameValues(rowValues(state.antB, 1), {1 / 1e-30, 2 / 1e-30, 0, 3 / 1e-30}));
    EXPECT_TRUE(sameValues(rowValues(state.antB, 2), {0.5, NAN, 1, 0.5}));
    EXPECT_TRUE(sameValues(state.antBAvg, {4.5 / 4, 6 / 1e-30 / 4, NAN}));
    EXPECT_TRUE(sameValues(state.antBMax, {2, 3 / 1e-30, NAN}));
    EXPECT_TRUE(sameValues(state.antBByFreqMax, {1 / 1e-30, NAN, 1, 3 / 1e-30}));
    EXPECT_EQ(state.plotCountdown, kPlotCountdownStart - 7);

    state = CondenserState{};
    settings.qvMerkUseRefSub = 1;
    setSignals();
    run(createAntB);
    EXPECT_TRUE(sameValues(state.antBaseline, {4, 0, 2}));
    EXPECT_TRUE(sameValues(rowValues(state.antB, 0), {-2, 0, 0, 4}));
    EXPECT_TRUE(sameValues(rowValues(state.antB, 1), {1, 2, 0, 3}));
}

TEST_F(BaselineTest, AntRAAndAntRB) {
    struct Case {
        const char* name;
        bool subtract;
        Values refRow1;  // ref row 1 afterwards
        Values antRARow1;
    };
    const Case cases[] = {
        // No Ref value is 0.0 here; the guard leaves ref alone.
        {"division", false, {1, 1, 1, 1}, {1, 2, 0, 3}},
        {"subtraction", true, {1, 1, 1, 1}, {0, 1, -1, 2}},
    };
    for (const Case& c : cases) {
        state = CondenserState{};
        settings.qvMerkUseRefSub = c.subtract ? 1 : 0;
        setSignals();
        state.antXInput = kSignalRef;  // Ref is kept for AntX
        run(createAntRA);
        EXPECT_TRUE(sameValues(rowValues(state.ref, 1), c.refRow1)) << c.name;
        EXPECT_TRUE(sameValues(rowValues(state.antRA, 1), c.antRARow1)) << c.name;
        run(createAntRB);
        EXPECT_EQ(state.antRAAvg.size(), 3u);
        EXPECT_EQ(state.antRABaseline.size(), 3u);
        EXPECT_EQ(state.antRBByFreqAvg.size(), 4u);
    }
    // Division: AntRA row 1 has a baseline of 0.0 and AntRB has no guard.
    settings.qvMerkUseRefSub = 0;
    state = CondenserState{};
    setSignals();
    run(createAntRA);
    run(createAntRB);
    EXPECT_TRUE(sameValues(rowValues(state.antRB, 1), {INFINITY, INFINITY, NAN, INFINITY}));
    EXPECT_TRUE(std::isnan(state.antRBAvg[1]));
    EXPECT_TRUE(std::isnan(state.antRBMax[1]));
    EXPECT_EQ(state.plotCountdown, kPlotCountdownStart - 3 - 7);

    // A Ref value of exactly 0.0 lifts every Ref value; AntX code 2 later sees them.
    state = CondenserState{};
    setSignals();
    state.ref.at(2, 3) = 0.0;
    state.antXInput = kSignalRef;
    run(createAntRA);
    EXPECT_EQ(state.ref.at(0, 0), 1 + 1e-30);
    EXPECT_EQ(state.antRA.at(2, 3), 1 / 1e-30);
    EXPECT_EQ(state.antRA.at(0, 3), 1.0);
    state.antXInput = kSignalRef;
    selectAntX(state);
    EXPECT_EQ(state.antX.at(2, 3), 1e-30);
}

// AntRA is made in Ant's memory unless Ant is AntX, AntRB in AntRA's unless
// AntRA is: the values are the same either way.
TEST_F(BaselineTest, AntRAAndAntRBAreTheSameMadeInTheirSourcesMemory) {
    for (int64_t subtract : {0, 1}) {
        settings.qvMerkUseRefSub = subtract;
        std::vector<Values> made;
        for (int64_t code : {kSignalAnt, kSignalAntRA, kSignalAntRB}) {
            state = CondenserState{};
            setSignals();
            state.antXInput = code;
            run(createAntRA);
            Values values = state.antRA.values;
            run(createAntRB);
            values.insert(values.end(), state.antRB.values.begin(), state.antRB.values.end());
            values.insert(values.end(), state.antRBAvg.begin(), state.antRBAvg.end());
            made.push_back(values);
        }
        for (const Values& values : made) EXPECT_TRUE(sameValues(values, made[0])) << subtract;
    }
}

// Each signal that may become AntX is freed once the next ones are made from
// it, unless it is the one chosen: AntX is then that signal's values as made.
TEST_F(BaselineTest, SignalsNotChosenAreFreedOnceUsed) {
    for (int64_t code : {kSignalAnt, kSignalRef, kSignalAntB, kSignalAntRA, kSignalAntRB}) {
        state = CondenserState{};
        settings.qvMerkAntXInput = code;
        setSignals();
        run(createAntB);
        const Values antB = state.antB.values;
        run(antXChoiceStage);
        const Values ant = state.ant.values, ref = state.ref.values;
        run(createAntRA);
        const Values antRA = state.antRA.values;
        run(createAntRB);
        const Values antRB = state.antRB.values;
        const struct {
            int64_t code;
            const SpectraMatrix& signal;
            const Values& made;
        } signals[] = {{kSignalAnt, state.ant, ant},
                       {kSignalRef, state.ref, ref},
                       {kSignalAntB, state.antB, antB},
                       {kSignalAntRA, state.antRA, antRA},
                       {kSignalAntRB, state.antRB, antRB}};
        for (const auto& s : signals)
            EXPECT_EQ(s.signal.values.empty(), s.code != code && s.code != kSignalAntRB) << code << " " << s.code;
        const Values* chosen = nullptr;
        for (const auto& s : signals)
            if (s.code == code) chosen = &s.made;
        ASSERT_NE(chosen, nullptr);
        EXPECT_FALSE(chosen->empty());
        selectAntX(state);
        EXPECT_TRUE(sameValues(state.antX.values, *chosen)) << code;
    }
}

TEST_F(BaselineTest, OwnBandsOfAntRB) {
    settings.qvMerkAntRABaselineFreqBinsFracL = {0.0, 1.0, 0.0, 1.0};  // bins 0..2 twice
    setSignals();
    run(createAntB);
    run(createAntRA);
    run(createAntRB);
    EXPECT_TRUE(sameValues(state.antBaseline, {4 + 1e-30, 1e-30, 2 + 1e-30}));  // AntB keeps its own bands
    const double row0 = (2.0 / 1 + 4.0 / 2 + 4.0 / 4) * 2 / 6;
    EXPECT_DOUBLE_EQ(state.antRABaseline[0], row0);
}

TEST_F(BaselineTest, PlotSampleCaptureKeepsRowAndNumber) {
    struct Case {
        int64_t code, row;
        Values captured;
        int64_t number;
    };
    const Case cases[] = {
        {14, 100000, {0.5, NAN, 1, 0.5}, 2},  // clamped to the last AntB row
        {10, 1, {1, 2, 0, 3}, 1},             // the Ant row
        {12, -4, {1, 2, 4, 8}, 0},            // the Ref row, clamped to 0
        {16, 2, {0.5, NAN, 1, 0.5}, 2},       // AntRB: (Ant / Ref) over its bin 2
        {18, 0, {}, 0},                       // the final signal: captured by a later stage
    };
    for (const Case& c : cases) {
        state = CondenserState{};
        settings.qvMerk399SignalSampleByFreqBinL = {c.code, c.row};
        setSignals();
        run(createAntB);
        run(antXChoiceStage);
        run(createAntRA);
        run(createAntRB);
        EXPECT_TRUE(sameValues(state.signalSample399, c.captured)) << c.code << ": " << text(state.signalSample399);
        EXPECT_EQ(state.signalSample399Number, c.number) << c.code;
    }
    // The first capture wins; a later one leaves it.
    capture399(settings, state, 18, state.ant);
    state.signalSample399 = {7};
    settings.qvMerk399SignalSampleByFreqBinL = {10, 0};
    capture399(settings, state, 10, state.ant);
    EXPECT_TRUE(sameValues(state.signalSample399, {7}));
}

TEST_F(BaselineTest, AutomaticChoiceAndSelection) {
    struct Choice {
        int64_t option, refQty, chosen;
        const char* message;
    };
    const Choice choices[] = {
        {-1, 1234, 6, "\n     refQty = 1,234  so qvMerkAntXInput changed to 6 for AntRB\n\n"},
        {-1, 1, 4, "\n     refQty = 1  so qvMerkAntXInput changed to 4 for AntB\n\n"},
        {0, 0, 0, ""},
        {5, 9, 5, ""},
    };
    for (const Choice& c : choices) {
        settings.qvMerkAntXInput = c.option;
        state.refQty = c.refQty;
        testing::internal::CaptureStdout();
        chooseAntXInput(settings, state);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(state.antXInput, c.chosen);
    }

    struct Selection {
        int64_t code;
        const char* lower;
        const char* upper;
        double firstValue;
    };
    const Selection selections[] = {
        {0, "ant", "Ant", 10}, {2, "ref", "Ref", 20}, {4, "antB", "AntB", 30}, {5, "antRA", "AntRA", 40},
        {6, "antRB", "AntRB", 50},
    };
    for (const Selection& s : selections) {
        state = CondenserState{};
        state.signalNames = {"old"};
        state.ant = matrixOf(1, 2, {10, 1});
        state.ref = matrixOf(1, 2, {20, 1});
        state.antB = matrixOf(1, 2, {30, 1});
        state.antRA = matrixOf(1, 2, {40, 1});
        state.antRB = matrixOf(1, 2, {50, 1});
        state.antXInput = s.code;
        selectAntX(state);
        EXPECT_EQ(state.signalNames, (StringList{s.lower, s.upper}));
        EXPECT_EQ(state.antX.rows, 1);
        EXPECT_EQ(state.antX.values, (Values{s.firstValue, 1}));
        for (const SpectraMatrix* m : {&state.ant, &state.ref, &state.antB, &state.antRA, &state.antRB}) {
            EXPECT_EQ(m->rows, 0);
            EXPECT_EQ(m->rowLength, 0);
            EXPECT_TRUE(m->values.empty());
        }
    }
    state.antXInput = 3;
    const std::string out = fatalOutput([&] { selectAntX(state); });
    EXPECT_NE(out.find(fatalFrame("qvMerkAntXInput = 3 is not supported (use 0, 2, 4, 5 or 6)")), std::string::npos);
}

}  // namespace
}  // namespace qvmerk
