// What the condenser's plot routines put into their figures: per-sample
// plots, heat maps, spectra by frequency and the downsampled spectra.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "condenser/core/settings.h"
#include "condenser/core/spectra_stats.h"
#include "condenser/core/state.h"
#include "condenser/plots/plot_axes.h"
#include "condenser/plots/plot_heatmap.h"
#include "condenser/plots/plot_sample.h"
#include "condenser/plots/plot_spectra.h"
#include "condenser/plots/raw_plots.h"
#include "plot/plot_context.h"
#include "plot/png_writers.h"
#include "runtime/text.h"

namespace qvmerk {
namespace {

using Values = std::vector<double>;

// Equal, NaN equal to NaN.
bool sameValues(const Values& a, const Values& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
    return true;
}

std::string text(const Values& v) {
    std::string s;
    for (double x : v) s += qv::formatFloatRepr(x) + " ";
    return s;
}

SpectraMatrix matrixOf(int64_t rows, int64_t bins, const Values& values) {
    SpectraMatrix m;
    m.rows = rows;
    m.rowLength = bins;
    m.values = values;
    return m;
}

// Every test starts from the defaults, in a folder of its own for the PNG files.
class PlotsTest : public testing::Test {
protected:
    Settings settings;
    CondenserState state;
    qv::PlotContext plots;

    void resetRecords() {
        settings = Settings{};
        state = CondenserState{};
    }
    // Times of minute samples from 12:00, Ant sample k = raw sample k.
    void setSamples(int64_t n) {
        state.rawLen = n;
        state.antLen = n;
        state.rawSampleTime.clear();
        state.antRawIndex.clear();
        for (int64_t k = 0; k < n; ++k) {
            state.rawSampleTime.push_back(SampleTime{60000, 43200.0 + 60.0 * double(k)});
            state.antRawIndex.push_back(k);
        }
    }
    qv::Figure heatMapOf(const SpectraMatrix& m, const char* file, const char* xName, bool markMaxima = false) {
        return newSpectraHeatMapFigure(settings, state, plots, file, m, xName, m.rows - 1, "Ant:  Doppler",
                                       markMaxima, false);
    }

    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::current_path() / (std::string("work_") + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        qv::joinAllPngWriters(plots.writers);
        std::filesystem::current_path(home_);
    }
    std::filesystem::path dir_, home_;
};


TEST_F(PlotsTest, ValueSummaryAndGapFilling) {
    struct SummaryCase {
        Values values;
        double max, avg, min;
    };
    const SummaryCase summaries[] = {
        {{1, 2, 3, 6}, 6, 3, 1},
        {{}, -INFINITY, NAN, INFINITY},
        {{1, NAN, 3}, NAN, NAN, NAN},
    };
    for (const SummaryCase& c : summaries) {
        const ValueSummary s = summarizeValues(c.values);
        EXPECT_TRUE(sameValues({s.max, s.avg, s.min}, {c.max, c.avg, c.min})) << text(c.values);
    }
    struct GapCase {
        Values in, out;
    };
    const GapCase gaps[] = {
        {{NAN, 5, NAN, NAN, 7}, {5, 5, 5, 5, 7}},
        {{NAN, NAN, 3}, {NAN, NAN, 3}},  // only one leading NaN takes the second value
        {{NAN}, {NAN}},
        {{1, NAN}, {1, 1}},
    };
    for (const GapCase& c : gaps) {
        Values v = c.in;
        fillSeriesGaps(v);
        EXPECT_TRUE(sameValues(v, c.out)) << text(c.in) << "-> " << text(v);
    }
}

TEST_F(PlotsTest, RawMeansBySampleAndByBin) {
    state.raw = matrixOf(3, 2, {1, 3, 5, NAN, 2, 2});
    EXPECT_TRUE(sameValues(sampleMeans(state.raw), {2, NAN, 2}));
    EXPECT_TRUE(sameValues(byFreqAverage(state.raw), {8.0 / 3.0, NAN}));
    state.raw = matrixOf(0, 2, {});
    EXPECT_TRUE(sameValues(byFreqAverage(state.raw), {NAN, NAN}));  // no samples
    EXPECT_TRUE(sampleMeans(state.raw).empty());
}

TEST_F(PlotsTest, SigProgTraceStaysInItsBand) {
    qv::Axes axes;
    addSigProgTrace(axes, DoubleArray{0, 0, 0, 10}, 400, "blue");  // mean 2.5: the top reaches 93
    addSigProgTrace(axes, DoubleArray{4, 4, 4}, 1000, "red");       // constant: flat on its offset
    addSigProgTrace(axes, DoubleArray{-10, 0, 0, 0}, 200, "red");   // the bottom reaches -93
    ASSERT_EQ(axes.lines.size(), 3u);
    EXPECT_TRUE(sameValues(axes.lines[0].y, {400 - 31, 400 - 31, 400 - 31, 400 + 93}));
    EXPECT_TRUE(sameValues(axes.lines[1].y, {1000, 1000, 1000}));
    EXPECT_TRUE(sameValues(axes.lines[2].y, {200 - 93, 200 + 31, 200 + 31, 200 + 31}));
    EXPECT_TRUE(axes.lines[0].x.empty());
}

bool sameColor(const qv::ColorRgb& a, const char* name) {
    const qv::ColorRgb b = qv::colorByName(name);
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

TEST_F(PlotsTest, BySamplePrintsItsLinesAndChoosesTheYRange) {
    setSamples(3);
    state.dataFileName = "obs/x.txt";
    state.plotCountdown = 50;
    state.qvMerkPlotRequestedL = {110};
    testing::internal::CaptureStdout();
    plotBySampleIfRequested(settings, state, plots, 110, "qvMerk110antAvg.png", {1, 2, 6}, "blue",
                            "Ant Antenna Spectrum Average", 0, 0);
    plotBySampleIfRequested(settings, state, plots, 111, "qvMerk111antMax.png", {1, 2, 6}, "blue",
                            "Ant Antenna Spectrum Maximum", 0, 0);
    plotBySampleIfRequested(settings, state, plots, 110, "qvMerk110antAvg.png", {1, NAN, 6}, "blue",
                            "Ant Antenna Spectrum Average", 0, 0);
    qv::joinAllPngWriters(plots.writers);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n  obs/x.txt  49 plotting qvMerk110antAvg.png ================================\n"
              "                         Max = 6.0\n"
              "                         Avg = 3.0\n"
              "                         Min = 1.0\n"
              // 111 is not requested: counted, not drawn
              "\n  obs/x.txt  47 plotting qvMerk110antAvg.png ================================\n"
              "                         Max = nan\n"
              "                         Avg = nan\n"
              "                         Min = nan\n");
    EXPECT_TRUE(std::filesystem::exists("qvMerk110antAvg.png"));
    EXPECT_FALSE(std::filesystem::exists("qvMerk111antMax.png"));

    struct LimitCase {
        double yMin, yMax;
        Values limits;
    };
    const LimitCase limits[] = {
        {0, 0, {}},           // equal: the data's range
        {-90, 90, {-90, 90}},
        {NAN, NAN, {NAN, NAN}},  // a NaN counts as differing
        {1, NAN, {1, NAN}},
    };
    for (const LimitCase& c : limits)
        EXPECT_TRUE(sameValues(bySampleYLimits(c.yMin, c.yMax), c.limits)) << c.yMin << " " << c.yMax;
}

TEST_F(PlotsTest, RawAntRefSeriesOrderColoursAndGaps) {
    setSamples(4);
    state.raw = matrixOf(4, 2, {1, 3, 5, 7, 2, 2, 0, 4});  // means 2, 6, 2, 2
    state.antMask = {1, 0, 1, 1};
    state.refMask = {0, 1, 0, 0};
    settings.qvMerkRawSamplesUseL = {0, 3};
    qv::Figure f = newRawAntRefAvgFigure(settings, state, plots);
    const qv::Axes& a = f.axes;
    ASSERT_EQ(a.lines.size(), 3u);
    const char* colors[3] = {"g", "violet", "b"};  // blue drawn last, over the green
    const Values ys[3] = {{2, 6, 2, 2}, {6, 6, 6, 6}, {2, 2, 2, 2}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(sameColor(a.lines[i].color, colors[i])) << i;
        EXPECT_EQ(a.lines[i].markerKind, 1);
        EXPECT_EQ(a.lines[i].markerSize, 25.0);
        EXPECT_EQ(a.lines[i].showLine, 1);
        EXPECT_TRUE(sameValues(a.lines[i].y, ys[i])) << i << ": " << text(a.lines[i].y);
    }
    EXPECT_EQ(a.yLabel, "Last Raw Spectrum Average   (Ant = blue, Ref = violet)\n\n qvMerkRawSamplesUseL = [0, 3]");
    EXPECT_EQ(a.xLabel, "Raw Sample Number (last=3) with UTC Hour:Min (last=12:03)");
}

TEST_F(PlotsTest, SecondsBetweenStatisticsAndLimits) {
    // Gaps of 10, 10, 12 and 1001 seconds (a little off after the round trip
    // through days, so the halves in the statistics are kept clear of .5).
    setSamples(5);
    const double offsets[5] = {0, 10, 20, 32, 1033};
    for (int k = 0; k < 5; ++k) state.rawSampleTime[size_t(k)].seconds = 43200.0 + offsets[k];

    qv::Figure raw = newSecondsBetweenFigure(state, plots, "h.png", nullptr, "g", "Raw", 5);
    EXPECT_EQ(raw.axes.yLabel, "Seconds Between 5 Raw Samples\n\nMedian=11  Mean=258  Span=991");
    ASSERT_EQ(raw.axes.lines.size(), 1u);
    EXPECT_EQ(raw.axes.lines[0].markerKind, 1);
    EXPECT_EQ(raw.axes.xMax, 3.0);
    EXPECT_EQ(raw.axes.yLimitsSet, 1);  // the range above 400 s is cut for "Raw"
    EXPECT_EQ(raw.axes.yMax, 400.0);

    const qv::ByteArray all{1, 1, 1, 1, 1};
    qv::Figure ant = newSecondsBetweenFigure(state, plots, "i.png", &all, "b", "AntRaw", 5);
    EXPECT_EQ(ant.axes.yLimitsSet, 0);  // not for "AntRaw"

    // Three kept samples: two gaps, x range 0..1.
    const qv::ByteArray three{1, 1, 0, 1, 0};
    qv::Figure few = newSecondsBetweenFigure(state, plots, "i.png", &three, "b", "AntRaw", 3);
    EXPECT_EQ(few.axes.xMax, 1.0);
    ASSERT_EQ(few.axes.lines[0].y.size(), 2u);
    EXPECT_NEAR(few.axes.lines[0].y[0], 10.0, 1e-5);
    EXPECT_NEAR(few.axes.lines[0].y[1], 22.0, 1e-5);

    // One kept sample: the warning text instead of a line.
    const qv::ByteArray one{0, 0, 1, 0, 0};
    qv::Figure none = newSecondsBetweenFigure(state, plots, "i.png", &one, "b", "AntRaw", 1);
    EXPECT_TRUE(none.axes.lines.empty());
    ASSERT_EQ(none.axes.texts.size(), 1u);
    EXPECT_EQ(none.axes.texts[0].text, "      Warning: Can not create this plot with less than 2 samples");
    EXPECT_EQ(none.axes.yLabel, "Seconds Between 1 AntRaw Samples\n\n");
    EXPECT_EQ(none.axes.xLimitsSet + none.axes.yLimitsSet, 2);
}


TEST_F(PlotsTest, HeatMapXTicksBySampleCountAndDriftScan) {
    struct Case {
        int64_t samples;
        const char* file;
        size_t tickCount;
        double lastTick;
        std::vector<std::string> firstLabels;
        const char* xLabel;
    };
    const Case cases[] = {
        {27, "qvMerk007ant.png", 27, 26.5, {"0  12:00", "1  12:01"}, nullptr},
        {28, "qvMerk007ant.png", 14, 26.5, {"0  12:00", "2  12:02"}, nullptr},
        {721, "qvMerk089antRBTVTIRa.png", 28, 702.5, {"0.0", "0.9", "1.7"}, "Right Ascension (Hours)"},
        {721, "qvMerk099antTVTMaxIGLon.png", 28, 702.5, {"0", "13", "26"}, "Galactic Longitude (Degrees)"},
    };
    for (const Case& c : cases) {
        resetRecords();
        setSamples(c.samples);
        settings.qvMerkRawDispIndex = 1;  // never changes the drift-scan label
        const SpectraMatrix m = matrixOf(c.samples, 2, Values(size_t(c.samples * 2), 1.0));
        qv::Figure f = heatMapOf(m, c.file, "Ant");
        const qv::Axes& a = f.axes;
        EXPECT_EQ(a.xTicks.size(), c.tickCount) << c.file << c.samples;
        EXPECT_EQ(a.xTicks.front(), 0.5);
        EXPECT_EQ(a.xTicks.back(), c.lastTick);
        for (size_t i = 0; i < c.firstLabels.size(); ++i) EXPECT_EQ(a.xTickLabels[i], c.firstLabels[i]) << c.file;
        if (c.xLabel != nullptr) {
            EXPECT_EQ(a.xLabel, c.xLabel);
        }
        EXPECT_EQ(a.xTickRotation, 90.0);
        EXPECT_EQ(a.frame, 0);
        EXPECT_EQ(a.xMax, double(c.samples));
    }
}

TEST_F(PlotsTest, HeatMapImageIsTransposedWithTheDataColourRange) {
    setSamples(3);
    // Sample s, bin b holds 10 s + b; one NaN.
    SpectraMatrix m = matrixOf(3, 2, {0, 1, 10, NAN, 20, 21});
    qv::Figure f = heatMapOf(m, "qvMerk007ant.png", "Ant");
    ASSERT_EQ(f.axes.images.size(), 1u);
    const qv::HeatImage& image = f.axes.images[0];
    EXPECT_EQ(image.nx, 3);
    EXPECT_EQ(image.ny, 2);
    EXPECT_TRUE(sameValues(image.values, {0, 10, 20, 1, NAN, 21}));
    EXPECT_EQ(image.x1, 3.0);
    EXPECT_EQ(image.y1, 2.0);
    EXPECT_EQ(image.interpolate, 0);
    EXPECT_EQ(image.vMin, 0.0);  // NaN takes no part in the range
    EXPECT_EQ(image.vMax, 21.0);
    EXPECT_EQ(f.axes.colorBar, 1);
    EXPECT_EQ(f.axes.colorBarMax, 21.0);

    struct RangeCase {
        Values fixed;
        double dataMin, dataMax, vMin, vMax;
    };
    const RangeCase ranges[] = {
        {{0, 0}, 2, 5, 2, 5},
        {{1.0, 0}, 2, 5, 1.0, 5},       // only the lower bound fixed
        {{-1, 1.4}, 2, 5, 2, 1.4},      // a bound of 0 or below comes from the data
        {{0, 0}, INFINITY, -INFINITY, 0, 1},  // no value: 0..1
        {{3, 0}, INFINITY, -INFINITY, 3, 1},
    };
    for (const RangeCase& c : ranges) {
        settings.qvMerkHeatVMinMaxL = c.fixed;
        const HeatRange r = heatColourRange(settings.qvMerkHeatVMinMaxL, c.dataMin, c.dataMax);
        EXPECT_EQ(r.vMin, c.vMin) << text(c.fixed);
        EXPECT_EQ(r.vMax, c.vMax) << text(c.fixed);
    }
}

TEST_F(PlotsTest, HeatMapMaximaMarkers) {
    setSamples(3);
    // Sample 0: a tie at 7 keeps bin 1; sample 1: NaN in bin 0 keeps bin 0;
    // sample 2 holds the overall maximum 9 twice.
    SpectraMatrix m = matrixOf(3, 4, {1, 7, 7, 2, NAN, 3, 5, 4, 9, 0, 9, NAN});
    qv::Figure f = heatMapOf(m, "qvMerk017antMax.png", "Ant", true);
    ASSERT_EQ(f.axes.lines.size(), 2u);
    const qv::LineSeries& perSample = f.axes.lines[0];
    EXPECT_TRUE(perSample.x.empty());
    EXPECT_TRUE(sameValues(perSample.y, {1, 0, 0}));
    EXPECT_EQ(perSample.showLine, 0);
    EXPECT_NEAR(perSample.markerSize, 8.333333, 1e-5);
    const qv::LineSeries& overall = f.axes.lines[1];
    EXPECT_TRUE(sameValues(overall.x, {2, 2}));
    EXPECT_TRUE(sameValues(overall.y, {0, 2}));
    EXPECT_NEAR(overall.markerSize, 41.66667, 1e-4);
    EXPECT_EQ(overall.color.r, qv::colorByName("y").r);

    // A flat matrix marks every cell.
    SpectraMatrix flat = matrixOf(3, 4, Values(12, 2.0));
    f = heatMapOf(flat, "qvMerk017antMax.png", "Ant", true);
    EXPECT_EQ(f.axes.lines[1].x.size(), 12u);
}

// Bit patterns, so that -0 differs from 0 and NaN equals NaN.
std::vector<uint64_t> bitsOf(const Values& values) {
    std::vector<uint64_t> bits;
    for (double v : values) bits.push_back(std::bit_cast<uint64_t>(v));
    return bits;
}

TEST_F(PlotsTest, HeatMapRangeAndMaximaAreTheSameOnAnyNumberOfThreads) {
    // 3000 samples x 70 bins spans several pieces and a part tile of bins.
    const int64_t rows = 3000, bins = 70;
    SpectraMatrix m = qv::newSpectraMatrix(bins, rows);
    uint64_t seed = 12345;
    for (double& v : m.values) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        v = 1.0 + double(seed >> 40) / double(1 << 20);
    }
    for (int64_t s = 0; s < rows; s += 97) m.at(s, s % bins) = NAN;
    m.at(700, 0) = NAN;  // a NaN first bin keeps bin 0
    // Tile order meets the -0 of sample 5, bin 3 before the 0 of sample 0,
    // bin 65; both are smaller than every other value.
    m.at(0, 65) = 0.0;
    m.at(5, 3) = -0.0;
    m.at(2500, 10) = -0.0;
    // The largest value three times, in different pieces.
    for (int64_t s : {40, 1500, 2999}) m.at(s, 69) = 1e9;

    const SpectraValueRange one = spectraValueRange(m, 1);
    EXPECT_EQ(one.min, 0.0);
    EXPECT_TRUE(std::signbit(one.min));
    EXPECT_EQ(one.max, 1e9);
    const SpectraMaxima oneMaxima = spectraMaxima(m, 1);
    EXPECT_TRUE(sameValues(oneMaxima.overallSamples, {40, 1500, 2999}));
    EXPECT_TRUE(sameValues(oneMaxima.overallBins, {69, 69, 69}));
    EXPECT_EQ(oneMaxima.bestBins[700], 0.0);
    for (int32_t threads : {2, 3, 7, 16}) {
        const SpectraValueRange many = spectraValueRange(m, threads);
        EXPECT_EQ(bitsOf({many.min, many.max}), bitsOf({one.min, one.max})) << threads;
        const SpectraMaxima maxima = spectraMaxima(m, threads);
        EXPECT_EQ(bitsOf(maxima.bestBins), bitsOf(oneMaxima.bestBins)) << threads;
        EXPECT_EQ(bitsOf(maxima.overallSamples), bitsOf(oneMaxima.overallSamples)) << threads;
        EXPECT_EQ(bitsOf(maxima.overallBins), bitsOf(oneMaxima.overallBins)) << threads;
    }

    // All values at most 0: the first 0 met (here -0) is the largest, and
    // every zero of either sign is marked; all NaN gives no range.
    SpectraMatrix low = qv::newSpectraMatrix(bins, rows, -1.0);
    low.at(2000, 1) = -0.0;
    low.at(2100, 1) = 0.0;
    SpectraMatrix nan = qv::newSpectraMatrix(bins, rows, NAN);
    for (int32_t threads : {1, 5}) {
        const SpectraValueRange lowRange = spectraValueRange(low, threads);
        EXPECT_EQ(bitsOf({lowRange.min, lowRange.max}), bitsOf({-1.0, -0.0})) << threads;
        EXPECT_TRUE(sameValues(spectraMaxima(low, threads).overallSamples, {2000, 2100})) << threads;
        const SpectraValueRange none = spectraValueRange(nan, threads);
        EXPECT_EQ(bitsOf({none.min, none.max}), bitsOf({INFINITY, -INFINITY})) << threads;
        EXPECT_TRUE(spectraMaxima(nan, threads).overallSamples.empty()) << threads;
    }
}

TEST_F(PlotsTest, SampleStatisticsAndDownsampledRowsAreTheSameOnAnyNumberOfThreads) {
    // 2500 rows: 25 groups of 100, and sampleMeans pieces of 1024 rows.
    const int64_t rows = 2500, bins = 9;
    SpectraMatrix m = qv::newSpectraMatrix(bins, rows);
    uint64_t seed = 99;
    for (double& v : m.values) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        v = double(int64_t(seed >> 33) % 2001 - 1000) / 7.0;
    }
    // Signed zeros whose order decides a maximum: 0 then -0 keeps -0 in
    // group 0, -0 then 0 keeps 0 in group 1; every other value is below 0.
    for (int64_t r = 0; r < 200; ++r) m.at(r, 2) = -1.0;
    m.at(3, 2) = 0.0;
    m.at(4, 2) = -0.0;
    m.at(103, 2) = -0.0;
    m.at(104, 2) = 0.0;
    m.at(1700, 5) = NAN;  // a NaN mean and a NaN-following maximum
    m.at(1800, 0) = -0.0;
    // Across the 1024-row pieces of the bin maxima: -0 before 0 keeps -0 in
    // column 8; the last of two NaNs of different payloads stays in column 7.
    for (int64_t r = 0; r < rows; ++r) m.at(r, 8) = -2.0;
    m.at(1000, 8) = -0.0;
    m.at(1030, 8) = 0.0;
    m.at(2100, 8) = 0.0;
    m.at(500, 7) = std::bit_cast<double>(0x7ff8000000000001ull);
    m.at(2047, 7) = std::bit_cast<double>(0x7ff8000000000002ull);
    // A row of -0 has the mean +0: the running sum starts at +0.
    for (int64_t b = 0; b < bins; ++b) m.at(2400, b) = -0.0;

    const Values means = sampleMeans(m, 1);
    const Values rowMaxima = sampleMaxima(m, 1);
    const Values binMaxima = byFreqMaximum(m, 1);
    EXPECT_TRUE(std::isnan(means[1700]));
    EXPECT_TRUE(std::isnan(rowMaxima[1700]));
    EXPECT_TRUE(std::isnan(binMaxima[5]));
    EXPECT_EQ(bitsOf({means[2400]}), bitsOf({0.0}));
    // The bin maxima are those of one pass over the rows in order.
    Values rowOrder(size_t(bins), -INFINITY);
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t b = 0; b < bins; ++b)
            if (std::isnan(m.at(r, b)) || m.at(r, b) > rowOrder[size_t(b)]) rowOrder[size_t(b)] = m.at(r, b);
    EXPECT_EQ(bitsOf(binMaxima), bitsOf(rowOrder));
    EXPECT_TRUE(std::signbit(binMaxima[8]));
    EXPECT_EQ(std::bit_cast<uint64_t>(binMaxima[7]), 0x7ff8000000000002ull);
    int64_t step = 0;
    const SpectraMatrix maxOne = downsampleRows(m, true, step, 1);
    EXPECT_EQ(step, 25);
    const SpectraMatrix avgOne = downsampleRows(m, false, step, 1);
    ASSERT_EQ(maxOne.rows, 100);
    EXPECT_TRUE(std::signbit(maxOne.at(0, 2)));
    EXPECT_FALSE(std::signbit(maxOne.at(4, 2)));
    for (int32_t threads : {2, 3, 16}) {
        EXPECT_EQ(bitsOf(sampleMeans(m, threads)), bitsOf(means)) << threads;
        EXPECT_EQ(bitsOf(sampleMaxima(m, threads)), bitsOf(rowMaxima)) << threads;
        EXPECT_EQ(bitsOf(byFreqMaximum(m, threads)), bitsOf(binMaxima)) << threads;
        int64_t manyStep = 0;
        EXPECT_EQ(bitsOf(downsampleRows(m, true, manyStep, threads).values), bitsOf(maxOne.values)) << threads;
        EXPECT_EQ(bitsOf(downsampleRows(m, false, manyStep, threads).values), bitsOf(avgOne.values)) << threads;
        EXPECT_EQ(manyStep, step);
    }
}

TEST_F(PlotsTest, HeatMapAxisTexts) {
    setSamples(4);
    state.freqBinQty = 1024;
    state.fileFreqBinQty = 1024;
    state.rawLen = 4;
    state.dopplerLabels = {"-1.0", "a", "b"};
    SpectraMatrix m = matrixOf(4, 1024, Values(4 * 1024, 1.0));

    // Doppler labels: 26 ticks at k * N / 24, missing labels empty.
    qv::Figure f = heatMapOf(m, "qvMerk007ant.png", "Ant");
    EXPECT_EQ(f.axes.yLabel, "Ant:  Doppler");
    ASSERT_EQ(f.axes.yTicks.size(), 26u);
    EXPECT_EQ(f.axes.yTicks[24], 1024.0);
    EXPECT_EQ(f.axes.yTickLabels[0], "-1.0");
    EXPECT_EQ(f.axes.yTickLabels[3], "");
    EXPECT_EQ(f.axes.xLabel, "Ant Sample Number (last=3) with UTC Hour:Min (last=12:03)");

    settings.qvMerkDispFreqBin = 2;
    f = heatMapOf(m, "qvMerk007ant.png", "Ant");
    EXPECT_EQ(f.axes.yLabel, "Ant:  Doppler:  Frequency Bandwidth Fraction");
    ASSERT_EQ(f.axes.yTicks.size(), 33u);
    EXPECT_EQ(f.axes.yTickLabels.front(), "0.00");
    EXPECT_EQ(f.axes.yTickLabels.back(), "1.00");

    settings.qvMerkDispFreqBin = 1;
    settings.qvMerkRawDispIndex = 1;
    f = newSpectraHeatMapFigure(settings, state, plots, "qvMerk000rawRaw.png", m, "RawRaw", 3, "RawRaw", false, true);
    EXPECT_EQ(f.axes.yTickLabels[1], "32");
    EXPECT_EQ(f.axes.xLabel.rfind("Raw Sample Number + Ant Sample Number (last=3)", 0), 0u);
    f = newSpectraHeatMapFigure(settings, state, plots, "qvMerk001raw.png", m, "Raw", 3, "Raw", false, true);
    EXPECT_EQ(f.axes.xLabel.rfind("Raw Sample Number (last=3)", 0), 0u);
}

TEST_F(PlotsTest, HeatMapOfManySamplesKeepsTheColumnsDrawn) {
    // 20,000 samples of 8 bins: far more samples than pixel columns.
    const int64_t n = 20000, bins = 8;
    setSamples(n);
    Values values;
    for (int64_t s = 0; s < n; ++s)
        for (int64_t b = 0; b < bins; ++b) values.push_back(std::sin(double(s) * 0.01) * double(b) + double(s % 7));
    values[size_t(7 * bins + 3)] = 1e6;  // the colour range is the whole matrix's
    SpectraMatrix m = matrixOf(n, bins, values);
    qv::Figure f = heatMapOf(m, "qvMerk007ant.png", "Ant");
    ASSERT_EQ(f.axes.images.size(), 1u);
    const qv::HeatImage& image = f.axes.images[0];
    EXPECT_EQ(image.nx, n);
    EXPECT_EQ(image.vMax, 1e6);
    ASSERT_FALSE(image.keptColumns.empty());
    EXPECT_LT(image.keptColumns.size(), 3000u);
    ASSERT_EQ(image.values.size(), image.keptColumns.size() * size_t(bins));
    // The same picture as the whole transposed matrix.
    qv::Figure whole = f;
    whole.axes.images[0].keptColumns.clear();
    whole.axes.images[0].values.clear();
    for (int64_t b = 0; b < bins; ++b)
        for (int64_t s = 0; s < n; ++s) whole.axes.images[0].values.push_back(values[size_t(s * bins + b)]);
    qv::Canvas a, b;
    qv::drawFigure(a, f);
    qv::drawFigure(b, whole);
    EXPECT_TRUE(a.rgb == b.rgb);
}

TEST_F(PlotsTest, HeatMapOfNoSamplesIsEmptyAxes) {
    SpectraMatrix none = matrixOf(0, 16, {});
    qv::Figure f =
        newSpectraHeatMapFigure(settings, state, plots, "qvMerk027ref.png", none, "Ref", -1, "Ref", true, false);
    EXPECT_TRUE(f.axes.images.empty());
    EXPECT_TRUE(f.axes.xTicks.empty());
    EXPECT_TRUE(f.axes.lines.empty());
    EXPECT_EQ(f.axes.xMax, 1.0);
    EXPECT_EQ(f.axes.yMax, 1.0);
    EXPECT_EQ(f.axes.colorBarMin, 0.0);  // no value: the colour range is 0..1
    EXPECT_EQ(f.axes.colorBarMax, 1.0);
    // A matrix whose values fall short of its rows is drawn from its whole rows.
    SpectraMatrix torn = matrixOf(5, 4, Values(10, 1.0));
    setSamples(5);
    f = newSpectraHeatMapFigure(settings, state, plots, "qvMerk007ant.png", torn, "Ant", 4, "Ant", true, false);
    EXPECT_EQ(f.axes.images[0].nx, 2);
}

TEST_F(PlotsTest, DownsampleRowsGroupsAndRemainders) {
    struct Case {
        int64_t samples;
        int64_t step;
        int64_t rows;
    };
    // step = ceil(S / 100); the last group takes what remains.
    const Case cases[] = {{1, 1, 1}, {99, 1, 99}, {100, 1, 100}, {101, 2, 51}, {199, 2, 100}, {200, 2, 100},
                          {250, 3, 84}, {0, 1, 0}};
    for (const Case& c : cases) {
        Values v;
        for (int64_t s = 0; s < c.samples; ++s) v.insert(v.end(), {double(s), -double(s)});
        int64_t step = -1;
        const SpectraMatrix out = downsampleRows(matrixOf(c.samples, 2, v), false, step);
        EXPECT_EQ(step, c.step) << c.samples;
        EXPECT_EQ(out.rows, c.rows) << c.samples;
        EXPECT_EQ(out.rowLength, 2);
        if (c.rows < 1) continue;
        // Group means; the last group of 250 rows is row 249 alone.
        const int64_t lastFirst = (c.rows - 1) * c.step;
        const double lastMean = (double(lastFirst) + double(c.samples - 1)) / 2.0;
        EXPECT_EQ(out.at(c.rows - 1, 0), lastMean) << c.samples;
        EXPECT_EQ(out.at(c.rows - 1, 1), -lastMean) << c.samples;
    }
    // The running maximum takes a NaN and lets a later value replace it.
    Values v(202, 0.0);
    v[0] = 1, v[1] = NAN, v[2] = 0;  // group 0: 1, NaN, 0 gives 0
    v[3] = 5, v[4] = 0, v[5] = NAN;  // group 1: 5, 0, NaN gives NaN
    int64_t step = 0;
    const SpectraMatrix out = downsampleRows(matrixOf(202, 1, v), true, step);
    EXPECT_EQ(step, 3);
    EXPECT_EQ(out.at(0, 0), 0.0);
    EXPECT_TRUE(std::isnan(out.at(1, 0)));
}

TEST_F(PlotsTest, WaterfallOffsetsColourCycleAndLabels) {
    state.signalNames = {"antRB", "AntRB"};
    state.freqCenter = 1420.4;
    state.dopplerSpanD2 = 1.0;
    state.dopplerAxis = {-1, 0, 1};
    // 99 rows of zeros: step 1, row i drawn 0.1 i lower, the last 9.8 lower.
    state.antXTVT = matrixOf(99, 3, Values(99 * 3, 0.0));
    std::optional<qv::Figure> f =
        newDownsampledSpectraFigure(state, plots, "qvMerk088antRBTVTByFreqAvgFall.png", false, true);
    const qv::Axes& a = f->axes;
    ASSERT_EQ(a.lines.size(), 99u);
    EXPECT_DOUBLE_EQ(a.lines[98].y[2], -9.8);
    EXPECT_DOUBLE_EQ(a.lines[10].y[0], -1.0);
    EXPECT_TRUE(sameValues(a.lines[10].x, state.dopplerAxis));
    EXPECT_TRUE(sameColor(a.lines[0].color, "black"));
    EXPECT_TRUE(sameColor(a.lines[8].color, "grey"));
    EXPECT_TRUE(sameColor(a.lines[9].color, "black"));  // the cycle of nine starts again
    EXPECT_TRUE(sameColor(a.lines[10].color, "brown"));
    EXPECT_NEAR(a.lines[0].lineWidth, 2.0833333, 1e-6);  // 0.5 pt
    EXPECT_EQ(a.yLabel, "AntRBTVT Spectra, Downsampled by Averaging\nTime Increasing Down, downsamplingStep=1");
    EXPECT_EQ(a.xLabel, "Doppler MHz from 1420.400 MHz");
    EXPECT_EQ(a.xLimitsSet, 1);
    EXPECT_EQ(a.xMax, 1.0);
    EXPECT_EQ(a.yLimitsSet, 0);

    // 250 rows by maximum: the step the label names is the one used;
    // the overlaid form keeps each row at its values and has one label line.
    Values v;
    for (int s = 0; s < 250; ++s) v.insert(v.end(), {double(s), 0, 0});
    state.antXTVT = matrixOf(250, 3, v);
    f = newDownsampledSpectraFigure(state, plots, "qvMerk098antRBTVTByFreqMaxFall.png", true, true);
    EXPECT_EQ(f->axes.lines.size(), 84u);
    EXPECT_EQ(f->axes.yLabel,
              "AntRBTVTMax Spectra, Downsampled by Maximizing\nTime Increasing Down, downsamplingStep=3");
    EXPECT_DOUBLE_EQ(f->axes.lines[1].y[0], 5.0 - 0.1);
    f = newDownsampledSpectraFigure(state, plots, "qvMerk398antRBTVTByFreqMaxAll.png", true, false);
    EXPECT_EQ(f->axes.yLabel, "AntRBTVTMax Spectra, Downsampled by Maximizing");
    EXPECT_EQ(f->axes.lines[83].y[0], 249.0);
}

TEST_F(PlotsTest, OverlayColoursByPositionAndAxisBeyondItsLength) {
    state.freqCenter = 1420.4;
    state.freqStep = 0.25;
    state.dopplerSpanD2 = 0.25;
    state.dopplerAxis = {-0.3, 0.0, 0.3};  // not the computed values, to tell them apart
    const DoubleArray ant{1, 3, 5}, ref, antB{2, 2, 2}, antXT{0, 1, 2, 3, 4}, antXTVT{NAN, 1, 2};
    const OverlaySpectra spectra{&ant, &ref, &antB, nullptr, &antXT, &antXTVT};
    qv::Figure f = newAvgSpectraOverlayFigure(state, plots, "qvMerk391ByFreqAvg.png", spectra, "Autoscaled");
    const qv::Axes& a = f.axes;
    ASSERT_EQ(a.lines.size(), 4u);  // the empty Ref and the missing AntRB are skipped
    const char* colors[4] = {"blue", "red", "green", "grey"};
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(sameColor(a.lines[i].color, colors[i])) << i;
    EXPECT_TRUE(sameValues(a.lines[0].y, {0, 0.5, 1}));
    EXPECT_TRUE(sameValues(a.lines[1].y, {0, 0, 0}));  // constant: a line at 0
    EXPECT_TRUE(sameValues(a.lines[2].x, {-0.3, 0.0, 0.3, 0.5, 0.75}));
    EXPECT_TRUE(sameValues(a.lines[3].y, {NAN, NAN, NAN}));
    EXPECT_NEAR(a.lines[0].lineWidth, 6.25, 1e-12);
    EXPECT_EQ(a.xLabel, "Doppler MHz from 1420.400 MHz");
    EXPECT_EQ(a.xMin, -0.25);
    EXPECT_EQ(a.yLabel, "Autoscaled");
}

TEST_F(PlotsTest, SpectrumAxesAndThe301BBands) {
    state.freqStep = 0.01;
    state.rawFreqCenter = 1420.0;
    state.rawDopplerSpanD2 = 1.2;
    state.freqCenter = 1420.5;  // reference mode 30: Ant band at 1420.5, Ref band at 1419.5
    state.refFreqCenter = 1419.5;
    state.dopplerSpanD2 = 0.25;
    state.rawDopplerAxis = {-1.2, -0.4, 0.4, 1.2};
    state.dopplerAxis = {-0.25, 0.25};

    const Values spectrum{2, 12, 4, 6};
    qv::Figure f = newSpectrumByFreqFigure(state, plots, "b.png", spectrum, "green", "Raw", true, kPlotId301B);
    const qv::Axes& a = f.axes;
    EXPECT_EQ(a.xLabel, "Doppler MHz from 1420.000 MHz");
    EXPECT_EQ(a.xMin, -1.2);
    EXPECT_EQ(a.xLimitsSet, 1);
    ASSERT_EQ(a.refLines.size(), 5u);
    const double positions[5] = {1420.405 - 1420.0, 1419.5 - 0.25 - 1420.0, 1419.5 + 0.25 - 1420.0,
                                 1420.5 - 0.25 - 1420.0, 1420.5 + 0.25 - 1420.0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(a.refLines[size_t(i)].horizontal, 0);
        EXPECT_EQ(a.refLines[size_t(i)].value, positions[i]) << i;
        EXPECT_NEAR(a.refLines[size_t(i)].width, 2.0833333, 1e-6);
    }
    ASSERT_EQ(a.lines.size(), 3u);  // the spectrum, the Ref bar, the Ant bar
    EXPECT_TRUE(sameValues(a.lines[1].y, {2.1, 2.1}));
    EXPECT_TRUE(sameValues(a.lines[1].x, {positions[1], positions[2]}));
    EXPECT_TRUE(sameValues(a.lines[2].y, {2.3, 2.3}));
    EXPECT_EQ(a.lines[2].color.b, 1.0f);

    // A NaN makes both bars NaN (not drawn).
    f = newSpectrumByFreqFigure(state, plots, "b.png", {1, NAN, 3, 4}, "green", "Raw", true, kPlotId301B);
    EXPECT_TRUE(std::isnan(f.axes.lines[1].y[0]));

    // Ref plots take the Ref centre; a spectrum longer than the axis gets
    // computed x values throughout.
    f = newSpectrumByFreqFigure(state, plots, "r.png", {1, 2, 3}, "violet", "Ref", false, 327);
    EXPECT_EQ(f.axes.xLabel, "Doppler MHz from 1419.500 MHz");
    EXPECT_TRUE(sameValues(f.axes.lines[0].x, {-0.25, 0.01 - 0.25, 0.02 - 0.25}));
    EXPECT_EQ(f.axes.xMax, 0.25);
    f = newSpectrumByFreqFigure(state, plots, "a.png", {1, 2}, "blue", "Ant", false, 307);
    EXPECT_EQ(f.axes.xLabel, "Doppler MHz from 1420.500 MHz");
    EXPECT_TRUE(sameValues(f.axes.lines[0].x, state.dopplerAxis));
}

TEST_F(PlotsTest, OverlayScalingAndSampleRow) {
    struct ScaleCase {
        Values in, out;
    };
    const ScaleCase scales[] = {
        {{1, 3, 5}, {0, 0.5, 1}},
        {{4, 4}, {0, 0}},  // a range of 0 is divided by 1e-20
        {{1, NAN, 5}, {NAN, NAN, NAN}},
        {{}, {}},
    };
    for (const ScaleCase& c : scales) EXPECT_TRUE(sameValues(scaleSpectrumToUnit(c.in), c.out)) << text(c.in);

    struct RowCase {
        int64_t requested, rows, drawn;
    };
    const RowCase rows[] = {{1423, 1000, 999}, {-5, 10, 0}, {3, 10, 3}, {3, 0, 0}};
    for (const RowCase& c : rows) {
        settings.qvMerk399SignalSampleByFreqBinL = {16, c.requested};
        EXPECT_EQ(signalSample399Row(settings, c.rows), c.drawn) << c.requested << " " << c.rows;
        EXPECT_EQ(settings.qvMerk399SignalSampleByFreqBinL[1], c.requested);  // the option is never changed
    }
}

TEST_F(PlotsTest, SignalSamplePlotNamesTheRowAndEmptiesTheSpectrum) {
    state.qvMerkPlotRequestedL = {399};
    settings.qvMerk399SignalSampleByFreqBinL = {18, 1423};
    state.antLen = 1000;
    state.signalNames = {"antRB", "AntRB"};
    state.dopplerAxis = {-1, 0, 1};
    state.dopplerSpanD2 = 1;
    state.signalSample399 = {1, 3, 2};
    state.plotCountdown = 50;
    testing::internal::CaptureStdout();
    plotSignalSampleByFreq(settings, state, plots, signalSample399Row(settings, state.antLen));
    qv::joinAllPngWriters(plots.writers);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("  49 plotting qvMerk399antRBTVTByFreq999.png ====="), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists("qvMerk399antRBTVTByFreq999.png"));
    EXPECT_TRUE(state.signalSample399.empty());

    // Not requested: the countdown still drops, nothing is drawn.
    state.qvMerkPlotRequestedL = {398};
    state.signalSample399 = {1, 2, 3};
    plotSignalSampleByFreq(settings, state, plots, signalSample399Row(settings, state.antLen));
    EXPECT_EQ(state.plotCountdown, 48);
    EXPECT_EQ(state.signalSample399.size(), 3u);
}

TEST_F(PlotsTest, DownsampledPlotsOfNoRowsDrawNothing) {
    state.signalNames = {"ant", "Ant"};
    testing::internal::CaptureStdout();
    plotTVTByFreqFall(state, plots, "qvMerk088antTVTByFreqAvgFall.png", false);  // only the "plotting" line
    qv::joinAllPngWriters(plots.writers);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("plotting qvMerk088antTVTByFreqAvgFall.png"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("qvMerk088antTVTByFreqAvgFall.png"));
}

}  // namespace
}  // namespace qvmerk
