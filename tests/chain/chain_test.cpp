// The whole suite end to end on a generated observation: three two-hour drift
// scans, on successive days at declinations +5, +17 and +30, each crossing the
// galactic plane in the first quadrant (near longitudes 38, 51 and 66). The
// receiver files go through qvMerk; its .qvb file and archives go through
// qvVesk, qvTalv, qvBrin and qvLumi, each in its own folder. Every program must
// succeed; qvBrin's rotation curve must give back the generator's flat
// 220 km/s within a few velocity bins at every longitude the scans cover, and
// the brightest cells of qvTalv's interpolated sky map must lie on the
// galactic plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "condenser/input/astronomy.h"
#include "galaxy/edge_plots.h"
#include "galaxy/velocity_edges.h"
#include "tests/e2e_shell.h"

namespace {

namespace fs = std::filesystem;

// The generator's galaxy rotates at a flat 220 km/s; its band is 1419.2 to
// 1421.6 MHz in 256 bins, so one velocity bin is about 1.98 km/s.
constexpr double kModelRotationKmS = 220.0;
constexpr double kVelocityBinKmS = 299792.458 * (2.4 / 255.0) / 1420.4;
constexpr double kRotationToleranceBins = 5.0;
// Brightest cells of the sky map checked, and how far from the plane
// (degrees) they may lie: the beam, the half-degree grid and the equinox of
// date against J2000 together stay well inside this.
constexpr size_t kBrightestCells = 20;
constexpr double kPlaneToleranceDeg = 2.5;

// Runs one program in its own folder under the scratch folder; the console
// text goes to console.txt there.
int runIn(const std::string& scratch, const std::string& folder, const std::string& command) {
    fs::create_directories(scratch + "/" + folder);
    return qvtest::runShell("cd '" + scratch + "/" + folder + "' && " + command + " > console.txt 2>&1");
}

struct MapCell {
    double raDeg = 0.0;
    double decDeg = 0.0;
    double value = 0.0;
};

// The cells of qvTalv's RaDec grid export "x,y,value": x is the right
// ascension in degrees minus 180, y the declination; cells without data
// ("nan") are skipped.
std::vector<MapCell> readRadecCsv(const std::string& path) {
    std::vector<MapCell> cells;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        MapCell c;
        char comma1 = 0, comma2 = 0;
        std::string value;
        std::istringstream fields(line);
        if (!(fields >> c.raDeg >> comma1 >> c.decDeg >> comma2 >> value) || comma1 != ',' || comma2 != ',') continue;
        c.raDeg += 180.0;
        c.value = std::strtod(value.c_str(), nullptr);
        if (std::isfinite(c.value)) cells.push_back(c);
    }
    return cells;
}

double galacticLatitudeDeg(double raDeg, double decDeg) {
    const qvmerk::Vector3 g =
        qvmerk::rotate(qvmerk::kJ2000ToGalactic, qvmerk::j2000FromRaHDecDeg(raDeg / 15.0, decDeg));
    return std::asin(std::clamp(g[2], -1.0, 1.0)) * 180.0 / M_PI;
}

TEST(WholeChain, PlaneCrossingObservationGivesTheModelRotationAndAPlaneOnTheSkyMap) {
    const std::string scratch = qvtest::freshTestFolder();
    // Two hours around each day's first-quadrant crossing (the crossing right
    // ascension grows with the declination, and each day starts 4 minutes
    // earlier in sidereal time).
    const std::string gen = std::string(QV_SAMPLE_OBS_PROGRAM) + " '" + scratch + "/obs' --samples 120 ";
    ASSERT_EQ(qvtest::runShell(gen + "--el-deg 55 --start '2024-03-01 14:00:00' --seed 1 > /dev/null"), 0);
    ASSERT_EQ(qvtest::runShell(gen + "--el-deg 67 --start '2024-03-02 14:20:00' --seed 2 > /dev/null"), 0);
    ASSERT_EQ(qvtest::runShell(gen + "--el-deg 80 --start '2024-03-03 14:40:00' --seed 3 > /dev/null"), 0);

    // The condenser as the main job runs it, with one plot only.
    ASSERT_EQ(runIn(scratch, "qvMerk",
                    std::string(QV_MERK_PROGRAM) +
                        " ../obs -qvMerkPlotRangeL 550 550 -qvMerkGalCrossingGLatNear 1 -qvMerkVelGLonEdgeFrac 0.2"
                        " -qvMerkGalCrossingGLonCenter 50 -qvMerkGalCrossingGLonNear 1"),
              0)
        << "see " << scratch << "/qvMerk/console.txt";
    ASSERT_EQ(runIn(scratch, "qvVesk", std::string(QV_VESK_PROGRAM) + " ../qvMerk -qvVeskPlotRangeL 10 10"), 0);
    ASSERT_EQ(runIn(scratch, "qvTalv",
                    std::string(QV_TALV_PROGRAM) + " ../qvMerk -qvTalvPlotRangeL 400 400 -qvTalv400Csv 1"),
              0);
    ASSERT_EQ(runIn(scratch, "qvBrin",
                    std::string(QV_BRIN_PROGRAM) + " ../qvMerk -qvBrinPlotRangeL 540 550 -qvBrinVelGLonEdgeLevelL 8 0 0"),
              0);
    ASSERT_EQ(runIn(scratch, "qvLumi",
                    std::string(QV_LUMI_PROGRAM) +
                        " ../qvMerk -qvLumiPlotRangeL 510 511 -qvLumiGalCrossingGLonCenter 50 -qvLumiGalCrossingGLonNear 1"),
              0);
    for (const char* made : {"qvVesk/qvVesk010raH.png", "qvTalv/qvTalv400RI_14AntBAvg.png",
                             "qvBrin/qvBrin550galRot_8.0000.png", "qvLumi/qvLumi510velGLatP050.0P001.0.png"})
        EXPECT_TRUE(fs::exists(scratch + "/" + made)) << made;

    // qvBrin's rotation curve (plot 550's points) from the upper edges it wrote.
    std::vector<double> upper;
    ASSERT_TRUE(qvbrin::readEdgesFile(scratch + "/qvBrin/qvBrin540edgesUFileOut.txt", upper));
    const qvbrin::RotationCurve curve = qvbrin::galacticRotation(upper);
    std::vector<int64_t> covered;
    for (int64_t l = 0; l <= 90; ++l)
        if (std::isfinite(curve.speedKmS[size_t(l)])) covered.push_back(l);
    // All three crossings: one in each of 30..45, 45..58 and 58..75 degrees.
    for (const auto& [lo, hi] : {std::pair{30, 45}, std::pair{45, 58}, std::pair{58, 75}})
        EXPECT_TRUE(std::any_of(covered.begin(), covered.end(), [lo = lo, hi = hi](int64_t l) { return l >= lo && l < hi; }))
            << "no rotation speed between longitudes " << lo << " and " << hi;
    for (int64_t l : covered)
        EXPECT_NEAR(curve.speedKmS[size_t(l)], kModelRotationKmS, kRotationToleranceBins * kVelocityBinKmS)
            << "longitude " << l;

    // qvTalv's interpolated RaDec map: its brightest cells lie on the plane.
    std::vector<MapCell> cells = readRadecCsv(scratch + "/qvTalv/qvTalv400RI_14AntBAvg.csv");
    ASSERT_GT(cells.size(), kBrightestCells);
    std::partial_sort(cells.begin(), cells.begin() + kBrightestCells, cells.end(),
                      [](const MapCell& a, const MapCell& b) { return a.value > b.value; });
    for (size_t k = 0; k < kBrightestCells; ++k)
        EXPECT_LT(std::fabs(galacticLatitudeDeg(cells[k].raDeg, cells[k].decDeg)), kPlaneToleranceDeg)
            << "cell RA " << cells[k].raDeg << " Dec " << cells[k].decDeg << " value " << cells[k].value;
    // The map spans the scans' declinations, far from the plane too, so the
    // check above is not met by every cell.
    const auto farthest = std::max_element(cells.begin(), cells.end(), [](const MapCell& a, const MapCell& b) {
        return std::fabs(galacticLatitudeDeg(a.raDeg, a.decDeg)) < std::fabs(galacticLatitudeDeg(b.raDeg, b.decDeg));
    });
    EXPECT_GT(std::fabs(galacticLatitudeDeg(farthest->raDeg, farthest->decDeg)), 4.0 * kPlaneToleranceDeg);
}

}  // namespace
