// The interpolated sky maps: the shared interpolation routines against a
// plane and an independent interpolator, the heat-map levels, the mask fill,
// the zoom box, the two-hemisphere mesh, and the CSV and ball exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "explorer_common/csv_numbers.h"
#include "plot/ticks.h"
#include "sky/csv_export.h"
#include "sky/interpolated_grid.h"
#include "sky/radec_grid.h"
#include "sky/radec_maps.h"
#include "tests/condenser/run_qvmerk.h"
#include "tests/e2e_shell.h"
#include "tests/oracle.h"
#include "tests/sky/run_qvtalv.h"

namespace {

using qvtalv::DoubleArray;
using qvtalv::SkySamples;
using qvtalv::SkyState;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A final newline adds no extra entry, and a file that can't be opened gives an empty list, so the
// size checks of the callers catch it.
std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// The same NaN places and, elsewhere, the same bits.
bool sameGrid(const DoubleArray& a, const DoubleArray& b) {
    if (a.size() != b.size()) return false;
    // NaN differs from itself, so matching gaps would fail a plain comparison. The NaN places are
    // compared first, and values only where both are numbers.
    for (size_t k = 0; k < a.size(); ++k)
        if (std::isnan(a[k]) != std::isnan(b[k]) || (!std::isnan(a[k]) && a[k] != b[k])) return false;
    return true;
}

// Right ascension is in hours and declination in degrees. count has to grow together with the
// three arrays.
void addSample(SkySamples& s, double raH, double dec, double power) {
    s.raH.push_back(raH);
    s.decDeg.push_back(dec);
    s.power.push_back(power);
    s.count += 1;
}

// Linear interpolation returns a plane exactly, whichever way the points are split into triangles,
// so the expected value at every node inside is known without a second interpolator.
TEST(SkyInterpolation, PlaneOverARectangleOfCellsComesBackInTheGridCsv) {
    // One sample at the centre of every cell of a rectangle; power a*i + b*j + c.
    const double a = 0.37, b = -1.25, c = 4.5;
    SkyState state;
    // The half steps put each sample in the middle of its cell, away from the edges where rounding
    // could move it: (150 + 0.5) / 2 - 90 = -14.75 degrees, which maps back to 150.5 and row 150.
    // Columns 100 to 200 also stay clear of the copied column 0.
    for (int i = 100; i <= 200; ++i)
        for (int j = 150; j <= 230; ++j)
            addSample(state.samples, (i + 0.5) / 30.0, (j + 0.5) / 2.0 - 90.0, a * i + b * j + c);
    // The interpolation works on the cells in state.radec, so they have to be built from the
    // samples first. With one sample per cell, the mean is the sample's own power.
    state.radec = qvtalv::radecCellsOf(state.samples);
    const DoubleArray zi = qvtalv::interpolateRadecCells(state, qvtalv::kRaColumns);

    const std::string folder = qvtest::freshTestFolder();
    const std::string name = folder + "/plane.csv";
    const qvtalv::StringList inputs;
    qvtalv::writeCsvGrid({name, inputs}, zi);
    const std::vector<std::string> lines = linesOf(name);
    // The CSV runs column by column: all 361 declinations of one column, then the next column.
    // Node (i, j) is therefore line i * 361 + j.
    ASSERT_EQ(lines.size(), 721u * 361u);
    EXPECT_EQ(lines.front(), "-1.800000000000000000e+02,-9.000000000000000000e+01,nan");
    EXPECT_EQ(lines.back(), "1.800000000000000000e+02,9.000000000000000000e+01,nan");
    int inside = 0;
    for (int i = 0; i <= 720; ++i)
        for (int j = 0; j <= 360; ++j) {
            const std::string& line = lines[size_t(i * 361 + j)];
            double x = 0, y = 0;
            // Only the two coordinates are read here. The third field may be the text nan, so it
            // is cut out after the last comma and compared as text where no value is expected.
            ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,", &x, &y), 2) << line;
            ASSERT_EQ(x, i * 0.5 - 180.0);
            ASSERT_EQ(y, j * 0.5 - 90.0);
            const std::string value = line.substr(line.rfind(',') + 1);
            if (i >= 100 && i <= 200 && j >= 150 && j <= 230) {
                ASSERT_NEAR(std::strtod(value.c_str(), nullptr), a * i + b * j + c, 1e-9) << line;
                ++inside;
            } else {
                ASSERT_EQ(value, "nan") << line;
            }
        }
    // Counts the nodes actually compared with the plane: 101 columns by 81 rows.
    EXPECT_EQ(inside, 101 * 81);
}

TEST(SkyInterpolation, RandomPointsMatchAnIndependentLinearInterpolator) {
    // The fixed seed makes a failure repeatable. The points spread past the grid (0 to 720 across,
    // -180 to 180 down), so nearly all nodes lie inside their hull.
    std::mt19937_64 rng(20261217);
    std::uniform_real_distribution<double> ux(-20.0, 740.0), uy(-200.0, 200.0), uv(-5.0, 5.0);
    DoubleArray xs, ys, vs, triples;
    for (int k = 0; k < 3000; ++k) {
        xs.push_back(ux(rng));
        ys.push_back(uy(rng));
        vs.push_back(uv(rng));
        // The oracle gets the same points as raw doubles, x, y and value in turn, so no digits are
        // lost in text.
        triples.insert(triples.end(), {xs.back(), ys.back(), vs.back()});
    }
    const DoubleArray zi = qvtalv::interpolateLinear(xs, ys, vs, -180.0, 721);
    const std::string folder = qvtest::freshTestFolder();
    {
        // The block ends the stream's life, which flushes the points before the oracle is started.
        std::ofstream out(folder + "/points.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(triples.data()), std::streamsize(triples.size() * sizeof(double)));
    }
    ASSERT_EQ(qvtest::runPythonOracle("tests/sky/linear_interp_oracle.py",
                                      {folder + "/points.bin", folder + "/oracle.bin", "721", "-180"}),
              0);
    DoubleArray expected(zi.size());
    std::ifstream in(folder + "/oracle.bin", std::ios::binary);
    in.read(reinterpret_cast<char*>(expected.data()), std::streamsize(expected.size() * sizeof(double)));
    // A file shorter than the grid would set the fail bit, so this stops the test before stale
    // zeros are compared.
    ASSERT_TRUE(in.good());
    int64_t both = 0, onlyOne = 0;
    for (size_t k = 0; k < zi.size(); ++k) {
        if (std::isnan(zi[k]) || std::isnan(expected[k])) {
            // Adds 1 when exactly one side is NaN, and nothing when both are.
            onlyOne += std::isnan(zi[k]) != std::isnan(expected[k]);
            continue;
        }
        ++both;
        ASSERT_NEAR(zi[k], expected[k], 1e-9) << "node " << k;
    }
    // Without this lower bound, a result that is almost all NaN would pass with hardly a value
    // compared. The grid has 721 * 361 = 260281 nodes.
    EXPECT_GT(both, 250000);
    EXPECT_LT(onlyOne, 10);  // only nodes on the hull itself may differ
}

TEST(SkyInterpolation, KeptTriangulationGivesTheGridsOfAFreshOne) {
    SkyState state;
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> ra(0.0, 24.0), dec(-60.0, 89.0), p(0.0, 100.0);
    for (int k = 0; k < 5000; ++k) addSample(state.samples, ra(rng), dec(rng), p(rng));
    state.radec = qvtalv::radecCellsOf(state.samples);
    DoubleArray ys;
    // Rows 0 to 360 become -180 to 180, the same vertical scale as the grid, whose first row is
    // passed as -180.
    for (double j : state.radec.decHalfDeg) ys.push_back(j - 180.0);
    // One state serves both widths, so the second pass also shows that what the first call left in
    // the state does not bind it to 721 columns.
    for (int64_t nx : {721, 781}) {
        const DoubleArray fresh = qvtalv::interpolateLinear(state.radec.raHalfDeg, ys, state.radec.radecPower, -180.0, nx);
        EXPECT_TRUE(sameGrid(qvtalv::interpolateRadecCells(state, nx), fresh)) << nx;
    }
    // Too few cells to triangulate: all NaN either way.
    SkyState two;
    addSample(two.samples, 1.0, 10.0, 1.0);
    addSample(two.samples, 2.0, 20.0, 2.0);
    two.radec = qvtalv::radecCellsOf(two.samples);
    // Two points span no triangle. The grid must still have its full size, because callers index
    // it by node.
    const DoubleArray none = qvtalv::interpolateRadecCells(two, 721);
    ASSERT_EQ(none.size(), 721u * 361u);
    for (double v : none) ASSERT_TRUE(std::isnan(v));
}

// Cells that all share one right ascension or one declination span no area, so the limits are
// refused with false. A single cell that is half a degree off in the other coordinate is enough to
// be accepted.
TEST(SkyInterpolation, SingleCoordinateDataIsRefused) {
    qvtalv::RadecCells cells;
    cells.raHalfDeg = {30, 30, 30};
    cells.decHalfDeg = {100, 120, 140};
    EXPECT_FALSE(qvtalv::radecHalfDegLimits(cells, "one.png"));
    cells.raHalfDeg = {30, 60, 90};
    cells.decHalfDeg = {100, 100, 100};
    EXPECT_FALSE(qvtalv::radecHalfDegLimits(cells, "one.png"));
    cells.decHalfDeg = {100, 101, 100};
    EXPECT_TRUE(qvtalv::radecHalfDegLimits(cells, "two.png"));
}

TEST(SkyHeatMap, LevelsCoverTheValuesOrLieInsideThem) {
    DoubleArray X, Y;
    qvtalv::newGrid(3, -180.0, X, Y);
    ASSERT_EQ(X.size(), 3u * 361u);
    // The grid is stored row by row, 3 nodes to a row. Entry 3 * 5 + 2 is row 5, column 2, so X is
    // 2 and Y is -180 + 5 = -175.
    EXPECT_EQ(X[3 * 5 + 2], 2.0);
    EXPECT_EQ(Y[3 * 5 + 2], -175.0);
    // Three numbers among NaN: the level range must come from the numbers alone, here 0 to 1.
    DoubleArray z(X.size(), kNaN);
    z[0] = 0.0;
    z[7] = 1.0;
    z[9] = 0.5;
    const double steps[] = {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0};
    // The expected levels are taken from the same tick routine, so the test checks which
    // candidates are chosen and not their exact spacing.
    const DoubleArray candidates = qv::maxNTicks(0.0, 1.0, 101, steps, 1);
    const qv::ContourSet filled = qvtalv::makeHeatMap(3, X, Y, z, 100, false);
    // The indexing of the second and the last but one level below needs at least three levels.
    ASSERT_GE(filled.levels.size(), 3u);
    EXPECT_LE(filled.levels.front(), 0.0);
    EXPECT_GE(filled.levels.back(), 1.0);
    EXPECT_GT(filled.levels[1], 0.0);  // from the last candidate below the smallest value
    EXPECT_LT(filled.levels[filled.levels.size() - 2], 1.0);  // to the first above the largest
    const qv::ContourSet lines = qvtalv::makeHeatMap(3, X, Y, z, 100, true);
    DoubleArray inside;
    // Line levels lie strictly between the smallest and largest value, so candidates equal to 0 or
    // 1 are dropped.
    for (double v : candidates)
        if (v > 0.0 && v < 1.0) inside.push_back(v);
    EXPECT_EQ(lines.levels, inside);
    EXPECT_EQ(lines.asLines, 1);
    EXPECT_EQ(lines.lineWidth, 0.8333333333333335);
    EXPECT_EQ(filled.ny, 361);

    // A constant grid: one line level at the constant; no numbers: no levels.
    DoubleArray flat(X.size(), 2.5);
    EXPECT_EQ(qvtalv::makeHeatMap(3, X, Y, flat, 100, true).levels, DoubleArray{2.5});
    // A filled map needs a lower and an upper level to form one band, even when all values are
    // equal.
    EXPECT_GE(qvtalv::makeHeatMap(3, X, Y, flat, 100, false).levels.size(), 2u);
    EXPECT_TRUE(qvtalv::makeHeatMap(3, X, Y, DoubleArray(X.size(), kNaN), 100, false).levels.empty());
}

TEST(SkyHeatMap, MaskValueFillsOnlyTheMissingNodes) {
    // -999 leaves the gaps, -998 fills them with the smallest value present (here -2), and any
    // other number, 0 included, is itself the fill.
    struct Case {
        double mask;
        double fill;  // NaN: left missing
    } cases[] = {{-999.0, kNaN}, {-998.0, -2.0}, {0.0, 0.0}, {7.5, 7.5}};
    for (const Case& c : cases) {
        DoubleArray zi{kNaN, -2.0, 3.0, kNaN};
        qvtalv::applyMaskValue(zi, c.mask);
        EXPECT_EQ(zi[1], -2.0);
        EXPECT_EQ(zi[2], 3.0);
        // Entries 0 and 3 are the gaps; entries 1 and 2 must come through unchanged in every case.
        for (size_t k : {0u, 3u}) {
            if (std::isnan(c.fill))
                EXPECT_TRUE(std::isnan(zi[k])) << c.mask;
            else
                EXPECT_EQ(zi[k], c.fill) << c.mask;
        }
    }
    DoubleArray empty{kNaN, kNaN};
    // With no number present there is no smallest value to fill with, so -998 leaves the grid as
    // it was.
    qvtalv::applyMaskValue(empty, -998.0);
    EXPECT_TRUE(std::isnan(empty[0]));
    EXPECT_TRUE(std::isnan(qvtalv::nanMaxOf(empty)));
}

TEST(SkyZoomBox, BoxLimitsFollowTheSettingOrTheData) {
    SkySamples s;
    addSample(s, 10.0, 20.0, 1.0);        // 150 degrees
    addSample(s, 10.0 + 0.08 / 15.0, 20.0, 3.0);
    addSample(s, 14.0, 30.0, 5.0);        // 210 degrees
    // Default: the data's own limits, 720 box columns over them.
    const double byData[7] = {999, 999, 999, 999, 999, 999, 0};
    // The settings are, in order, the two box widths, the right ascension limits and the
    // declination limits, all in degrees. 999 is out of range and so counts as not given.
    qvtalv::RadecBoxGrid box = qvtalv::radecBoxGridOf(s, byData);
    EXPECT_EQ(box.raLo, 150.0);
    EXPECT_EQ(box.raHi, 210.0);
    EXPECT_EQ(box.raDegPerBox, 60.0 / 720.0);
    EXPECT_EQ(box.decDegPerBox, 10.0 / 360.0);
    // A cell spans two box widths: the first two samples share column 0.
    ASSERT_EQ(box.raBox.size(), 2u);
    // The second sample is 0.08 degrees above raLo and a cell is 2 * 60 / 720 = 0.167 degrees
    // wide, so it joins the first one: (1 + 3) / 2 = 2.
    EXPECT_EQ(box.power[0], 2.0);
    // The far sample lies exactly on the upper limits and is still kept: 60 / 0.1667 gives column
    // 360 and 10 / 0.0556 gives row 180.
    EXPECT_EQ(box.raBox.back(), 360.0);
    EXPECT_EQ(box.decBox.back(), 180.0);

    // A box width of 0.04 degrees: the far limit is raLo + 28.8 degrees, and a
    // sample 0.08 degrees above raLo lands in box column 1.
    const double byWidth[7] = {0.04, 0.05, 999, 999, 999, 999, 0};
    box = qvtalv::radecBoxGridOf(s, byWidth);
    EXPECT_EQ(box.raDegPerBox, 0.04);
    // A given width sets the far limit only up to the data's own maximum: 178.8 is below 210 and
    // stands, while 20 + 18 = 38 in declination gives way to 30.
    EXPECT_EQ(box.raHi, 150.0 + 720.0 * 0.04);
    EXPECT_EQ(box.decHi, 30.0);  // the data maximum, below decLo + 360 x 0.05
    ASSERT_EQ(box.raBox.size(), 2u);  // the 210-degree sample lies beyond raHi
    EXPECT_EQ(box.raBox[0], 0.0);
    EXPECT_EQ(box.raBox[1], 1.0);
    EXPECT_EQ(box.power[1], 3.0);

    // Limits given in range win over the data's; out of range ones do not.
    const double byLimits[7] = {999, 999, 100.0, 400.0, -91.0, 25.0, 0};
    box = qvtalv::radecBoxGridOf(s, byLimits);
    // Each limit is judged on its own. 100 and 25 are taken, while 400 and -91 fall back to the
    // data's 210 and 20.
    EXPECT_EQ(box.raLo, 100.0);
    EXPECT_EQ(box.raHi, 210.0);
    EXPECT_EQ(box.decLo, 20.0);
    EXPECT_EQ(box.decHi, 25.0);
}

TEST(SkyHistoricMap, GlobularMeshAndOutsideCells) {
    DoubleArray X, Y;
    qvtalv::historicMapMesh(X, Y);
    ASSERT_EQ(X.size(), 781u * 361u);
    // The mesh is stored row by row with 781 columns in each of its 361 rows.
    auto at = [](int r, int c) { return size_t(r * 781 + c); };
    // Latitude 30, longitude 45 degrees from a hemisphere's centre.
    const double x = 79.60099661196557, y = 67.61221970288467;
    struct Point {
        int row, col;
        double x, y;
    } points[] = {{240, 270, 180 + x, y}, {240, 90, 180 - x, y},  {240, 690, 600 + x, y},
                  {240, 510, 600 - x, y}, {120, 270, 180 + x, -y}, {120, 510, 600 - x, -y}};
    // Row 240 is (240 - 180) / 2 = 30 degrees and column 270 is (270 - 180) / 2 = 45 degrees from
    // the centre at column 180. The other points mirror this one left to right, into the second
    // hemisphere centred on 600, and below the equator.
    for (const Point& p : points) {
        EXPECT_NEAR(X[at(p.row, p.col)], p.x, 1e-9) << p.row << " " << p.col;
        EXPECT_NEAR(Y[at(p.row, p.col)], p.y, 1e-9) << p.row << " " << p.col;
    }
    // Rows and columns not projected keep the plain grid.
    EXPECT_EQ(X[at(180, 400)], 400.0);
    EXPECT_EQ(Y[at(0, 25)], -180.0);

    // The marks are 1 for cells to be left out of the picture and 0 for cells that are drawn, in
    // the same order as the mesh.
    const std::vector<uint8_t> outside = qvtalv::historicMapOutside(X, Y);
    EXPECT_EQ(outside[at(180, 180)], 0);  // hemisphere centres
    EXPECT_EQ(outside[at(180, 600)], 0);
    EXPECT_EQ(outside[at(240, 270)], 0);
    EXPECT_EQ(outside[at(360, 180)], 1);  // the last row
    EXPECT_EQ(outside[at(180, 390)], 1);  // between the discs
    EXPECT_EQ(outside[at(0, 0)], 1);      // corners
    EXPECT_EQ(outside[at(5, 780)], 1);
    // Every cell left is within the radius of its hemisphere's centre.
    for (int r = 0; r < 361; ++r)
        for (int c = 0; c < 781; ++c) {
            if (outside[at(r, c)]) continue;
            // Column 390 divides the two discs: columns before it are measured from the centre at
            // 180, the rest from 600.
            const double dx = X[at(r, c)] - (c < 390 ? 180.0 : 600.0), dy = Y[at(r, c)];
            // 32400 is the squared radius, 180 * 180. The small addition allows for rounding at
            // the rim.
            ASSERT_LE(dx * dx + dy * dy, 32400.0 + 1e-6) << r << " " << c;
        }
}

// The CSV text of one number.
static std::string csvNumber(double v) {
    // The number is appended to what the string already holds, so each call starts with an empty
    // one.
    std::string text;
    qv::appendCsvNumber(text, v);
    return text;
}

TEST(SkyExports, NumberTexts) {
    // A NaN prints without its sign, and infinities as inf and -inf. printf may write a negative
    // NaN with a minus sign, so these cases are fixed by hand.
    const struct {
        double v;
        const char* text;
    } csv[] = {{-180.0, "-1.800000000000000000e+02"}, {0.5, "5.000000000000000000e-01"},
               {kNaN, "nan"}, {-kNaN, "nan"}, {kInf, "inf"}, {-kInf, "-inf"}};
    for (const auto& c : csv) EXPECT_EQ(csvNumber(c.v), c.text);
    // Any finite value, subnormals and the extremes included, prints as printf's "%.18e".
    uint64_t seed = 33;
    for (int k = 0; k < 20000; ++k) {
        // Unsigned overflow wraps by definition, so the sequence is the same on every platform.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        double v = 0.0;
        // The 64 bits are taken as a double unchanged, which reaches exponents of every size.
        // memcpy does this without breaking the aliasing rules.
        std::memcpy(&v, &seed, sizeof v);
        // Exact powers of two from 2^-1074, the smallest subnormal, to 2^1023, since 2097 - 1074 =
        // 1023.
        if (k % 4 == 1) v = std::ldexp(1.0, int(seed % 2098) - 1074);
        // Multiples of 1/8 between -125000 and 125000, the ordinary range that random bits seldom
        // hit.
        if (k % 4 == 2) v = double(int64_t(seed % 2000001) - 1000000) / 8.0;
        // Random bits can also form NaN or infinity, whose texts are checked by the table above.
        if (!std::isfinite(v)) continue;
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.18e", v);
        ASSERT_EQ(csvNumber(v), expected) << k;
    }

    const struct {
        double a[4];
        const char* line;
    } ball[] = {
        {{0.5, -0.8660254, 1.2, 5}, " 0.5       -0.8660254  1.2        5.       "},
        {{0, 0, -1, 3.25}, " 0.    0.   -1.    3.25"},
        {{-0.5, 0.25, 0.125, kNaN}, "-0.5    0.25   0.125    nan"},
        {{1e-17, 2.5, -8.1, 5}, " 1.0e-17  2.5e+00 -8.1e+00  5.0e+00"},
        {{1e9, -2e10, 3e9, 4e9}, " 1e+09 -2e+10  3e+09  4e+09"},
        {{kNaN, kNaN, kNaN, kNaN}, "nan nan nan nan"},
    };
    // The four numbers of a line share one layout. In the first case all are padded to the places
    // of -0.8660254, and in the fourth the single 1e-17 puts all four into exponent form. Whole
    // numbers keep their decimal point.
    for (const auto& b : ball) EXPECT_EQ(qvtalv::formatBallLine(b.a[0], b.a[1], b.a[2], b.a[3]), b.line);
}

TEST(SkyExports, BallAndMollweideFiles) {
    const std::string folder = qvtest::freshTestFolder();
    const qvtalv::StringList inputs;
    DoubleArray zi(721 * 361, kNaN);
    // Every third node gets a whole number from 0 to 96, small enough to come back from the text
    // without rounding.
    for (size_t k = 0; k < zi.size(); k += 3) zi[k] = double(k % 97);
    // Gain 0: every point with a value on the unit sphere.
    qvtalv::writeBallCsv({folder + "/b.csv", inputs}, zi, 0.0);
    const std::vector<std::string> lines = linesOf(folder + "/b.csv");
    // Each of the 361 rows is written as 721 points and one blank line, so node (j, i) is line j *
    // 722 + i in the file but entry j * 721 + i in the array.
    ASSERT_EQ(lines.size(), 361u * 722u);
    for (int j = 0; j < 361; ++j) {
        ASSERT_EQ(lines[size_t(j * 722 + 721)], "") << j;
        for (int i = 0; i < 721; ++i) {
            const std::string& line = lines[size_t(j * 722 + i)];
            if (std::isnan(zi[size_t(j * 721 + i)])) {
                // A missing value blanks the position too, so the line has no usable coordinates.
                ASSERT_EQ(line, "nan nan nan nan");
                continue;
            }
            double x = 0, y = 0, z = 0, v = 0;
            std::istringstream words(line);
            ASSERT_TRUE(bool(words >> x >> y >> z >> v)) << line;
            // The coordinates are rounded when written as text, so the radius is 1 only to within
            // a small tolerance.
            ASSERT_NEAR(x * x + y * y + z * z, 1.0, 1e-7) << line;
            ASSERT_EQ(v, zi[size_t(j * 721 + i)]);
        }
    }
    // The equator row: column 360 lies at longitude 0.
    std::istringstream equator(lines[size_t(180 * 722 + 360)]);
    // Node 180 * 721 + 360 = 130140 is a multiple of 3, so the fill above gave it a value and its
    // line holds numbers.
    double x = 0, y = 1, z = 1;
    equator >> x >> y >> z;
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(z, 0.0);

    // Mollweide: x read from the far end of its mesh and negated.
    const DoubleArray xm{0.0, 100.0, 360.0}, ym{2.0, 180.0, 360.0}, v{1.0, kNaN, -kInf};
    qvtalv::writeMollweideCsv({folder + "/m.csv", inputs}, xm, ym, v);
    const std::vector<std::string> m = linesOf(folder + "/m.csv");
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0], "-0.000000000000000000e+00,-8.900000000000000000e+01,1.000000000000000000e+00");
    EXPECT_EQ(m[1], "1.300000000000000000e+02,0.000000000000000000e+00,nan");
    // The first x entry, 0, comes out last as 180, and an infinite value is written as -inf and
    // not treated as missing.
    EXPECT_EQ(m[2], "1.800000000000000000e+02,9.000000000000000000e+01,-inf");
}

// The whole bytes of a file.
std::string bytesOf(const std::string& path) {
    // Binary mode keeps line ends as they are, so the comparison is byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SkyExports, PendingExportsWriteTheirOwnCopiesAndAppearWhenFinished) {
    // Exports started together run on threads of their own while the caller
    // goes on: their numbers are copies (the caller's arrays are overwritten
    // at once), their targets appear only when finished, and the bytes are
    // those of the same exports written one at a time.
    const std::string folder = qvtest::freshTestFolder();
    const qvtalv::StringList inputs;
    DoubleArray zi(721 * 361, kNaN);
    // Half the nodes stay NaN, so both the gaps and ordinary values pass through the threaded
    // writers.
    for (size_t k = 0; k < zi.size(); k += 2) zi[k] = std::sin(double(k)) * 40.0;
    DoubleArray xm(zi.size()), ym(zi.size());
    for (size_t k = 0; k < zi.size(); ++k) {
        xm[k] = double(k % 721);
        // k / 721 is an integer division giving the row; the quarter is added afterwards.
        ym[k] = double(k / 721) + 0.25;
    }
    // These two direct writes are the reference for the started exports, so they have to run
    // before the arrays are overwritten.
    qvtalv::writeBallCsv({folder + "/ball.csv", inputs}, zi, 0.3);
    qvtalv::writeMollweideCsv({folder + "/moll.csv", inputs}, xm, ym, zi);

    qvtalv::PendingExports exports;
    qvtalv::startBallCsv(exports, {folder + "/ball2.csv", inputs}, zi, 0.3);
    qvtalv::startMollweideCsv(exports, {folder + "/moll2.csv", inputs}, xm, ym, zi);
    // An export still reading the caller's arrays would now write -1 and differ from its reference
    // file.
    for (DoubleArray* a : {&zi, &xm, &ym}) std::fill(a->begin(), a->end(), -1.0);
    EXPECT_FALSE(std::filesystem::exists(folder + "/ball2.csv"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/moll2.csv"));
    // Waits for the started exports and puts their files in place; the two targets are absent just
    // before this call and complete after it.
    qvtalv::finishExports(exports);
    EXPECT_TRUE(exports.tasks.empty());
    const std::string ball = bytesOf(folder + "/ball.csv"), moll = bytesOf(folder + "/moll.csv");
    // Two empty files would also compare equal. More bytes than lines shows that the references
    // have real content.
    EXPECT_GT(ball.size(), 361u * 722u);
    EXPECT_GT(moll.size(), 721u * 361u);
    EXPECT_TRUE(bytesOf(folder + "/ball2.csv") == ball);
    EXPECT_TRUE(bytesOf(folder + "/moll2.csv") == moll);

    // Never finished (a run ended early): the thread is joined and the file
    // abandoned, with nothing left in the folder.
    {
        // The inner scope ends without finishExports, so the destructor alone has to join the
        // thread and drop the file.
        qvtalv::PendingExports abandoned;
        qvtalv::startBallCsv(abandoned, {folder + "/ball3.csv", inputs}, zi, 0.3);
    }
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++files;
    }
    // ball, moll, ball2 and moll2. A temporary file left by the abandoned export would make it
    // five.
    EXPECT_EQ(files, 4);
}

}  // namespace

namespace {

// A .qvb of samples spread over a patch of sky, column 14 holding a smooth
// power.
std::string patchFixture() {
    std::string text = "lat 40.0 long -100.0 amsl 300.0 name Fixture Hill\nfreqMin 1419.2 freqMax 1421.6 freqBinQty 256\n"
                       "qvbMenu: TimeUtcMjd  RaH  DecDeg  GLatDeg  GLonDeg  VLSR  Count  AzimuthDeg  ElevationDeg  "
                       "AntXTVTCmDop AntAvg AntMax RefAvg RefMax AntBAvg AntBMax AntRBAvg AntRBMax TVTAvg TVTMax\n";
    // The patch runs from 1.0 to 12.7 hours and from -20 to 49.9 degrees. The 0.1 * i tilts the
    // rows slightly, so neighbouring columns do not share exact declinations.
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 12; ++j) {
            const double raH = 1.0 + i * 0.3, dec = -20.0 + j * 6.0 + 0.1 * i;
            std::string line = "60370.5 " + std::to_string(raH) + " " + std::to_string(dec) + " 10.0 70.0 1.0 1 180.0 85.0";
            // The nine words already written are columns 0 to 8. Of columns 9 to 19 only column
            // 14, AntBAvg, varies, which is why the output names below carry 14AntBAvg.
            for (int c = 9; c < 20; ++c) line += " " + std::to_string(c == 14 ? std::sin(raH) * dec : 1.0);
            text += line + "\n";
        }
    return text;
}

std::string fileText(const std::string& path) {
    // A file that does not exist reads as an empty string, so a missing rc.txt fails the
    // comparison with the expected exit code.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the program inside the folder, with both output streams going to out.txt and the exit code
// to rc.txt. Both files are replaced on each call, so check rc.txt before the next run. The limit
// text goes in front of the program in the same shell, so traps and limits set there apply to it.
std::string runTalvShell(const std::string& folder, const std::string& words, const std::string& limit = "") {
    const std::string command = "cd " + qvtest::shellWord(folder) + " && " + limit + "TZ=UTC " +
                                qvtest::shellWord(QV_QVTALV) + " " + words + " > out.txt 2>&1; echo $? > rc.txt";
    qvtest::runShell(command);
    return fileText(folder + "/out.txt");
}

TEST(SkyMapsEndToEnd, MapsAndExportsOfAPatchOfSky) {
    const std::string folder = qvtest::freshTestFolder();
    std::filesystem::create_directories(folder + "/data");
    std::ofstream(folder + "/data/patch.qvb") << patchFixture();
    const std::string out =
        runTalvShell(folder, "data -qvTalvPlotRangeL 400 450 -qvTalv400Csv 1 -qvTalvBallCsv 0.5 -qvTalvMaskValue -998");
    // The exit code is checked first and the program's output shown on failure, because the checks
    // after it make sense only for a completed run.
    ASSERT_EQ(fileText(folder + "/rc.txt"), "0\n") << out;
    for (const char* name : {"qvTalv400RI_14AntBAvg.png", "qvTalv405RIL_14AntBAvg.png", "qvTalv410RI_14AntBAvg.png",
                             "qvTalv450RIR_14AntBAvg.png", "qvTalv400RI_14AntBAvg.csv",
                             "qvTalv400RI_14AntBAvgBall.csv"})
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + name)) << name;
    // The order of the messages matters: the grid CSV is reported as written before the ball
    // export is announced.
    EXPECT_NE(out.find("\n   wrote qvTalv400RI_14AntBAvg.csv\n\n   writing qvTalv400RI_14AntBAvgBall.csv\n"),
              std::string::npos)
        << out;
    // Plots 400 and 410 interpolate the same cells: the same extremes.
    const std::string before = "before filter np.nanmax(zi) = ";
    // The second search starts one character further on, otherwise it would find the first place
    // again.
    const size_t first = out.find(before), second = out.find(before, first + 1);
    ASSERT_NE(second, std::string::npos);
    // Cuts from the given place to the end of the line with the next nanmin, so one comparison
    // covers both the largest and the smallest value.
    auto extremes = [&](size_t at) { return out.substr(at, out.find('\n', out.find("nanmin", at)) - at); };
    EXPECT_EQ(extremes(first), extremes(second));
    // The mask fill reaches the CSV: no missing value is left.
    EXPECT_EQ(fileText(folder + "/qvTalv400RI_14AntBAvg.csv").find("nan"), std::string::npos);

    // A zoom box holding no sample: a warning, no figure.
    std::filesystem::remove(folder + "/qvTalv405RIL_14AntBAvg.png");
    // The box spans 300 to 310 degrees and 80 to 85 degrees, while the patch ends at 12.7 h =
    // 190.5 degrees and below 50 degrees of declination.
    const std::string empty = runTalvShell(folder, "data -qvTalvPlotRangeL 405 405 -qvTalvXYLimL 1 1 300 310 80 85 0");
    EXPECT_NE(empty.find("\n============= WARNING: Can not create the qvTalv405RIL_14AntBAvg.png plot (no data "
                         "inside qvTalvXYLimL).\n\n"),
              std::string::npos)
        << empty;
    EXPECT_FALSE(std::filesystem::exists(folder + "/qvTalv405RIL_14AntBAvg.png"));
}

TEST(SkyMapsEndToEnd, ExportsThatCannotBeWrittenStopTheRun) {
    const std::string folder = qvtest::freshTestFolder();
    std::filesystem::create_directories(folder + "/data");
    std::ofstream(folder + "/data/patch.qvb") << patchFixture();
    const std::string words = "data -qvTalvPlotRangeL 400 400 -qvTalv400Csv 1";
    // A file size limit far below the CSV's size (about 18 MB) but above the picture's.
    std::string out = runTalvShell(folder, words, "trap '' XFSZ; ulimit -f 8192; ");
    // Ignoring XFSZ turns the size limit into a failed write; otherwise the signal would end the
    // program before it could print its message and exit with 1.
    EXPECT_EQ(fileText(folder + "/rc.txt"), "1\n") << out;
    EXPECT_NE(out.find(" ========== FATAL ERROR:  Can not write qvTalv400RI_14AntBAvg.csv\n"), std::string::npos)
        << out;
    // The success message must come only after the file is complete, so it may not appear in a
    // failed run.
    EXPECT_EQ(out.find("wrote"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder + "/qvTalv400RI_14AntBAvg.csv"));
    // The partly written temporary file has to be removed as well, not only kept from taking the
    // final name.
    EXPECT_EQ(qvtest::temporaryFilesIn(folder), std::vector<std::string>{});

    // An export never replaces an input file.
    std::filesystem::create_hard_link(folder + "/data/patch.qvb", folder + "/qvTalv400RI_14AntBAvg.csv");
    // The CSV name is now a hard link to the input, so the two paths differ but the file is the
    // same. Comparing names alone would not notice, and writing through the link would destroy the
    // samples.
    out = runTalvShell(folder, words);
    EXPECT_EQ(fileText(folder + "/rc.txt"), "1\n") << out;
    EXPECT_NE(out.find("FATAL ERROR:  Can not write qvTalv400RI_14AntBAvg.csv over an input file\n"), std::string::npos)
        << out;
    // The input must still hold every byte after the refused export.
    EXPECT_EQ(fileText(folder + "/data/patch.qvb"), patchFixture());
    EXPECT_EQ(qvtest::temporaryFilesIn(folder), std::vector<std::string>{});

    // One declination only: the warning and no picture, the run goes on.
    std::filesystem::remove(folder + "/qvTalv400RI_14AntBAvg.csv");
    // Keeps the fixture's lines up to and including the qvbMenu header, then adds two samples at
    // declination 10 with different right ascensions and powers 5 and 6.
    std::ofstream(folder + "/data/patch.qvb")
        << patchFixture().substr(0, patchFixture().find("\n", patchFixture().find("qvbMenu")) + 1)
        << "60370.5 1.0 10.0 10.0 70.0 1.0 1 180.0 85.0 1 1 1 1 1 5 1 1 1 1 1\n"
        << "60370.5 2.0 10.0 10.0 70.0 1.0 1 180.0 85.0 1 1 1 1 1 6 1 1 1 1 1\n";
    out = runTalvShell(folder, "data -qvTalvPlotRangeL 400 450 -qvTalv400Csv 1");
    // Data without an area is a warning for each picture and not a fatal error, so the exit code
    // stays 0.
    EXPECT_EQ(fileText(folder + "/rc.txt"), "0\n") << out;
    EXPECT_NE(out.find("WARNING: Can not create the qvTalv450RIR_14AntBAvg.png plot.\n              All this data "
                       "has only one Declination value.\n"),
              std::string::npos);
    // Without a map there is no interpolated grid to export, so the requested CSV is not written
    // either.
    EXPECT_FALSE(std::filesystem::exists(folder + "/qvTalv400RI_14AntBAvg.csv"));
}

}  // namespace
