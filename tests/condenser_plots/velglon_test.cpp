// The galactic-longitude stage: the count text and its to-do list, the marker
// name, the velocity edges, the figure contents, the polar drawing, the files
// each requested plot writes, and a rotation curve recovered from a model
// galaxy through plot 550's data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "condenser/plots/plot_velglon.h"
#include "plot/canvas.h"
#include "plot/plot_context.h"
#include "plot/png_writers.h"
#include "runtime/text.h"

namespace qvmerk {
namespace {

namespace fs = std::filesystem;

constexpr double kLightKmS = 299792.458;
constexpr double kRestMHz = 1420.405;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A crossing of `bins` velocity bins, every row zero, every count zero.
GalCrossingVelocities emptyCrossing(int64_t bins) {
    GalCrossingVelocities c;
    c.velGLonP180 = qv::newSpectraMatrix(bins, kGLonRows, 0.0);
    c.velGLonP180Count.assign(size_t(kGLonRows), 0);
    c.galDecP90GLonP180Count.assign(size_t(kGalDecRows * kGLonRows), 0);
    return c;
}

void setCount(GalCrossingVelocities& c, int64_t longitude, int64_t count) {
    c.velGLonP180Count[size_t(longitude + 180)] = count;
    c.velGLonP180CountSum = 0;
    for (int64_t n : c.velGLonP180Count) c.velGLonP180CountSum += n;
}

// Axis of a 2.4 MHz band of `bins` bins round the line; row bins run from the
// highest frequency down, so bin k has velocity (k - half) * velPerBin.
void setBand(CondenserState& state, int64_t bins) {
    state.freqCenter = kRestMHz;
    state.freqStep = 2.4 / double(bins - 1);
    state.dopplerSpanD2 = 1.2;
    state.dopplerAxis.clear();
    for (int64_t k = 0; k < bins; ++k) state.dopplerAxis.push_back(double(k) * state.freqStep - 1.2);
    state.signalNames = {"antRB", "AntRB"};
    state.qvbFileName = "obs_2026.qvb";
    state.dataFileName = "obs/obs_2026.txt";
}

class VelGLonTest : public testing::Test {
protected:
    Settings settings;
    CondenserState state;
    qv::PlotContext plots;

    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::current_path() / (std::string("velglon_") + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        home_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        qv::joinAllPngWriters(plots.writers);
        fs::current_path(home_);
    }
    void clearFolder() {
        qv::joinAllPngWriters(plots.writers);
        for (const fs::directory_entry& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    }
    std::vector<std::string> filesWritten() {
        qv::joinAllPngWriters(plots.writers);
        std::vector<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_, home_;
};

TEST_F(VelGLonTest, CountTextTableAndToDoList) {
    GalCrossingVelocities c = emptyCrossing(4);
    setCount(c, -180, 3);
    setCount(c, 0, 7);
    setCount(c, 5, 123);
    setCount(c, -5, 2);
    setCount(c, 180, 16);
    const std::string text = velGLonCountText(c);
    EXPECT_EQ(text.rfind("\ngLonDeg   velGLonCount   gLonDegForHaystackSrt.cmd        (RtoL)\n\n-180      3   180  ###\n", 0),
              0u);
    EXPECT_NE(text.find("\n0000      7  0000  #######\n"), std::string::npos);
    EXPECT_NE(text.find("\n   5    123     5  " + std::string(80, '#') + "\n"), std::string::npos);
    // A count of 0 draws no bar: the line ends after the two blanks.
    EXPECT_NE(text.find("\n  -4      0   356  \n"), std::string::npos);
    EXPECT_NE(text.find("\n 180     16   180  ################\n"), std::string::npos);
    const std::string preamble =
        "\n\n\n\n\n* velGLonCount Things-To-Do for Haystack srt.cmd command file    (RtoL)"
        "\n* velGLonCountTrigger = 15\n\n:5              * short pause of 5 seconds\n: record"
        "\n* later, do not forget at the end,       : roff\n\n"
        "\n* 600 + 240 + 060 = 900 seconds = 10 + 4 + 1 minutes = 15 min data collection\n\n";
    const size_t at = text.find(preamble);
    ASSERT_NE(at, std::string::npos);
    const std::string todo = text.substr(at + preamble.size());
    // Every longitude with 15 spectra or fewer: 361 less the two above 15
    // (longitude 5 and +180), negative longitudes first as G180..G359.
    size_t entries = 0;
    for (size_t p = todo.find(": G"); p != std::string::npos; p = todo.find(": G", p + 1)) ++entries;
    EXPECT_EQ(entries, 359u);
    EXPECT_EQ(todo.rfind(": G180    * have     3\n:600\n:240\n:060\n*\n: G181    * have     0\n", 0), 0u);
    EXPECT_NE(todo.find(": G355    * have     2\n:600\n:240\n:060\n*\n"), std::string::npos);
    EXPECT_LT(todo.find(": G359 "), todo.find(": G000    * have     7\n"));
    EXPECT_EQ(todo.find(": G005 "), std::string::npos);
    const std::string lastEntry = "\n: G179    * have     0\n:600\n:240\n:060\n*\n";
    EXPECT_EQ(todo.substr(todo.size() - lastEntry.size()), lastEntry);

    // A count of 15 still gets an entry, and -180 and +180 both write G180.
    GalCrossingVelocities one = emptyCrossing(4);
    setCount(one, 180, 15);
    const std::string oneText = velGLonCountText(one);
    size_t oneEntries = 0;
    for (size_t p = oneText.find(": G"); p != std::string::npos; p = oneText.find(": G", p + 1)) ++oneEntries;
    EXPECT_EQ(oneEntries, 361u);
    EXPECT_NE(oneText.find(": G180    * have    15\n"), std::string::npos);
    EXPECT_NE(oneText.find(": G180    * have     0\n"), std::string::npos);
}

TEST_F(VelGLonTest, FileNamesOfMarkerAndSpectra) {
    EXPECT_EQ(velPowerMaxFileName("obs_2026.qvb", 2.5), "obs_2026_p2.500000.velPowerMax");
    EXPECT_EQ(velPowerMaxFileName("obs_2026.qvb", -0.25), "obs_2026_n-0.250000.velPowerMax");
    struct Case {
        int64_t j;
        const char* tag;
        const char* file;
    };
    const Case cases[] = {
        {175, "-005", "qvMerk690_175gLonDegM005ByFreqAvg.png"},
        {180, "+000", "qvMerk690_180gLonDegP000ByFreqAvg.png"},
        {360, "+180", "qvMerk690_360gLonDegP180ByFreqAvg.png"},
        {0, "-180", "qvMerk690_000gLonDegM180ByFreqAvg.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(velGLonSpectrumTag(c.j), c.tag);
        EXPECT_EQ(velGLonSpectrumFileName(c.j), c.file);
    }
}

TEST_F(VelGLonTest, VelocityEdges) {
    setBand(state, 256);
    GalCrossingVelocities c = emptyCrossing(256);
    const double velPerBin = kLightKmS / kRestMHz * state.freqStep;
    // Longitude 10: bins 100..140 at 2; longitude 11: only bin 0 qualifies;
    // longitude 12: only bin 1; longitude 13: values but no spectra counted.
    for (int64_t k = 100; k <= 140; ++k) c.velGLonP180.at(190, k) = 2.0;
    c.velGLonP180.at(191, 0) = 2.0;
    c.velGLonP180.at(192, 1) = 2.0;
    c.velGLonP180.at(193, 50) = 2.0;
    c.velGLonP180.at(190, 20) = NAN;  // never qualifies
    for (int64_t l : {10, 11, 12}) setCount(c, l, 1);
    const VelGLonSummary summary = summarizeVelGLon(c, state.freqCenter, state.dopplerSpanD2);
    EXPECT_EQ(summary.powerMax, 2.0);
    EXPECT_EQ(summary.powerMin, 0.0);
    EXPECT_EQ(summary.nonZero, 3);

    const VelocityEdges edges = velGLonEdges(settings, c, summary, state.freqCenter, state.freqStep);
    EXPECT_EQ(edges.threshold, 1.0);
    EXPECT_EQ(edges.caption, "\nqvMerkVelGLonEdge: Frac=0.5000 Level=1.0000");
    EXPECT_DOUBLE_EQ(edges.upper[190], (140 - 128) * velPerBin);
    EXPECT_DOUBLE_EQ(edges.lower[190], (100 - 128) * velPerBin);
    EXPECT_TRUE(std::isnan(edges.upper[191]) && std::isnan(edges.lower[191]));
    EXPECT_DOUBLE_EQ(edges.upper[192], (1 - 128) * velPerBin);
    EXPECT_DOUBLE_EQ(edges.lower[192], (1 - 128) * velPerBin);
    EXPECT_TRUE(std::isnan(edges.upper[193]));

    // A given level wins over the fraction; 255 bins put velocity 0 at bin 127.
    settings.qvMerkVelGLonEdgeLevel = 1.05;
    VelGLonSummary odd = summary;
    odd.bins = 255;
    const VelocityEdges levelled = velGLonEdges(settings, c, odd, state.freqCenter, state.freqStep);
    EXPECT_EQ(levelled.threshold, 1.05);
    EXPECT_EQ(levelled.caption, "\nqvMerkVelGLonEdgeLevel = 1.0500");
    EXPECT_DOUBLE_EQ(levelled.upper[190], (140 - 127) * velPerBin);

    // A NaN level, or a NaN fraction (and so threshold), prints as "nan", never "-nan".
    settings.qvMerkVelGLonEdgeLevel = -NAN;
    EXPECT_EQ(velGLonEdges(settings, c, summary, state.freqCenter, state.freqStep).caption,
              "\nqvMerkVelGLonEdgeLevel = nan");
    settings.qvMerkVelGLonEdgeLevel = 0.0;
    settings.qvMerkVelGLonEdgeFrac = -NAN;
    EXPECT_EQ(velGLonEdges(settings, c, summary, state.freqCenter, state.freqStep).caption,
              "\nqvMerkVelGLonEdge: Frac=nan Level=nan");
}

// A model galaxy with a flat rotation curve of 220 km/s: along the sight
// line of longitude l (first quadrant) the gas reaches the terminal velocity
// V0 (1 - sin l) at the tangent point. Each row is a plateau of emission up
// to that velocity, broadened by a 7 km/s dispersion. Plot 550 turns the
// upper edges back into rotation speeds, which must match 220 km/s to within
// the line width.
TEST_F(VelGLonTest, RotationCurveFromModelGalaxy) {
    constexpr double kV0 = 220.0;
    constexpr double kDispersion = 7.0;
    constexpr int64_t bins = 256;
    setBand(state, bins);
    GalCrossingVelocities c = emptyCrossing(bins);
    const double velPerBin = kLightKmS / kRestMHz * state.freqStep;
    for (int64_t l = 10; l <= 85; ++l) {
        const double terminal = kV0 * (1.0 - std::sin(double(l) * M_PI / 180.0));
        for (int64_t k = 0; k < bins; ++k) {
            const double v = double(k - bins / 2) * velPerBin;
            // Emission from -30 km/s up to the terminal velocity.
            const double rise = 0.5 * std::erfc(-(v + 30.0) / (kDispersion * M_SQRT2));
            const double fall = 0.5 * std::erfc((v - terminal) / (kDispersion * M_SQRT2));
            c.velGLonP180.at(180 + l, k) = 3.0 + 10.0 * rise * fall;
        }
        setCount(c, l, 4);
    }
    const VelGLonSummary summary = summarizeVelGLon(c, state.freqCenter, state.dopplerSpanD2);
    const VelocityEdges edges = velGLonEdges(settings, c, summary, state.freqCenter, state.freqStep);
    const qv::Figure figure = newGalRotFigure(plots, edges);
    ASSERT_EQ(figure.axes.lines.size(), 1u);
    const qv::LineSeries& rotation = figure.axes.lines[0];
    ASSERT_EQ(rotation.y.size(), 91u);
    for (int64_t l = 0; l <= 90; ++l) {
        EXPECT_NEAR(rotation.x[size_t(l)], 26000.0 * std::sin(double(l) * M_PI / 180.0), 1e-9);
        if (l < 10 || l > 85) {
            EXPECT_TRUE(std::isnan(rotation.y[size_t(l)])) << l;
        } else {
            EXPECT_NEAR(rotation.y[size_t(l)], kV0, kDispersion) << "longitude " << l;
        }
    }
    EXPECT_EQ(rotation.markerKind, 2);
    EXPECT_EQ(rotation.showLine, 0);
    EXPECT_EQ(figure.fileName, "qvMerk550galRot.png");
    EXPECT_EQ(figure.axes.xTickLabels.back(), "25,000");
    EXPECT_EQ(figure.axes.yLabel, "Gas Max Velocity around Galactic Center (km/s)" + edges.caption);
    EXPECT_EQ(edges.caption, qv::formatString("\nqvMerkVelGLonEdge: Frac=0.5000 Level=%0.4f", edges.threshold));
}

TEST_F(VelGLonTest, FigureContents) {
    constexpr int64_t bins = 8;
    setBand(state, bins);
    GalCrossingVelocities& c = state.lastGalCrossing;
    c = emptyCrossing(bins);
    for (int64_t k = 0; k < bins; ++k) c.velGLonP180.at(185, k) = double(k);  // longitude 5
    c.velGLonP180.at(0, 3) = -1.0;                                            // longitude -180
    setCount(c, 5, 1234);
    setCount(c, -180, 1);
    c.galDecP90GLonP180Count[size_t(100 * 361 + 185)] = 6;
    const VelGLonSummary summary = summarizeVelGLon(c, state.freqCenter, state.dopplerSpanD2);
    EXPECT_DOUBLE_EQ(summary.velocitySpan, 299792458.0 / kRestMHz * 1.2 / 1000.0);

    const qv::Figure f510 = newVelGLonFigure(state, plots, summary);
    EXPECT_EQ(f510.fileName, "qvMerk510velGLon.png");
    ASSERT_EQ(f510.axes.images.size(), 1u);
    const qv::HeatImage& image = f510.axes.images[0];
    EXPECT_EQ(image.nx, 361);
    EXPECT_EQ(image.ny, bins);
    // Column c shows longitude 180 - c: longitude 5 is column 175.
    EXPECT_EQ(image.values[size_t(6 * 361 + 175)], 6.0);
    EXPECT_EQ(image.values[size_t(3 * 361 + 360)], -1.0);
    EXPECT_EQ(image.vMin, -1.0);
    EXPECT_EQ(image.vMax, 7.0);
    EXPECT_EQ(image.levels, 100);
    EXPECT_EQ(image.interpolate, 1);
    EXPECT_EQ(f510.axes.refLines.size(), 4u);
    EXPECT_EQ(f510.axes.xTickLabels, (qv::StringList{"180", "90", "0", "-90", "-180"}));
    EXPECT_EQ(f510.axes.yLabel,
              "Interpolated Velocity (km/s) by Galactic Longitude\nVelocity Count: Sum=1,235 Nonzero = 2 of 361");

    const qv::Figure f519 = newVelGLonCountFigure(state, plots, summary);
    ASSERT_EQ(f519.axes.lines.size(), 1u);
    // Point i is longitude i - 180 at x = 180 - i, the negated longitude.
    EXPECT_EQ(f519.axes.lines[0].y[185], 1234.0);
    EXPECT_EQ(f519.axes.lines[0].x[185], -5.0);
    EXPECT_EQ(f519.axes.yLabel,
              "Velocity Data Counts by Galactic Longitude\nVelocity Count: Sum=1,235 Nonzero=2 of 361");

    const qv::Figure f530 = newGalDecGLonFigure(state, plots);
    ASSERT_EQ(f530.axes.images.size(), 1u);
    EXPECT_EQ(f530.axes.images[0].values[size_t(100 * 361 + 175)], 6.0);
    EXPECT_EQ(f530.axes.images[0].vMin, 0.0);
    EXPECT_EQ(f530.axes.images[0].vMax, 6.0);
    EXPECT_EQ(f530.axes.yTickLabels[3], "0");
    EXPECT_EQ(f530.axes.yLabel, "Velocity Counts on Declination by Galactic Longitude\nVelocity Count Sum = 1,235");

    const qv::Figure f690 = newVelGLonSpectrumFigure(state, plots, summary, 185);
    EXPECT_EQ(f690.fileName, "qvMerk690_185gLonDegP005ByFreqAvg.png");
    ASSERT_EQ(f690.axes.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(f690.axes.lines[0].x[0], 1.2);  // bin 0, the highest frequency, at the right
    EXPECT_EQ(f690.axes.lines[0].y[7], 7.0);
    EXPECT_DOUBLE_EQ(f690.axes.yMin, -0.95);  // a negative minimum is raised
    EXPECT_DOUBLE_EQ(f690.axes.yMax, 7.35);
    EXPECT_EQ(f690.axes.xLabel, "Doppler MHz from 1420.405 MHz");
    EXPECT_EQ(f690.axes.yLabel, "Average AntRBTV Spectrum\n\nGalactic Longitude = +005 degrees");
}

TEST_F(VelGLonTest, PolarDiscDirectionsAndCanvasReuse) {
    constexpr int64_t bins = 4;
    setBand(state, bins);
    GalCrossingVelocities& c = state.lastGalCrossing;
    c = emptyCrossing(bins);
    // Longitudes -3..3 have spectra; -95..-85 have the strongest values.
    for (int64_t l = -3; l <= 3; ++l) setCount(c, l, 5);
    for (int64_t j = 85; j <= 95; ++j)
        for (int64_t k = 0; k < bins; ++k) c.velGLonP180.at(j, k) = 10.0;
    const VelGLonSummary summary = summarizeVelGLon(c, state.freqCenter, state.dopplerSpanD2);
    // Default figure: centre (1498, 1127.2), radius 554.4. The probes stand
    // 20 px beside the spokes.
    const int32_t cx = 1498, cy = 1127, off = 20;
    auto same = [](qv::ColorRgb a, qv::ColorRgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; };

    const qv::PolarFigure spectra = newVelGLonPolarFigure(state, plots, summary, "qvMerk520velGLonPolar.png", false);
    EXPECT_EQ(spectra.colourBarMin, 0.0);
    EXPECT_EQ(spectra.colourBarMax, 10.0);
    EXPECT_EQ(spectra.spokeLabels.back(), "180 and -180");
    qv::drawPolarFigure(plots.canvas, spectra);
    EXPECT_EQ(plots.canvas.width, 3320);
    EXPECT_EQ(plots.canvas.height, 2240);
    // Right of the centre is longitude -90 (top colour), above it longitude 0.
    EXPECT_TRUE(same(qv::pixelAt(plots.canvas, cx + 300, cy + off), qv::colorMap(1.0)));
    EXPECT_TRUE(same(qv::pixelAt(plots.canvas, cx + off, cy - 300), qv::colorMap(0.0)));

    const qv::PolarFigure counts =
        newVelGLonPolarFigure(state, plots, summary, "qvMerk529velGLonPolarCount.png", true);
    EXPECT_EQ(counts.colourBarMax, 5.0);
    EXPECT_EQ(counts.sideLabel,
              "Velocity Data Counts by Galactic Longitude\nVelocity Count: Sum=35 Nonzero=7 of 361\n\n");
    qv::drawPolarFigure(plots.canvas, counts);
    // Nothing of the first picture stays: -90 is now at the bottom colour,
    // longitude 0 at the top, centre to rim.
    EXPECT_TRUE(same(qv::pixelAt(plots.canvas, cx + 300, cy + off), qv::colorMap(0.0)));
    EXPECT_TRUE(same(qv::pixelAt(plots.canvas, cx + off, cy - 500), qv::colorMap(1.0)));
    EXPECT_TRUE(same(qv::pixelAt(plots.canvas, cx + off / 4, cy - 100), qv::colorMap(1.0)));
    // Outside the disc and away from every text the canvas is white.
    EXPECT_TRUE(same(qv::pixelAt(plots.canvas, cx + 620, cy + 300), qv::ColorRgb{1.0f, 1.0f, 1.0f}));
}

// One velocity bin fills every radius of a sector; equal values all map to
// the bottom colour (a zero-width range divides by 1).
TEST_F(VelGLonTest, PolarSingleBinAndFlatValues) {
    setBand(state, 1);
    GalCrossingVelocities& c = state.lastGalCrossing;
    c = emptyCrossing(1);
    for (int64_t j = 0; j < kGLonRows; ++j) c.velGLonP180.at(j, 0) = 3.0;
    setCount(c, 0, 2);
    const VelGLonSummary summary = summarizeVelGLon(c, state.freqCenter, state.dopplerSpanD2);
    const qv::PolarFigure flat =
        newVelGLonPolarFigure(state, plots, summary, "qvMerk520velGLonPolar.png", false);
    EXPECT_EQ(flat.colourBarMin, 3.0);
    EXPECT_EQ(flat.colourBarMax, 3.0);
    qv::drawPolarFigure(plots.canvas, flat);
    const qv::ColorRgb black = qv::colorMap(0.0);
    for (auto [dx, dy] : {std::pair{20, -100}, {20, -540}, {-300, 150}, {250, 400}}) {
        const qv::ColorRgb p = qv::pixelAt(plots.canvas, 1498 + dx, 1127 + dy);
        EXPECT_TRUE(p.r == black.r && p.g == black.g && p.b == black.b) << dx << " " << dy;
    }
}

TEST_F(VelGLonTest, EachRequestedPlotWritesItsFiles) {
    setBand(state, 8);
    state.lastGalCrossing = emptyCrossing(8);
    state.lastGalCrossing.velGLonP180.at(185, 2) = 2.5;
    setCount(state.lastGalCrossing, 5, 3);
    setCount(state.lastGalCrossing, -7, 1);
    state.plotCountdown = 12;
    struct Case {
        std::vector<int64_t> requested;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {{}, {}},
        {{510}, {"obs_2026_p2.500000.velPowerMax", "qvMerk510velGLon.png"}},
        {{519}, {"qvMerk519velGLonCount.png", "qvMerk519velGLonCount.txt"}},
        {{520, 529, 530, 541, 550},
         {"qvMerk520velGLonPolar.png", "qvMerk529velGLonPolarCount.png", "qvMerk530galDecGLon.png",
          "qvMerk541velGLonEdges.png", "qvMerk550galRot.png"}},
        {{690}, {"qvMerk690_173gLonDegM007ByFreqAvg.png", "qvMerk690_185gLonDegP005ByFreqAvg.png"}},
    };
    for (const Case& c : cases) {
        clearFolder();
        state.qvMerkPlotRequestedL = c.requested;
        plotVelGLon(settings, state, plots);
        EXPECT_EQ(filesWritten(), c.files);
        EXPECT_EQ(state.plotCountdown, 12);
    }
    // The count file holds the whole text.
    state.qvMerkPlotRequestedL = {519};
    plotVelGLon(settings, state, plots);
    EXPECT_EQ(readText(dir_ / "qvMerk519velGLonCount.txt"), velGLonCountText(state.lastGalCrossing));
    // A count file that can not be created ends the run; the old one stays.
    clearFolder();
    fs::create_directory(dir_ / "qvMerk519velGLonCount.txt");
    EXPECT_EXIT(
        {
            if (std::freopen("fatal.txt", "w", stdout) == nullptr) std::_Exit(3);
            plotVelGLon(settings, state, plots);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_NE(readText(dir_ / "fatal.txt").find("Can not open qvMerk519velGLonCount.txt"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(dir_ / "qvMerk519velGLonCount.txt"));
    fs::remove(dir_ / "qvMerk519velGLonCount.txt");
    // No spectra: nothing at all.
    clearFolder();
    state.lastGalCrossing.velGLonP180CountSum = 0;
    state.qvMerkPlotRequestedL = {510, 519, 690};
    plotVelGLon(settings, state, plots);
    EXPECT_TRUE(filesWritten().empty());
}

}  // namespace
}  // namespace qvmerk
