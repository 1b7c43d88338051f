// Sample-number axes and time texts of the condenser's plots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "condenser/plots/plot_axes.h"
#include "runtime/text.h"
#include "tests/oracle.h"

namespace qvmerk {
namespace {

constexpr int64_t kDay = 60000;
constexpr double kNoon = 43200.0;

// Sample k is taken at 12:00 + k minutes of MJD day 60000.
SampleTime minuteSample(int64_t k) { return SampleTime{kDay, kNoon + 60.0 * double(k)}; }

std::string clockOfSample(int64_t k) {
    return qv::formatString("%02lld:%02lld", (long long)((12 + k / 60) % 24), (long long)(k % 60));
}

class AxesTest : public testing::Test {
protected:
    Settings settings;
    CondenserState state;

    void resetRecords() {
        settings = Settings{};
        state = CondenserState{};
    }
    void setRawSamples(int64_t n) {
        state.rawLen = n;
        state.rawSampleTime.clear();
        for (int64_t k = 0; k < n; ++k) state.rawSampleTime.push_back(minuteSample(k));
    }
    // Ant sample k is raw sample rawOf[k].
    void setAntSamples(const std::vector<int64_t>& rawOf) {
        state.antRawIndex.assign(rawOf.begin(), rawOf.end());
        state.antLen = int64_t(rawOf.size());
        state.antSampleTicksValid = false;
    }
    void setAntIdentity(int64_t n) {
        std::vector<int64_t> rawOf;
        for (int64_t k = 0; k < n; ++k) rawOf.push_back(k);
        setRawSamples(n);
        setAntSamples(rawOf);
    }
};

TEST_F(AxesTest, SampleTimeLabelIndexesAndRounding) {
    struct Case {
        SampleTimeList times;
        int64_t index;
        const char* text;
    };
    const SampleTimeList three{{kDay, 3600.0}, {kDay, 7260.0}, {kDay, 10920.0}};
    const Case cases[] = {
        {three, 0, "01:00"},
        {three, -1, "03:02"},          // -1 counts from the end
        {three, -3, "01:00"},
        {three, 3, "??:??"},           // one past the end
        {three, -4, "??:??"},          // -(length + 1)
        {{}, -1, "??:??"},
        {{{kDay, 86399.9996}}, 0, "00:00"},                    // rounds into the next day
        {{{kDay, 13 * 3600 + 4 * 60 + 59.9996}}, 0, "13:05"},  // rounds to the next minute
        {{{kDay, 13 * 3600 + 4 * 60 + 59.9994}}, 0, "13:04"},
        {{{kDay, -0.4}}, 0, "23:59"},                          // the day before
        {{{kDay, NAN}}, 0, "??:??"},                           // no clock reading
        {{{kDay, INFINITY}}, 0, "??:??"},
        {{{kDay, 1e300}}, 0, "??:??"},                         // no 64-bit millisecond count
    };
    for (const Case& c : cases)
        EXPECT_EQ(sampleTimeLabel(c.times, c.index), c.text) << c.index << " " << c.times.size();
}

TEST_F(AxesTest, MjdDateTimeTextCases) {
    struct Case {
        double mjd;
        const char* text;
    };
    const Case cases[] = {
        {60000.5, "2023-02-25   12:00:00.000"},
        {60000.99999999, "2023-02-25   23:59:59.999"},
        {60000.999999999, "2023-02-26   00:00:00.000"},
        {0.0, "1858-11-17   00:00:00.000"},
        {40587.25, "1970-01-01   06:00:00.000"},
        {51603.0, "2000-02-29   00:00:00.000"},
        {-0.5, "1858-11-16   12:00:00.000"},
        {NAN, "nan"},  // no date
        {INFINITY, "nan"},
        {-INFINITY, "nan"},
        {1e30, "nan"},
    };
    for (const Case& c : cases) EXPECT_EQ(mjdDateTimeText(c.mjd), c.text) << c.mjd;
}

// Random instants over years 1 to 9999 against the calendar of Python's
// datetime, rounded to the millisecond the same way.
TEST_F(AxesTest, MjdDateTimeTextMatchesPythonCalendar) {
    std::mt19937_64 random(20240301);
    std::uniform_real_distribution<double> days(-678000.0, 2970000.0);
    std::ostringstream input, ours;
    for (int i = 0; i < 400; ++i) {
        double mjd = days(random);
        if (i % 4 == 0) mjd = std::floor(mjd);                  // midnight
        if (i % 4 == 1) mjd = std::floor(mjd) + 0.999999999;    // rounds into the next day
        input << qv::formatString("%.17g", mjd) << "\n";
        ours << mjdDateTimeText(mjd) << "\n";
    }
    const std::string inPath = "mjd_oracle_in.txt", outPath = "mjd_oracle_out.txt";
    std::ofstream(inPath) << input.str();
    const std::string script =
        "import datetime, math, sys\n"
        "out = []\n"
        "for line in open(sys.argv[1]):\n"
        "    mjd = float(line)\n"
        "    day = math.floor(mjd)\n"
        "    ms = math.floor((mjd - day) * 86400.0 * 1000.0 + 0.5)\n"
        "    day += ms // 86400000\n"
        "    ms %= 86400000\n"
        "    d = datetime.date(1858, 11, 17) + datetime.timedelta(days=day)\n"
        "    out.append('%04d-%02d-%02d   %02d:%02d:%02d.%03d' % (d.year, d.month, d.day, ms // 3600000,\n"
        "               ms // 60000 % 60, ms // 1000 % 60, ms % 1000))\n"
        "open(sys.argv[2], 'w').write('\\n'.join(out) + '\\n')\n";
    std::ofstream("mjd_oracle.py") << script;
    ASSERT_EQ(qvtest::runPythonOracle(std::filesystem::absolute("mjd_oracle.py").string(), {inPath, outPath}), 0);
    std::ifstream expected(outPath);
    std::stringstream text;
    text << expected.rdbuf();
    EXPECT_EQ(ours.str(), text.str());
}

TEST_F(AxesTest, RawAxisMovesLastTickOntoLastSample) {
    struct Case {
        int64_t rawLen;
        std::vector<double> ticks;
        bool lastLabelEmpty;
    };
    const Case cases[] = {
        {1026, {0, 200, 400, 600, 800, 1000, 1025}, true},  // 1000 / 1025 > 0.975
        {1000, {0, 200, 400, 600, 800, 999}, false},
        {1, {}, false},  // one sample: ticks over 0..1, the last moved to 0
    };
    for (const Case& c : cases) {
        resetRecords();
        setRawSamples(c.rawLen);
        qv::Axes axes;
        rawSampleAxisTicks(settings, state, axes, "Raw");
        const int64_t last = c.rawLen - 1;
        if (c.rawLen > 1) {
            EXPECT_EQ(axes.xTicks, c.ticks) << c.rawLen;
        }
        ASSERT_EQ(axes.xTickLabels.size(), axes.xTicks.size());
        EXPECT_EQ(axes.xTickLabels[0], "0  12:00");
        EXPECT_EQ(axes.xTickLabels.back().empty(), c.lastLabelEmpty) << c.rawLen;
        if (!c.lastLabelEmpty) {
            EXPECT_EQ(axes.xTickLabels.back(), qv::formatThousands(last) + "  " + clockOfSample(last));
        }
        EXPECT_EQ(axes.xLabel, "Raw Sample Number (last=" + qv::formatThousands(last) +
                                   ") with UTC Hour:Min (last=" + clockOfSample(last) + ")");
        EXPECT_EQ(axes.xTicksSet, 1);
        EXPECT_EQ(axes.xTickRotation, 45.0);
        EXPECT_EQ(axes.xTickLabelsRightAligned, 1);
        EXPECT_EQ(axes.xLimitsSet, 1);
        EXPECT_EQ(axes.xMin, 0.0);
        EXPECT_EQ(axes.xMax, double(last > 1 ? last : 1));
    }
    // Tick 200 carries sample 200's time, 15:20.
    resetRecords();
    setRawSamples(1026);
    qv::Axes axes;
    rawSampleAxisTicks(settings, state, axes, "RawRaw");
    EXPECT_EQ(axes.xTickLabels[1], "200  15:20");
    EXPECT_EQ(axes.xTickLabels[5], "1,000  04:40");
    EXPECT_EQ(axes.xLabel.rfind("RawRaw Sample Number (last=1,025)", 0), 0u);
}

// The tick before the last may lie at 0.975 of the last sample number and
// keep the last label; beyond that the last label is dropped.
TEST(AxesCrowding, LastLabelDropsBeyondTheCrowdingFraction) {
    struct Case {
        std::vector<double> ticks;
        int64_t last;
        bool crowded;
    };
    const Case cases[] = {
        {{0, 780, 800}, 800, false},  // exactly 0.975
        {{0, 781, 800}, 800, true},
        {{0, 39, 40}, 40, false},
        {{0, 975, 1000}, 1000, false},
        {{0, 976, 1000}, 1000, true},
        {{800}, 800, false},  // a single tick has nothing to crowd
        {{0, 0}, 0, false},   // no sample number above 0
    };
    for (const Case& c : cases) EXPECT_EQ(lastTickCrowded(c.ticks, c.last), c.crowded) << c.ticks[0] << " " << c.last;
}

TEST_F(AxesTest, RawAxisShowsRawSampleNumbers) {
    // One window of -qvMerkRawSamplesUseL offsets every number.
    setRawSamples(401);
    settings.qvMerkRawSamplesUseL = {500, 900};
    qv::Axes axes;
    rawSampleAxisTicks(settings, state, axes, "Raw");
    EXPECT_EQ(axes.xTickLabels[0], "500  12:00");
    EXPECT_NE(axes.xLabel.find("(last=900)"), std::string::npos);
    // Two windows: rawSampleNumber holds the true numbers.
    setRawSamples(20);
    settings.qvMerkRawSamplesUseL = {0, 9, 100, 109};
    for (int64_t k = 0; k < 20; ++k) state.rawSampleNumber.push_back(k < 10 ? k : 90 + k);
    rawSampleAxisTicks(settings, state, axes, "Raw");
    EXPECT_EQ(axes.xTickLabels[0], "0  12:00");
    EXPECT_NE(axes.xLabel.find("(last=109)"), std::string::npos);
}

TEST_F(AxesTest, AntAxisDropsTicksOutsideTheSamples) {
    setAntIdentity(101);
    qv::Axes axes;
    antSampleAxisTicks(settings, state, axes);
    EXPECT_EQ(axes.xTicks, (std::vector<double>{0, 20, 40, 60, 80, 100, 100}));
    ASSERT_EQ(axes.xTickLabels.size(), 7u);
    EXPECT_EQ(axes.xTickLabels[0], "0  12:00");
    EXPECT_EQ(axes.xTickLabels[5], "100  13:40");
    EXPECT_EQ(axes.xTickLabels[6], "");  // the tick before lies on the last sample
    EXPECT_EQ(axes.xLabel, "Ant Sample Number (last=100) with UTC Hour:Min (last=13:40)");
    EXPECT_EQ(axes.xTicksSet, 1);
    EXPECT_EQ(axes.xLimitsSet, 0);  // the data limits give the range
    EXPECT_EQ(axes.xTickRotation, 45.0);
    EXPECT_EQ(axes.xTickLabelsRightAligned, 1);
}

TEST_F(AxesTest, AntAxisTruncatesTicksTowardZero) {
    // Two samples: the tick at -0.2 stays and names sample 0.
    setAntIdentity(2);
    qv::Axes axes;
    antSampleAxisTicks(settings, state, axes);
    ASSERT_GE(axes.xTicks.size(), 2u);
    EXPECT_NEAR(axes.xTicks[0], -0.2, 1e-12);
    EXPECT_EQ(axes.xTickLabels[0], "0  12:00");
    EXPECT_EQ(axes.xTicks.back(), 1.0);
    EXPECT_EQ(axes.xTickLabels.back(), "");  // 1.0 / 1 > 0.975

    // One sample: every tick from -0.06 to 0.06 names sample 0, the last too.
    resetRecords();
    setAntIdentity(1);
    antSampleAxisTicks(settings, state, axes);
    ASSERT_GE(axes.xTicks.size(), 3u);
    EXPECT_EQ(axes.xTicks.back(), 0.0);
    for (size_t i = 0; i < axes.xTicks.size(); ++i) {
        EXPECT_LE(std::fabs(axes.xTicks[i]), 0.06 + 1e-12);
        EXPECT_EQ(axes.xTickLabels[i], "0  12:00") << i;
    }
}

TEST_F(AxesTest, AntAxisShowsRawNumberAndTimeOfEachAntSample) {
    // Even raw samples are Ant samples, odd ones REF samples.
    setRawSamples(40);
    std::vector<int64_t> rawOf;
    for (int64_t k = 0; k < 20; ++k) rawOf.push_back(2 * k);
    setAntSamples(rawOf);
    settings.qvMerkRawDispIndex = 1;
    qv::Axes axes;
    antSampleAxisTicks(settings, state, axes);
    bool found = false;
    for (size_t i = 0; i < axes.xTicks.size(); ++i) {
        if (axes.xTicks[i] != 10.0) continue;
        EXPECT_EQ(axes.xTickLabels[i], "20  10  12:20");
        found = true;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(axes.xLabel, "Raw Sample Number + Ant Sample Number (last=19) with UTC Hour:Min (last=12:38)");
}

TEST_F(AxesTest, AntAxisCacheIsKeptUntilCleared) {
    setAntIdentity(101);
    qv::Axes first;
    antSampleAxisTicks(settings, state, first);
    // A pluck that forgot to clear the flag would show the old axis: the cache
    // is reused while the flag is set...
    state.antLen = 11;
    qv::Axes cached;
    antSampleAxisTicks(settings, state, cached);
    EXPECT_EQ(cached.xTicks, first.xTicks);
    EXPECT_EQ(cached.xLabel, first.xLabel);
    // ...and recomputed for the new sample count once it is cleared.
    state.antSampleTicksValid = false;
    qv::Axes fresh;
    antSampleAxisTicks(settings, state, fresh);
    EXPECT_EQ(fresh.xTicks.back(), 10.0);
    EXPECT_EQ(fresh.xLabel, "Ant Sample Number (last=10) with UTC Hour:Min (last=12:10)");
}

TEST_F(AxesTest, AntSampleWithoutClockReadingShowsQuestionMarks) {
    setAntIdentity(3);
    state.rawSampleTime[2].seconds = NAN;  // no clock reading
    state.antRawIndex[1] = 99;             // no such raw sample
    qv::Axes axes;
    antSampleAxisTicks(settings, state, axes);
    EXPECT_EQ(axes.xLabel, "Ant Sample Number (last=2) with UTC Hour:Min (last=??:?" "?)");
    const SampleTimeList times = antSampleTimes(state);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(sampleTimeLabel(times, 0), "12:00");
    EXPECT_EQ(sampleTimeLabel(times, 1), "??:??");
    EXPECT_EQ(antSampleRawNumber(settings, state, 1), 99);
}

}  // namespace
}  // namespace qvmerk
