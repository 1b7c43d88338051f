// plotPrep's velocity axis, the map's terminal-velocity envelope on the model
// galaxy, the CSV mesh and the count file with its to-do list.
#include <gtest/gtest.h>

#include <cmath>

#include "explorer_common/array_text.h"
#include "explorer_common/velocity_axis.h"
#include "galaxy/reader.h"
#include "galaxy/velocity_counts.h"
#include "galaxy/velocity_map.h"
#include "galaxy_fixtures.h"

namespace {

using qvtest::ScratchDir;

TEST(PlotPrep, VelocityAxisRunsEvenlyBetweenTheSpanEnds) {
    qvbrin::GalDataSet data;
    qvbrin::RunState run;
    data.fileFreqMin = 1420.0;
    data.fileFreqMax = 1421.0;
    data.fileFreqBinQty = 256;
    data.fileNameLast = "data\\2203\\hillArray220320_05Gal.npz";
    data.fileObsName = "Hill";
    qvbrin::plotPrep(data, run);
    EXPECT_EQ(data.freqStep, 1.0 / 255.0);
    EXPECT_EQ(data.freqCenter, 1420.5);
    EXPECT_EQ(data.velocitySpanMax, ((299792458.0 / 1420.5) * 0.5) / 1000.0);
    ASSERT_EQ(data.velocityAxis.size(), 256u);
    EXPECT_EQ(data.velocityAxis.front(), -data.velocitySpanMax);
    EXPECT_EQ(data.velocityAxis.back(), data.velocitySpanMax);
    EXPECT_EQ(run.plotTitleText, "  hillArray220320_05Gal.npz" + std::string(11, ' ') + "Hill" + std::string(10, ' ') +
                                     "(qvBrin)");
    // An odd count has (up to rounding) zero in the middle; one bin has no step.
    EXPECT_NEAR(qv::velocityAxisValues(100.0, 5)[2], 0.0, 1e-12);
    EXPECT_TRUE(std::isnan(qv::velocityAxisValues(100.0, 1)[0]));
    for (double v : qv::velocityAxisValues(0.0, 4)) EXPECT_EQ(v, 0.0);
}

using galtest::readModel;

// The highest and lowest velocity where the averaged spectrum of a longitude
// rises clearly above its floor.
std::pair<double, double> emissionEnds(const qvbrin::GalDataSet& data, int lon, double level) {
    double low = NAN, high = NAN;
    for (int64_t r = 0; r < data.fileFreqBinQty; ++r) {
        if (data.velGLonP180[size_t(r * 361 + lon + 180)] <= level) continue;
        if (std::isnan(low)) low = data.velocityAxis[size_t(r)];
        high = data.velocityAxis[size_t(r)];
    }
    return {low, high};
}

TEST(VelocityMap, ModelEmissionEndsAtTheTerminalVelocityOfTheFlatCurve) {
    ScratchDir dir;
    for (qvgalgen::LineProfile profile : {qvgalgen::LineProfile::Box, qvgalgen::LineProfile::Gauss}) {
        qvgalgen::ModelOptions options;
        options.profile = profile;
        options.widthKmS = profile == qvgalgen::LineProfile::Box ? 8.0 : 3.0;
        for (int lon = -180; lon <= 180; ++lon) options.longitudes.push_back(lon);
        const qvbrin::GalDataSet data = readModel(dir, options);
        const double binWidth = data.velocityAxis[1] - data.velocityAxis[0];
        // Box: the profile's half width; Gaussian: where it falls below the level.
        const double reach = profile == qvgalgen::LineProfile::Box ? 4.0 : 3.0 * 3.0;
        for (int lon : {20, 30, 45, 60, 75, -20, -30, -45, -60, -75}) {
            const auto [low, high] = emissionEnds(data, lon, 1.05);
            const double terminal = qvgalgen::terminalVelocity(lon);
            // First quadrant: the emission reaches up to the terminal velocity;
            // fourth quadrant: down to it.
            const double edge = lon > 0 ? high : low;
            EXPECT_NEAR(edge, terminal + (lon > 0 ? 1.0 : -1.0) * reach * 0.5, reach * 0.5 + 2.0 * binWidth)
                << "longitude " << lon;
            EXPECT_GT(lon > 0 ? terminal : -terminal, 0.0);
        }
        // Beyond the Sun's circle (90 < l < 180) the gas recedes at negative
        // velocities only.
        const auto [low, high] = emissionEnds(data, 135, 1.05);
        EXPECT_LT(low, -20.0);
        EXPECT_LT(high, reach + 2.0 * binWidth);
    }
}

TEST(VelocityMap, MeshHoldsEveryValueOfEveryRow) {
    ScratchDir dir;
    qvgalgen::ModelOptions options;
    options.bins = 1001;  // above the summarising limit of the report text
    options.longitudes = {-180, 0, 45};
    const qvbrin::GalDataSet data = readModel(dir, options);
    const std::string mesh = qvbrin::velGLonMeshText(data);
    const std::vector<std::string> lines = galtest::splitLines(mesh);
    ASSERT_EQ(lines.size(), 364u);  // 363 lines, the last empty, then the end
    EXPECT_EQ(lines[362], "");
    EXPECT_EQ(lines[363], "");
    EXPECT_EQ(mesh.find("..."), std::string::npos);
    std::string velocities = qv::formatArrayValues(data.velocityAxis.data(), 1001);
    std::erase_if(velocities, [](char c) { return c == ' ' || c == '[' || c == ']'; });
    EXPECT_EQ(lines[0], "," + velocities);
    EXPECT_EQ(lines[1].substr(0, 6), "-180.,");
    EXPECT_EQ(lines[181].substr(0, 3), "0.,");
    EXPECT_EQ(lines[361].substr(0, 5), "180.,");
    for (size_t k : {0u, 1u, 181u, 226u, 300u})
        EXPECT_EQ(std::count(lines[k].begin(), lines[k].end(), ','), 1001) << "line " << k;
    // A longitude without data holds the floor.
    EXPECT_EQ(lines[300].substr(0, 8), "119.,1.,");
}

// The three-longitude fixture: -180 with 3 spectra, 0 with 12, +180 with 15.
TEST(VelocityCounts, CountFileOfThreeLongitudes) {
    qv::Int64Array counts(361, 0);
    counts[0] = 3;
    counts[180] = 12;
    counts[360] = 15;
    counts[181] = 16;
    counts[200] = 200;
    const std::string text = qvbrin::velGLonCountFileText(counts);
    const std::vector<std::string> lines = galtest::splitLines(text);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1],
              "gLonDeg (-180thru180)   velGLonCount   gLonDegForHaystackSrt.cmd (180thru359to0thru180)       (RtoL)");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "-180      3   180  ###");
    EXPECT_EQ(lines[3 + 179], "  -1      0   359  ");
    EXPECT_EQ(lines[3 + 180], "0000     12  0000  ############");
    EXPECT_EQ(lines[3 + 181], "   1     16     1  ################");
    EXPECT_EQ(lines[3 + 200], "  20    200    20  " + std::string(80, '#'));
    EXPECT_EQ(lines[3 + 360], " 180     15   180  ###############");
    const std::string head =
        "\n\n\n\n\n* velGLonCount Things-To-Do for Haystack srt.cmd command file    (RtoL)"
        "\n* velGLonCountTrigger = 15\n\n:5              * short pause of 5 seconds\n: record"
        "\n* later, do not forget at the end,       : roff\n\n"
        "\n* 600 + 240 + 060 = 900 seconds = 10 + 4 + 1 minutes = 15 min data collection\n\n";
    const size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(0, at).back(), '\n');  // the table's last line ends before the four empty lines
    const std::string todo = text.substr(at + head.size());
    // Every longitude with 15 or fewer: 361 minus the two with more.
    const auto entry = [](int g, long long n) {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, ": G%03d    * have %5lld\n:600\n:240\n:060\n*\n", g, n);
        return std::string(buffer);
    };
    EXPECT_EQ(todo.size(), 359 * entry(0, 0).size());
    EXPECT_EQ(todo.substr(0, entry(180, 3).size()), entry(180, 3));                         // -180 first
    EXPECT_EQ(todo.substr(todo.size() - entry(180, 15).size()), entry(180, 15));            // +180 last
    EXPECT_NE(todo.find(entry(0, 12)), std::string::npos);
    EXPECT_NE(todo.find(entry(359, 0)), std::string::npos);
    EXPECT_EQ(todo.find(entry(1, 16)), std::string::npos);
    EXPECT_EQ(todo.find(": G020 "), std::string::npos);
    // Every count above 15: the file ends right after the comment lines.
    const std::string full = qvbrin::velGLonCountFileText(qv::Int64Array(361, 16));
    EXPECT_TRUE(galtest::endsWith(full, "= 15 min data collection\n\n"));
}

}  // namespace
