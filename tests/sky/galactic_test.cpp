// The galactic mask file, the galactic grid with its nearest-cell tree and
// Gaussian filter, the box grid of the zoomed map, and the Mollweide mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "codec/npy.h"
#include "codec/npz_writer.h"
#include "runtime/bytes.h"
#include "runtime/work_pieces.h"
#include "sky/galactic_grid.h"
#include "sky/galactic_mask.h"
#include "sky/galactic_plots.h"
#include "sky/interpolated_grid.h"
#include "sky/mollweide.h"
#include "tests/codec/zip_cases.h"
#include "tests/oracle.h"

namespace {

// The archive bytes of a few members (small enough always to fit).
qv::ByteArray archiveOf(const std::vector<qv::NpzMember>& members) {
    qv::ByteArray out;
    qv::npzArchiveBytes(members, out);
    return out;
}

using qvtalv::ByteArray;
using qvtalv::DoubleArray;
using qvtalv::GalacticCells;
using qvtalv::kGalacticCells;
using qvtalv::kGalacticColumns;
using qvtalv::kGalacticRows;
using qvtalv::MaskCounts;
using qvtalv::MaskLoadResult;
using qvtalv::SkySamples;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Zip fields are little-endian: the bytes 50 4B 03 04 read as 0x04034B50. The top byte is widened
// to unsigned before its shift, since a shift by 24 could otherwise reach the sign bit of an int.
uint32_t u32At(const ByteArray& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24; }
uint32_t u16At(const ByteArray& b, size_t at) { return b[at] | b[at + 1] << 8; }

// The pattern mask_oracle.py checks: every fifth cell along a slanted
// lattice, and the whole north-pole row.
ByteArray patternMask() {
    // Modulo 5 the lattice condition comes down to c = r, so row 0 marks columns 0, 5, 10 and row
    // 1 marks 1, 6, 11. That pattern is the same with r and c exchanged; the full row 360 breaks
    // the symmetry.
    ByteArray mask(size_t(kGalacticCells), 0);
    for (int64_t r = 0; r < kGalacticRows; ++r)
        for (int64_t c = 0; c < kGalacticColumns; ++c)
            mask[size_t(r * kGalacticColumns + c)] = ((r * 7 + c * 3) % 5 == 0 || r == 360) ? 1 : 0;
    return mask;
}

// The shape is free text and the byte count comes from the vector, so a test can pair the same
// values with different shapes. Each value takes 8 bytes.
ByteArray f8Image(const std::vector<double>& values, const char* shape, const char* descr = "<f8") {
    return qv::npyBytes(descr, shape, values.data(), int64_t(values.size() * 8));
}

// One stored member under name.
ByteArray storedArchive(const std::string& name, const ByteArray& image) {
    // The name goes in as given, with no .npy added, which lets tests try both spellings.
    return archivetest::zipArchive({archivetest::storedEntry(name, image)});
}

// Checks one archive three ways: its bytes against the zip layout, its content through numpy, and
// its content through the project's own reader. A writer and a reader that shared the same mistake
// would still fail the first two.
TEST(GalacticMaskFile, WrittenLayoutLoadsWithNumpyAndReadsBack) {
    const ByteArray mask = patternMask();
    const ByteArray file = qvtalv::maskArchiveBytes(mask);
    // Local header, its name, the deflated member, the directory entry and the end record.
    ASSERT_GT(file.size(), 30u + 16 + 46 + 16 + 22);
    EXPECT_EQ(u32At(file, 0), 0x04034B50u);
    // Method 8 is deflate, so the mask is stored compressed.
    EXPECT_EQ(u16At(file, 8), 8u);
    // The modification date field must hold this constant, so the bytes do not depend on the day
    // the mask is written.
    EXPECT_EQ(u16At(file, 12), 0x5C21u);
    // Unpacked size: 361 * 721 = 260281 cells of one byte each, plus a 128 byte .npy header.
    EXPECT_EQ(u32At(file, 22), 260409u);
    EXPECT_EQ(u16At(file, 26), 16u);
    EXPECT_EQ(std::string(file.begin() + 30, file.begin() + 46), "maskGalactic.npy");
    const uint32_t packed = u32At(file, 18);
    // An exact size leaves no room for extra fields, a data descriptor or an archive comment. The
    // offsets below rely on that.
    ASSERT_EQ(file.size(), 30u + 16 + packed + 46 + 16 + 22);
    // The directory follows the 30 byte local header, the 16 byte name and the packed data.
    const size_t directory = 46 + packed;
    EXPECT_EQ(u32At(file, directory), 0x02014B50u);
    // The entry points back to its local header, which is at the very start of the file.
    EXPECT_EQ(u32At(file, directory + 42), 0u);
    const size_t end = file.size() - 22;
    EXPECT_EQ(u32At(file, end), 0x06054B50u);
    EXPECT_EQ(u16At(file, end + 10), 1u);
    // Directory size: one entry of 46 bytes plus its 16 byte name.
    EXPECT_EQ(u32At(file, end + 12), 62u);
    EXPECT_EQ(u32At(file, end + 16), directory);

    // An absolute path stays valid even if the Python process starts in another folder.
    const std::string path = std::filesystem::absolute("pattern_mask.npz").string();
    {
        // Binary mode keeps newline bytes in the packed data unchanged, and the block closes the
        // file before numpy opens it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    EXPECT_EQ(qvtest::runPythonOracle("tests/sky/mask_oracle.py", {path, "pattern"}), 0);

    MaskCounts counts;
    ASSERT_EQ(qvtalv::addMaskArchive(file, counts), MaskLoadResult::Loaded);
    EXPECT_EQ(qvtalv::maskBytesOf(counts), mask);
}

// Feeds each case's archives in order into one MaskCounts. A cell is masked when its total is not
// zero, so files can add to a mask or cancel parts of it.
TEST(GalacticMaskFile, ValuesAddAcrossFiles) {
    const size_t n = size_t(kGalacticCells);
    auto filled = [&](double v) { return std::vector<double>(n, v); };
    struct Case {
        const char* what;
        std::vector<ByteArray> archives;
        // Result of the last archive only; those of earlier archives in a case are not compared.
        MaskLoadResult last;
        std::vector<uint8_t> expectCells;  // the mask bytes of cells 0..3
    };
    std::vector<double> spikes = filled(0.0);
    spikes[0] = 0.5;   // truncates to 0
    spikes[1] = 1.5;
    spikes[2] = -1.0;
    spikes[3] = kNaN;
    std::vector<double> cancel = filled(0.0);
    cancel[2] = 1.0;   // -1 + 1 = 0
    cancel[3] = -5.0;  // a NaN cell stays masked whatever is added
    std::vector<double> huge = filled(0.0);
    huge[0] = 1e300;   // no 64-bit integer: masked
    // Just fits a signed 64-bit integer, whose limit is about 9.22e18. Adding the same value from
    // the second file would overflow, and a wrapped sum could end up wrong, so the total has to
    // saturate.
    huge[1] = 9.2e18;
    std::vector<double> huge2 = filled(0.0);
    huge2[1] = 9.2e18;  // saturates, stays masked
    // Meets the 1e300 cell of the first file: a value without an integer form keeps the cell
    // masked, and -1 does not undo it.
    huge2[0] = -1.0;
    const ByteArray maskImage = f8Image(filled(0.0), "(361, 721)");
    // The huge values come as (260281,) and as (721, 361) and both load, so the number of values
    // decides, not the shape. The array one row short is full of ones yet expects zeros, which
    // shows that a refused array adds nothing to the counts.
    const std::vector<Case> cases = {
        {"fractions truncate, negatives and NaN mask", {archiveOf({{"maskGalactic", f8Image(spikes, "(361, 721)")}})},
         MaskLoadResult::Loaded, {0, 1, 1, 1}},
        {"a second file cancels and cannot clear a NaN",
         {archiveOf({{"maskGalactic", f8Image(spikes, "(361, 721)")}}),
          archiveOf({{"maskGalactic", f8Image(cancel, "(361, 721)")}})},
         MaskLoadResult::Loaded, {0, 1, 0, 1}},
        {"huge values", {storedArchive("maskGalactic", f8Image(huge, "(260281,)")), storedArchive("maskGalactic.npy", f8Image(huge2, "(721, 361)"))},
         MaskLoadResult::Loaded, {1, 1, 0, 0}},
        {"member without .npy, stored", {storedArchive("maskGalactic", maskImage)}, MaskLoadResult::Loaded, {0, 0, 0, 0}},
        {"member of another name", {storedArchive("mask.npy", maskImage)}, MaskLoadResult::Unreadable, {0, 0, 0, 0}},
        {"big-endian values", {storedArchive("maskGalactic.npy", f8Image(filled(0.0), "(361, 721)", ">f8"))},
         MaskLoadResult::Unreadable, {0, 0, 0, 0}},
        {"one row short", {storedArchive("maskGalactic.npy", f8Image(std::vector<double>(360 * 721, 1.0), "(360, 721)"))},
         MaskLoadResult::WrongShape, {0, 0, 0, 0}},
        {"text array", {archiveOf({qv::npzEntryStr("maskGalactic", "sky")})}, MaskLoadResult::WrongShape,
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        MaskCounts counts;
        MaskLoadResult result = MaskLoadResult::Loaded;
        // The counts carry over from one archive to the next; starting afresh here would lose the
        // cancelling being tested.
        for (const ByteArray& a : c.archives) result = qvtalv::addMaskArchive(a, counts);
        EXPECT_EQ(result, c.last) << c.what;
        const ByteArray mask = qvtalv::maskBytesOf(counts);
        for (size_t k = 0; k < 4; ++k) EXPECT_EQ(mask[k], c.expectCells[k]) << c.what << " cell " << k;
        // The inputs are zero from cell 4 on, so a mark there would mean that values had moved to
        // other cells.
        EXPECT_EQ(std::count(mask.begin() + 4, mask.end(), 1), 0) << c.what;
    }
}

TEST(GalacticMaskFile, HostileArchivesAreRefused) {
    // Every crafted archive of the member reader, built around two valid masks.
    ByteArray one(size_t(kGalacticCells), 0);
    // Row 17, column 88. A single marked cell away from the edges shows any shift in where the
    // data is read from.
    one[12345] = 1;
    archivetest::ZipCaseMembers members;
    members.nameA = "maskGalactic.npy";
    members.a = qv::npyBytes("|b1", "(361, 721)", one.data(), int64_t(one.size()));
    // The second accepted spelling of the name. Both members hold the same mask, so the expected
    // result does not depend on which one is used.
    members.nameB = "maskGalactic";
    members.b = members.a;
    int refused = 0;
    for (const archivetest::ZipCase& c : archivetest::zipCases(members)) {
        if (c.maxTotal != qv::kNpzMaxOutput) continue;  // a cap only the member reader's tests set
        MaskCounts counts;
        const MaskLoadResult result = qvtalv::addMaskArchive(c.archive, counts);
        if (!c.ok) {
            ++refused;
            EXPECT_EQ(result, MaskLoadResult::Unreadable) << c.what;
            // A refused archive must leave the counts at zero. Cells added before the refusal
            // would otherwise stay in the mask.
            EXPECT_EQ(std::count(counts.count.begin(), counts.count.end(), 0), kGalacticCells) << c.what;
        } else if (c.members > 0) {
            // Only archives that have members get here; an accepted but empty one has no mask to
            // compare.
            EXPECT_EQ(result, MaskLoadResult::Loaded) << c.what;
            EXPECT_EQ(qvtalv::maskBytesOf(counts), one) << c.what;
        }
    }
    // Guards the loop itself: if the case list shrank or the cap test skipped too much, the checks
    // above would pass without testing much.
    EXPECT_GE(refused, 20);
}

TEST(GalacticMaskFile, DeclinationBandAndFileName) {
    // Starts from empty counts on each call, so one band cannot affect the next check.
    auto masked = [](double from, double to, int64_t r, int64_t c) {
        MaskCounts counts;
        qvtalv::addMaskDeclinationBand(from, to, counts);
        return counts.count[size_t(r * kGalacticColumns + c)] != 0;
    };
    MaskCounts all;
    qvtalv::addMaskDeclinationBand(90.0, -90.0, all);
    // Counts exactly 1 in every cell, so both ends of the band are included and no cell is added
    // twice.
    EXPECT_EQ(std::count(all.count.begin(), all.count.end(), 1), kGalacticCells);
    // The galactic poles at declination -+27.128, the centre at -28.936.
    for (int64_t c : {0, 250, 720}) {
        // Row 0 is galactic latitude -90, where all columns are the same point of the sky, so the
        // answer may not change with the column.
        EXPECT_TRUE(masked(-27.1, -27.2, 0, c));
        EXPECT_FALSE(masked(-27.1, -27.2, 360, c));
        EXPECT_TRUE(masked(27.2, 27.1, 360, c));
    }
    // Row 180, column 360 is latitude 0, longitude 0. One row up is half a degree away, well
    // outside a band 0.1 degrees wide.
    EXPECT_TRUE(masked(-28.9, -29.0, 180, 360));
    EXPECT_FALSE(masked(-28.9, -29.0, 181, 360));

    // The ending is added only when it is absent in either letter case. Slash and blank become
    // underscores, so the result is one file name without a folder part.
    EXPECT_EQ(qvtalv::maskOutFileName("m"), "m.npz");
    EXPECT_EQ(qvtalv::maskOutFileName("M.NPZ"), "M.NPZ");
    EXPECT_EQ(qvtalv::maskOutFileName(""), ".npz");
    EXPECT_EQ(qvtalv::maskOutFileName("../sky mask"), ".._sky_mask.npz");
}

// Each point is latitude, longitude, power. count has to grow along with the arrays.
SkySamples galacticSamples(std::initializer_list<std::array<double, 3>> points) {
    SkySamples s;
    for (const auto& p : points) {
        s.gLatDeg.push_back(p[0]);
        s.gLonDeg.push_back(p[1]);
        s.power.push_back(p[2]);
        s.count += 1;
    }
    return s;
}

TEST(GalacticGrid, SamplesLandInHalfDegreeCells) {
    struct Expect {
        double row, col, power;
    };
    GalacticCells cells;
    // Row is 2 * latitude + 180 and column 2 * longitude + 360: latitude 1 gives row 182,
    // longitude 10 column 380. Longitude 190 gives 740, less a full turn of 720 is 20. Only one
    // turn is taken off, so longitude 1000 stays outside.
    qvtalv::binGalacticCells(galacticSamples({{-90.0, 10.0, 1.0},
                                              {-90.5, 10.0, 3.0},   // still row 0
                                              {-90.75, 10.0, 99.0},  // dropped
                                              {0.0, 190.0, 5.0},     // wraps into column 20
                                              {1.0, 180.0, 7.0},     // column 0, again as 720
                                              {1.0, -180.0, 9.0},
                                              {1.0, 1000.0, 99.0},   // off the grid after the wrap
                                              {1.0, -181.0, 99.0},   // off the grid
                                              {90.0, 0.0, 2.0},
                                              {kNaN, 0.0, 99.0},
                                              {0.0, kNaN, 99.0}}),
                              cells);
    // Cells come in row-major order and hold the mean of their samples: (1 + 3) / 2 = 2 and (7 +
    // 9) / 2 = 8. Columns 0 and 720 are the same meridian and carry the same power.
    const std::vector<Expect> expect = {{0, 380, 2.0}, {180, 20, 5.0}, {182, 0, 8.0}, {182, 720, 8.0}, {360, 360, 2.0}};
    ASSERT_EQ(cells.galacticPower.size(), expect.size());
    for (size_t i = 0; i < expect.size(); ++i) {
        EXPECT_EQ(cells.galacticGLatHalfDeg[i], expect[i].row) << i;
        EXPECT_EQ(cells.galacticGLonHalfDeg[i], expect[i].col) << i;
        EXPECT_EQ(cells.galacticPower[i], expect[i].power) << i;
    }
    EXPECT_TRUE(qvtalv::galacticHalfDegLimits(cells, "x.png"));
    // One latitude with several longitudes; one longitude on the meridian
    // still spans columns 0 and 720.
    qvtalv::binGalacticCells(galacticSamples({{5.0, 10.0, 1.0}, {5.0, 20.0, 1.0}}), cells);
    EXPECT_FALSE(qvtalv::galacticHalfDegLimits(cells, "x.png"));
    qvtalv::binGalacticCells(galacticSamples({{5.0, 10.0, 1.0}, {6.0, 10.0, 1.0}}), cells);
    EXPECT_FALSE(qvtalv::galacticHalfDegLimits(cells, "x.png"));
    qvtalv::binGalacticCells(galacticSamples({{5.0, 180.0, 1.0}, {6.0, 180.0, 1.0}}), cells);
    EXPECT_TRUE(qvtalv::galacticHalfDegLimits(cells, "x.png"));
}

// Compares the tree with a plain scan over the same points. The scan replaces its best only for a
// strictly smaller distance, so among equal distances the lowest index wins and the tree must
// choose the same one.
TEST(GalacticGrid, TreeSearchEqualsBruteForceTiesIncluded) {
    std::mt19937_64 random(7);
    for (int trial = 0; trial < 3; ++trial) {
        // Integer points in a small box: many duplicates and equal distances.
        const int n = trial == 0 ? 1 : trial == 1 ? 40 : 600;
        DoubleArray xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            // There are only 30 * 12 = 360 possible places, so 600 points must contain duplicates.
            xs[size_t(i)] = double(random() % 30);
            ys[size_t(i)] = double(random() % 12);
        }
        qvtalv::KdTree tree;
        qvtalv::kdTreeBuild(tree, xs, ys);
        // Queries reach beyond the points on all sides, and the half steps put many of them midway
        // between points. These coordinates and their squared distances are exact in binary, which
        // allows the exact comparison below.
        for (double qy = -2.0; qy <= 14.0; qy += 0.5)
            for (double qx = -2.0; qx <= 32.0; qx += 0.5) {
                // The search reads and updates both values, so they start as "nothing found" and a
                // distance larger than any here.
                int64_t best = -1;
                double bestDist = 1e300;
                qvtalv::kdTreeNearest(tree, 0, n, qx, qy, best, bestDist);
                int64_t expect = -1;
                double expectDist = 1e300;
                for (int i = 0; i < n; ++i) {
                    const double d = (xs[size_t(i)] - qx) * (xs[size_t(i)] - qx) + (ys[size_t(i)] - qy) * (ys[size_t(i)] - qy);
                    if (d < expectDist) {
                        expectDist = d;
                        expect = i;
                    }
                }
                ASSERT_EQ(best, expect) << "n " << n << " at " << qx << ", " << qy;
                ASSERT_EQ(bestDist, expectDist);
            }
    }
}

// Every cell of the sky with its own value: the nearest-cell fill is then
// the identity and only the filter acts.
GalacticCells fullLattice(double (*power)(int64_t row, int64_t col)) {
    GalacticCells cells;
    for (int64_t r = 0; r < kGalacticRows; ++r)
        for (int64_t c = 0; c < kGalacticColumns; ++c) {
            cells.galacticGLatHalfDeg.push_back(double(r));
            cells.galacticGLonHalfDeg.push_back(double(c));
            cells.galacticPower.push_back(power(r, c));
        }
    return cells;
}

// Interpolates and filters on the unprojected mesh. An empty mask blanks nothing, and stats is
// overwritten by each call, so read it before the next one.
DoubleArray filteredOnPlainMesh(const GalacticCells& cells, const ByteArray& mask, double maskValue,
                                qvtalv::GalacticFilterStats& stats) {
    DoubleArray X, Y;
    qvtalv::newGrid(kGalacticColumns, 0.0, X, Y);
    return qvtalv::interpolateGalactic(cells, mask, maskValue, X, Y, stats);
}

constexpr double kSourceSigma = 12.0;  // rows

TEST(GalacticGrid, FilteredGaussianIsTheConvolutionOfTwoGaussians) {
    // The power depends on the row alone, so smoothing along the longitude changes nothing and the
    // result can be compared with a one-dimensional formula.
    const GalacticCells cells = fullLattice([](int64_t r, int64_t) {
        const double b = double(r - 180);
        return std::exp(-b * b / (2.0 * kSourceSigma * kSourceSigma));
    });
    qvtalv::GalacticFilterStats stats;
    const DoubleArray zi = filteredOnPlainMesh(cells, {}, qvtalv::kMaskValueNan, stats);
    // Gaussians of sigma 12 and 9 give one of sigma 15 and peak 12 / 15.
    const double sigma = std::sqrt(kSourceSigma * kSourceSigma + 81.0);
    const double peak = kSourceSigma / sigma;
    // The kernel reaches 36 rows to each side, so rows 40 to 320 never touch the mirrored edges,
    // where the formula does not hold.
    for (int64_t r = 40; r <= 320; ++r) {
        const double b = double(r - 180);
        const double expect = peak * std::exp(-b * b / (2.0 * sigma * sigma));
        for (int64_t c : {0, 200, 360, 720}) ASSERT_NEAR(zi[size_t(r * kGalacticColumns + c)], expect, 1e-4) << r;
    }
    // Peak, and the width where the profile has fallen to exp(-1/2) of it
    // (the kernel's cut at 4 sigma narrows it by a few parts in 10^4).
    const double top = zi[size_t(180 * kGalacticColumns + 5)];
    EXPECT_NEAR(top, peak, 1e-4);
    // Row 195 is 15 rows from the centre, one expected sigma. Solving fall = exp(-15 * 15 / (2 s *
    // s)) for s gives the width: a fall of 0.6065 gives 15.
    const double fall = zi[size_t(195 * kGalacticColumns + 5)] / top;
    EXPECT_NEAR(15.0 / std::sqrt(-2.0 * std::log(fall)), sigma, 1e-4 * sigma);
    EXPECT_EQ(stats.beforeMax, 1.0);

    // A constant map must come out unchanged up to its borders, which needs kernel weights that
    // sum to 1 and edges that are mirrored, not filled with zeros.
    const GalacticCells constant = fullLattice([](int64_t, int64_t) { return 3.25; });
    const DoubleArray flat = filteredOnPlainMesh(constant, {}, qvtalv::kMaskValueNan, stats);
    for (double v : flat) ASSERT_NEAR(v, 3.25, 1e-12);
}

TEST(GalacticGrid, MirroredEdgesAndMaskValues) {
    const DoubleArray w = qvtalv::galacticGaussianKernel();
    // 36 weights on each side, 4 sigma of 9 cells, plus the centre.
    ASSERT_EQ(w.size(), 73u);
    // A spike on the first sample reflects back with the edge sample repeated.
    DoubleArray line(100, 0.0), scratch;
    line[0] = 1.0;
    qvtalv::convolveLine(line.data(), 100, 1, w, scratch);
    // With the edge sample repeated, the spike also stands at position -1. Output j then gets w[36
    // + j] from the spike and w[37 + j] from its mirror image. At 36 only the spike itself still
    // reaches, and at 37 nothing does.
    for (int j = 0; j < 36; ++j) EXPECT_NEAR(line[size_t(j)], w[size_t(36 + j)] + w[size_t(37 + j)], 1e-15) << j;
    EXPECT_NEAR(line[36], w[72], 1e-15);
    EXPECT_EQ(line[37], 0.0);

    // Two cells; the mask blanks the first row.
    GalacticCells cells;
    cells.galacticGLatHalfDeg = {100.0, 200.0};
    cells.galacticGLonHalfDeg = {100.0, 600.0};
    cells.galacticPower = {1.0, 5.0};
    ByteArray mask(size_t(kGalacticCells), 0);
    std::fill(mask.begin(), mask.begin() + kGalacticColumns, 1);
    qvtalv::GalacticFilterStats stats;
    const DoubleArray plain = filteredOnPlainMesh(cells, {}, 7.0, stats);
    EXPECT_EQ(stats.beforeMin, 1.0);
    EXPECT_EQ(stats.beforeMax, 5.0);
    EXPECT_TRUE(std::isnan(filteredOnPlainMesh(cells, mask, qvtalv::kMaskValueNan, stats)[5]));
    // This setting fills blanked cells with the minimum of the filtered map, while an ordinary
    // number such as 7.0 below is written as it is.
    EXPECT_EQ(filteredOnPlainMesh(cells, mask, qvtalv::kMaskValueMinimum, stats)[5], stats.afterMin);
    const DoubleArray seven = filteredOnPlainMesh(cells, mask, 7.0, stats);
    EXPECT_EQ(seven[720], 7.0);
    // Index 721 is the first cell of the second row, next to the blanked one. It equals the run
    // without a mask exactly, so blanking happens after the filter and does not spread into
    // neighbours.
    EXPECT_EQ(seven[721], plain[721]);
    // No cells: a grid of NaN.
    const DoubleArray none = filteredOnPlainMesh(GalacticCells{}, {}, 7.0, stats);
    EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](double v) { return std::isnan(v); }));
    EXPECT_TRUE(std::isnan(stats.afterMax));
}

TEST(GalacticBox, LimitsFromTheSettingsAndTheData) {
    const SkySamples s = galacticSamples({{-20.0, 10.0, 1.0}, {-20.0, 10.08, 3.0}, {30.0, 50.0, 5.0}, {-19.0, 9.9, 2.0}});
    qvtalv::GalacticBox box;
    // 999.0 leaves a setting open. Here only the degrees per box are given, so the low limits come
    // from the data and the high ones follow: 9.9 + 720 * 0.04 = 38.7 and -20 + 360 * 0.05 = -2.
    const double perBox[7] = {0.04, 0.05, 999.0, 999.0, 999.0, 999.0, 0.0};
    qvtalv::galacticBoxLimits(s, perBox, box);
    EXPECT_EQ(box.gLonDegPerBox, 0.04);
    EXPECT_EQ(box.lonLo, 9.9);
    EXPECT_NEAR(box.lonHi, 9.9 + 28.8, 1e-12);
    EXPECT_EQ(box.latLo, -20.0);
    EXPECT_EQ(box.latHi, -20.0 + 18.0);
    qvtalv::binGalacticBox(s, box);
    // A box cell spans two box widths: 0.1 and 0.18 degrees above the low
    // longitude give columns 1 and 2; the sample at 50 degrees lies beyond
    // lonHi. Cells in row-major order.
    ASSERT_EQ(box.galacticBoxCol.size(), 3u);
    EXPECT_EQ(box.galacticBoxCol, (DoubleArray{1.0, 2.0, 0.0}));
    // Latitude -19 lies 1 degree above the low limit. Cells are 2 * 0.05 = 0.1 degrees high, which
    // gives row 10.
    EXPECT_EQ(box.galacticBoxRow, (DoubleArray{0.0, 0.0, 10.0}));

    // With every limit open, the box spans the data and its size follows from that: 40.1 / 720 in
    // longitude and 50 / 360 in latitude.
    const double dataLimits[7] = {999.0, 999.0, 999.0, 999.0, 999.0, 999.0, 0.0};
    qvtalv::galacticBoxLimits(s, dataLimits, box);
    EXPECT_EQ(box.lonLo, 9.9);
    EXPECT_EQ(box.lonHi, 50.0);
    EXPECT_EQ(box.gLonDegPerBox, (50.0 - 9.9) / 720.0);
    EXPECT_EQ(box.gLatDegPerBox, 50.0 / 360.0);
    // The longitude limits are given and used. The latitude limits 200 and NaN are not usable, so
    // the data's -20 and 30 take their place.
    const double fixed[7] = {999.0, 999.0, -180.0, 180.0, 200.0, kNaN, 0.0};
    qvtalv::galacticBoxLimits(s, fixed, box);
    EXPECT_EQ(box.lonLo, -180.0);
    EXPECT_EQ(box.lonHi, 180.0);
    EXPECT_EQ(box.gLonDegPerBox, 0.5);
    EXPECT_EQ(box.latLo, -20.0);
    EXPECT_EQ(box.latHi, 30.0);
}

// theta of the Mollweide projection by bisection: 2t + sin 2t = pi sin phi.
double thetaByBisection(double phi) {
    // 2t + sin 2t never falls between -pi/2 and pi/2, so halving the interval closes in on the one
    // solution. It shares no code with the table under test.
    double lo = -std::numbers::pi / 2, hi = std::numbers::pi / 2;
    const double target = std::numbers::pi * std::sin(phi);
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (2 * mid + std::sin(2 * mid) < target) lo = mid;
        else hi = mid;
    }
    return 0.5 * (lo + hi);
}

TEST(Mollweide, MeshIsTheProjection) {
    const DoubleArray theta = qvtalv::mollweideThetaTable();
    // One entry per half degree from 0 to 90, so entry 90 is latitude 45. Rows south of the
    // equator need the same angles with the sign turned.
    ASSERT_EQ(theta.size(), 181u);
    EXPECT_EQ(theta[0], 0.0);
    EXPECT_NEAR(theta[90], 0.63359, 1e-5);
    EXPECT_EQ(theta[180], std::numbers::pi / 2);

    DoubleArray X, Y;
    qvtalv::newGrid(kGalacticColumns, 0.0, X, Y);
    // Replaces the plain grid coordinates in X and Y with projected ones, so newGrid has to come
    // first.
    qvtalv::mollweideMesh(X, Y);
    const double R = qvtalv::kMollweideRadius;
    for (int64_t r = 0; r < kGalacticRows; ++r) {
        // At the poles theta is +-pi/2 exactly; bisection there is ill-conditioned.
        const double t = r == 0     ? -std::numbers::pi / 2
                         : r == 360 ? std::numbers::pi / 2
                                    : thetaByBisection(double(r - 180) * 0.5 * std::numbers::pi / 180.0);
        for (int64_t c = 0; c < kGalacticColumns; ++c) {
            const double lambda = double(c - 360) * 0.5 * std::numbers::pi / 180.0;
            // Column 360 is longitude 0 and stays at x = 360; cos(t) draws the meridians together
            // towards the poles.
            const double x = 360.0 + 2.0 * std::sqrt(2.0) * R / std::numbers::pi * lambda * std::cos(t);
            const double y = 180.0 + std::sqrt(2.0) * R * std::sin(t);
            ASSERT_NEAR(X[size_t(r * kGalacticColumns + c)], x, 1e-9) << r << ", " << c;
            ASSERT_NEAR(Y[size_t(r * kGalacticColumns + c)], y, 1e-9) << r << ", " << c;
        }
    }
    // The right end of the equator: 360 + 2 * sqrt(2) * R, which falls just beyond the last plain
    // column, 720.
    EXPECT_NEAR(X[180 * kGalacticColumns + 720], 720.059, 1e-3);
}

TEST(Mollweide, CrossingBands) {
    struct Case {
        double centre, near, base;
        int64_t lo, hi;
    };
    // An index is 2 * (centre -+ near) + base, cut towards zero: 2 * (1 - 3) + 180 = 176 and 2 *
    // (1 + 3) + 180 = 188. In the last case -1.8 becomes -1 and 0.2 becomes 0.
    const Case cases[] = {{1.0, 3.0, 180.0, 176, 188}, {71.0, 2.0, 360.0, 498, 506}, {-90.4, 0.5, 180.0, -1, 0}};
    for (const Case& c : cases) {
        int64_t lo = 0, hi = 0;
        qvtalv::crossingBandIndexes(c.centre, c.near, c.base, lo, hi);
        EXPECT_EQ(lo, c.lo) << c.centre;
        EXPECT_EQ(hi, c.hi) << c.centre;
    }
    int64_t lo = 0, hi = 0;
    // A half width of NaN must give a band that holds none of the tested indexes, so no crossing
    // would match there.
    qvtalv::crossingBandIndexes(1.0, kNaN, 180.0, lo, hi);
    for (int64_t v : {int64_t(0), int64_t(180), int64_t(360)}) EXPECT_FALSE(lo <= v && v <= hi);
}

}  // namespace

// Pieces of work shared over helper threads: each index runs exactly once,
// whatever the thread count, also with no pieces or more threads than pieces.
TEST(WorkPieces, EveryPieceRunsOnce) {
    for (const auto& [count, threads] : {std::pair<int64_t, int32_t>{0, 4}, {1, 1}, {1, 8}, {5, 16}, {1000, 1},
                                         {1000, 3}, {1000, qv::helperThreadCount()}}) {
        // Sized once up front, because atomics can be neither copied nor moved. They are needed
        // since several threads may write counts at the same time, and a piece run twice must show
        // as 2.
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
        qv::runPieces(count, threads, [&runs](int64_t k) { runs[size_t(k)] += 1; });
        // Read right after runPieces returns, so the call must have waited for its pieces to
        // finish.
        for (int64_t k = 0; k < count; ++k) ASSERT_EQ(runs[size_t(k)].load(), 1) << count << " " << threads << " " << k;
    }
    EXPECT_GE(qv::helperThreadCount(), 1);
}
