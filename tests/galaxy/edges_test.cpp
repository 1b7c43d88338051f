// Velocity edges: the edge-file reader and writer, the edge search on small
// hand-made maps, the first-quadrant report, and the science of the edges,
// rotation curve and enclosed mass on the model galaxy of a flat 220 km/s
// rotation curve.
#include <gtest/gtest.h>

#include <cmath>

#include "galaxy/edge_plots.h"
#include "galaxy/velocity_edges.h"
#include "galaxy_fixtures.h"

namespace {

using qvtest::ScratchDir;

std::vector<double> readEdges(const std::string& path, bool& ok) {
    qv::DoubleArray values = {42.0};  // replaced, never appended to
    ok = qvbrin::readEdgesFile(path, values);
    return values;
}

// NaN-aware equality of two value lists.
void expectSameValues(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t k = 0; k < got.size(); ++k) {
        if (std::isnan(want[k]))
            EXPECT_TRUE(std::isnan(got[k])) << what << " value " << k;
        else
            EXPECT_EQ(got[k], want[k]) << what << " value " << k;
    }
}

TEST(EdgesFile, ReaderTakesOneValuePerWordOutsideComments) {
    ScratchDir dir;
    const struct {
        const char* text;
        std::vector<double> values;
    } cases[] = {
        {"# a comment\n12.5\nNaN\n-nan  # note\n7\n", {12.5, NAN, NAN, 7.0}},
        {"1e2 abc\t-3.5\r\n+4x", {100.0, 0.0, -3.5, 4.0}},
        {"", {}},
        {"# only\n#comments\n\n", {}},
        // The text ends at its first NUL byte.
        {"5 6", {5.0, 6.0}},
    };
    for (const auto& c : cases) {
        qvtest::writeFile(dir / "e.txt", c.text);
        bool ok = false;
        expectSameValues(readEdges(dir / "e.txt", ok), c.values, c.text);
        EXPECT_TRUE(ok) << c.text;
    }
    qvtest::writeFile(dir / "z.txt", std::string("1 2\0 3 4\n", 9));
    bool ok = false;
    expectSameValues(readEdges(dir / "z.txt", ok), {1.0, 2.0}, "NUL");
    // Missing files and directories can not be read: false and no values.
    for (const std::string& path : {dir / "missing.txt", dir.path}) {
        EXPECT_TRUE(readEdges(path, ok).empty());
        EXPECT_FALSE(ok);
    }
}

TEST(EdgesFile, WrittenTextHasItsHeaderLongitudeCommentsAndReadsBack) {
    qvbrin::Settings settings;
    qv::DoubleArray values(361, NAN);
    values[0] = -87.654321;
    values[180] = 160.0;
    values[200] = 1.0 / 3.0;
    values[360] = -0.0000004;
    const std::string text = qvbrin::edgesFileText(values, true, settings);
    const std::vector<std::string> lines = galtest::splitLines(text);
    ASSERT_EQ(lines.size(), 402u);  // 401 lines, each ended by a newline
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "# velGLonUEdge values for -qvBrinVelGLonEdgeLevelL  1.01  20  160");
    EXPECT_EQ(lines[2], "# Galactic Longitude -180");
    EXPECT_EQ(lines[3], "-87.654321");
    EXPECT_EQ(lines[4], "nan");
    EXPECT_EQ(lines[2 + 18 * 11], "# Galactic Longitude +000");
    EXPECT_EQ(lines[3 + 18 * 11], "160.000000");
    EXPECT_EQ(lines[2 + 20 * 11 + 1], "0.333333");  // longitude 20 follows the +020 comment
    EXPECT_EQ(lines[398], "# Galactic Longitude +180");
    EXPECT_EQ(lines[399], "-0.000000");
    EXPECT_EQ(lines[400], "# end of file");
    EXPECT_EQ(lines[401], "");
    EXPECT_EQ(qvbrin::edgesFileText(values, false, settings).substr(0, 16), "\n# velGLonLEdge ");

    // Read back: 361 values, each the printed one.
    ScratchDir dir;
    qvtest::writeFile(dir / "u.txt", text);
    bool ok = false;
    const std::vector<double> back = readEdges(dir / "u.txt", ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(back.size(), 361u);
    EXPECT_EQ(back[0], -87.654321);
    EXPECT_EQ(back[200], 0.333333);
    EXPECT_TRUE(std::isnan(back[1]));
    // Values written again give the same text: the file is a fixed point.
    EXPECT_EQ(qvbrin::edgesFileText(back, true, settings), text);
    // A short list is written with NaN from its end on.
    const std::string shortText = qvbrin::edgesFileText({1.5}, true, settings);
    EXPECT_NE(shortText.find("# Galactic Longitude -180\n1.500000\nnan\n"), std::string::npos);
}

// A 9-bin map over -100 .. +100 km/s (25 km/s per bin).
qvbrin::GalDataSet smallMap() { return galtest::emptyDataSet(9, 100.0); }

TEST(EdgeSearch, EdgesOfHandMadeColumns) {
    qvbrin::GalDataSet data = smallMap();
    galtest::setColumn(data, -90, 3, {{2, 5.0}, {6, 1.02}});  // edges at -50 and +50
    galtest::setColumn(data, -10, 3, {{0, 9.0}});             // only bin 0: no edges
    galtest::setColumn(data, 170, 3, {{0, 9.0}, {8, 9.0}});   // first may be bin 0
    galtest::setColumn(data, 0, 3, {{4, 2.0}});
    galtest::setColumn(data, 5, 3, {});                        // spectra but no bin at the level
    galtest::setColumn(data, 10, 3, {{3, 2.0}, {7, 2.0}});   // h: upper edge +75
    galtest::setColumn(data, 60, 3, {{1, 1.01}, {5, std::nan("")}});  // NaN never reaches the level
    const qvbrin::EdgeSearch found = qvbrin::searchVelGLonEdges(data, 1.01, 10, 160.0);
    ASSERT_FALSE(found.slopeMissing);
    const auto at = [](const qv::DoubleArray& list, int lon) { return list[size_t(lon + 180)]; };
    EXPECT_EQ(at(found.upper, -90), 50.0);
    EXPECT_EQ(at(found.lower, -90), -50.0);
    EXPECT_TRUE(std::isnan(at(found.upper, -10)));
    EXPECT_TRUE(std::isnan(at(found.lower, -10)));
    EXPECT_EQ(at(found.upper, 170), 100.0);
    EXPECT_EQ(at(found.lower, 170), -100.0);
    EXPECT_EQ(at(found.upper, 60), -75.0);
    EXPECT_EQ(at(found.lower, 60), -75.0);
    // 0 <= l < h: the straight line from 160 at 0 to the data edge 75 at 10.
    EXPECT_EQ(at(found.upper, 10), 75.0);
    EXPECT_EQ(at(found.upper, 0), 160.0);
    EXPECT_EQ(at(found.upper, 5), 5.0 * (75.0 - 160.0) / 10.0 + 160.0);
    EXPECT_EQ(at(found.lower, 0), 0.0);
    EXPECT_TRUE(std::isnan(at(found.lower, 5)));  // on the line above, no lower edge
    // Longitudes without spectra stay NaN on both sides, also inside 0..h.
    for (int lon : {-180, 3, 90, 180}) {
        EXPECT_TRUE(std::isnan(at(found.upper, lon))) << lon;
        EXPECT_TRUE(std::isnan(at(found.lower, lon))) << lon;
    }
    // A level at the floor: every bin of a column with data reaches it.
    const qvbrin::EdgeSearch floor = qvbrin::searchVelGLonEdges(data, 1.0, 0, 160.0);
    EXPECT_EQ(at(floor.upper, 5), 100.0);
    EXPECT_EQ(at(floor.lower, 5), -100.0);
    EXPECT_EQ(at(floor.upper, 0), 100.0);  // h = 0: no straight-line part
}

TEST(EdgeSearch, MissingSlopeNamesTheNearestLongitudesWithData) {
    qvbrin::GalDataSet data = smallMap();
    galtest::setColumn(data, 19, 2, {{5, 3.0}});
    galtest::setColumn(data, -40, 2, {{5, 3.0}});
    galtest::setColumn(data, 25, 2, {{5, 3.0}});
    EXPECT_TRUE(qvbrin::searchVelGLonEdges(data, 1.01, 20, 160.0).slopeMissing);
    qvbrin::Settings settings;
    EXPECT_EQ(qvbrin::edgeLevelFailureMessage(settings, data, 20),
              "   Error: qvBrinVelGLonEdgeLevelL[1] (20) value is invalid.\n"
              "          qvBrinVelGLonEdgeLevelL = [1.01, 20, 160]\n"
              "          No data is available for gLon = 20 degrees.\n"
              "          Closest gLon with data are 19 and 25 degrees.\n"
              "          Try one of those ?");
    // Above 180 no longitude reaches h: above is -999.
    EXPECT_NE(qvbrin::edgeLevelFailureMessage(settings, data, 200).find("are 25 and -999 degrees"), std::string::npos);
    // Data at h itself: the line is complete.
    galtest::setColumn(data, 20, 2, {{6, 3.0}});
    EXPECT_FALSE(qvbrin::searchVelGLonEdges(data, 1.01, 20, 160.0).slopeMissing);
}

TEST(EdgeReport, FirstQuadrantMaximumTakesTheFirstLongitude) {
    qv::DoubleArray upper(361, NAN);
    qvbrin::EdgeQ1Max q1 = qvbrin::upperEdgeQ1Max(upper);
    EXPECT_EQ(q1.value, -1e300);
    EXPECT_EQ(q1.glon, -1);
    upper[180 + 10] = 120.0;
    upper[180 + 40] = 120.0;
    upper[180 + 91] = 500.0;  // outside the quadrant
    upper[180 - 1] = 600.0;
    q1 = qvbrin::upperEdgeQ1Max(upper);
    EXPECT_EQ(q1.value, 120.0);
    EXPECT_EQ(q1.glon, 10);
}

// The model galaxy with a box line one velocity bin wide and bins of about
// half a km/s: the edges, the rotation curve and the mass it gives.
TEST(EdgeScience, FlatRotationCurveComesBackFromTheUpperEdges) {
    ScratchDir dir;
    qvgalgen::ModelOptions options;
    options.bins = 1024;
    options.profile = qvgalgen::LineProfile::Box;
    const qv::DoubleArray rows = qvgalgen::rowVelocities(options);
    const double bin = rows[1] - rows[0];
    options.widthKmS = bin;
    for (int lon = -10; lon <= 100; ++lon) options.longitudes.push_back(lon);
    const qvbrin::GalDataSet data = galtest::readModel(dir, options);
    ASSERT_NEAR(data.velocityAxis[1] - data.velocityAxis[0], bin, 1e-9);
    ASSERT_LT(bin, 0.5);

    const qvbrin::EdgeSearch found = qvbrin::searchVelGLonEdges(data, 1.01, 20, 160.0);
    ASSERT_FALSE(found.slopeMissing);
    const qvbrin::RotationCurve curve = qvbrin::galacticRotation(found.upper);
    for (int lon = 20; lon <= 89; ++lon) {
        const double terminal = qvgalgen::terminalVelocity(lon);
        EXPECT_NEAR(found.upper[size_t(lon + 180)], terminal, bin) << "longitude " << lon;
        EXPECT_NEAR(curve.speedKmS[size_t(lon)], 220.0, bin) << "longitude " << lon;
        const double sunRadiusKpc = 2.4596e17 / 3.0857e16;
        const double expected = sunRadiusKpc * std::sin(lon * M_PI / 180.0);
        EXPECT_NEAR(curve.radiusKpc[size_t(lon)], expected, 0.005 * expected) << "longitude " << lon;
    }
    // At l = 90 the tangent point is the Sun: the mass within R0 on a flat curve.
    const double sunMass = (220e3 * 220e3) * 2.4596e20 / 6.6743e-11 / 1.98e30;
    EXPECT_NEAR(curve.massSolar[90], sunMass, 0.01 * sunMass);
    // Below h the upper edge follows the straight line from 160 km/s at l = 0.
    EXPECT_EQ(found.upper[180], 160.0);
    const double atH = found.upper[200];
    EXPECT_DOUBLE_EQ(found.upper[190], 10.0 * (atH - 160.0) / 20.0 + 160.0);
}

}  // namespace
