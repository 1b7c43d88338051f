// qvLumi end to end in scratch folders on model archives: two centres with
// their progress lines and countdown, the CSV files' layout against the
// in-process arm map, the plot range, and the run-level fatal errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "../explorer_settings/child_run.h"
#include "glon/arms.h"
#include "glon/plots.h"
#include "glon/driver.h"
#include "glon/reader.h"
#include "lumi_fixtures.h"
#include "runtime/text.h"

namespace {

namespace fs = std::filesystem;

// The scratch folder with ../gal holding the model archives of the centres.
fs::path modelFolder(const qvtest::ScratchDir& scratch, const std::vector<std::string>& centres) {
    // The generator and qvLumi get sibling folders: archives are written in gal, and qvLumi later
    // runs inside run. That is why the tests pass "../gal" as the input name and why the plots
    // never mix with the archives.
    const fs::path dir = scratch.path;
    fs::create_directories(dir / "gal");
    fs::create_directories(dir / "run");
    std::vector<std::string> words;
    // Each centre becomes its own "-glon" pair, with the name stem as the last word, so {"30",
    // "60"} gives -glon 30 -glon 60 model.
    for (const std::string& c : centres) {
        words.push_back("-glon");
        words.push_back(c);
    }
    words.push_back("model");
    const qvtest::RunResult gen = qvtest::runProgram(lumitest::kGalGenExe, words, (dir / "gal").string());
    // A failed generator is only recorded here, since gtest's ASSERT macros need a void function.
    // The caller carries on and fails later at its own checks, so look for this message first.
    EXPECT_EQ(gen.exitCode, 0) << gen.out;
    return dir;
}

// The order matters: the progress test searches for these names one after another, each from the
// place where the last was found, so they must stand in the order the program plots them.
const char kNames[7][32] = {"qvLumi510velGLat",          "qvLumi511velGLatCount",    "qvLumi570galArmsSun",
                            "qvLumi571galArmsSunMag5",   "qvLumi580galArmsSunI",     "qvLumi581galArmsSunIMag5",
                            "qvLumi582galArmsSunRIMag5"};

// Follows the printed output from front to back with one moving position, so the test checks the
// order of the lines as well as their presence.
TEST(LumiRun, TwoCentresPrintProgressAndCountdown) {
    const qvtest::ScratchDir scratch;
    const fs::path dir = modelFolder(scratch, {"30", "60"});
    const qvtest::RunResult run = lumitest::runLumi(
        {"-qvLumiGalCrossingGLonCenter", "30", "-qvLumiGalCrossingGLonCenter", "60", "-qvLumiThreads", "2", "../gal"},
        dir / "run");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::string blanks(38, ' ');
    // The countdown is not reset between centres. With seven plots each, centre 30 prints 24 down
    // to 18 and centre 60 goes on with 17 down to 11.
    int64_t countdown = 24;
    size_t at = 0;
    for (const char* centre : {"30.0", "60.0"}) {
        // Centre 30.0 gives modelp030.0GLon.npz; the p and the padding zero are part of the
        // literal because both centres have two digits before the point.
        const std::string archive = std::string("modelp0") + centre + "GLon.npz";
        // The file number is the archive's place among all files counted, not among those used.
        // The expected total is 3 for two centres, and the archives stand second and third.
        const std::string progress = std::string("\r 1 for GLon ") + centre + ",  in dir 1 of 1  file = " +
                                     (centre[0] == '3' ? "2" : "3") + " of 3 = ../gal/" + archive + blanks + "\n";
        at = run.out.find(progress, at);
        // This has to stop the test: with the position at npos every later search would fail too
        // and bury the first real mismatch.
        ASSERT_NE(at, std::string::npos) << progress << "\n" << run.out;
        // One archive per centre is right because the centres are 30 degrees apart, far beyond the
        // default half-width of 5.0. This search leaves the position alone, as the plot lines are
        // looked for from the progress line.
        EXPECT_NE(run.out.find(" fileNameLast = " + archive + "\n gLonNpz_Qty  = 1\n", at), std::string::npos);
        for (const char* name : kNames) {
            // For plot 510 at centre 30 this builds qvLumi510velGLatP030.0P005.0.png: the centre
            // first, then the default half-width.
            const std::string file = std::string(name) + "P0" + centre + "P005.0.png";
            const std::string line = "\n  " + std::to_string(countdown) + " plotting " + file +
                                     " ================================\n";
            at = run.out.find(line, at);
            ASSERT_NE(at, std::string::npos) << line << "\n" << run.out;
            EXPECT_TRUE(fs::is_regular_file(dir / "run" / file)) << file;
            --countdown;
        }
    }
    EXPECT_NE(run.out.find("                         velocitySpanMax = 253.27439425512497\n"), std::string::npos);
    // Searched from the last plot line, so the plot range and the time taken must be reported
    // after all plots.
    EXPECT_NE(run.out.find("\n qvLumiPlotRangeL = [0, 9999]\n", at), std::string::npos);
    EXPECT_NE(run.out.find(" took ", at), std::string::npos);
    // No CSV file without its option.
    for (const auto& entry : fs::directory_iterator(dir / "run")) EXPECT_NE(entry.path().extension(), ".csv");
}

// Splits a CSV text into rows of fields.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    size_t start = 0;
    // A newline at the end of the text adds no empty row, because start then equals the size and
    // the loop ends.
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // On a last line without a newline, end is npos and the length is huge; substr cuts it to
        // what is left.
        const std::string line = text.substr(start, end - start);
        std::vector<std::string> fields;
        size_t f = 0;
        // The piece after the last comma is pushed before the loop breaks, so empty fields are
        // kept: "a,,b" gives three fields and an empty line gives one empty field.
        while (true) {
            const size_t comma = line.find(',', f);
            fields.push_back(line.substr(f, comma - f));
            if (comma == std::string::npos) break;
            f = comma + 1;
        }
        rows.push_back(fields);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return rows;
}

// Builds the arm maps in process from the same archive, then predicts from them the thresholds and
// row counts that the separately run program must print and write.
TEST(LumiRun, CsvFilesFollowTheirLayout) {
    const qvtest::ScratchDir scratch;
    const fs::path dir = modelFolder(scratch, {"30"});

    // The same map in process, for the cells that pass.
    qvlumi::Settings settings;
    qvlumi::RunState state;
    state.inputNames = {(dir / "gal").string()};
    qvlumi::GLonDataSet data;
    // The centre must be set before readDataDir, which uses it to choose archives, and plotPrep
    // must follow the read because it works on the loaded data.
    data.gLonCenter = 30.0;
    qvlumi::readDataDir(settings, state, data);
    qvlumi::plotPrep(data);
    const qv::DoubleArray zi580 = qvlumi::armMapGrid(data, 580);
    const qv::DoubleArray zi582 = qvlumi::armMapGrid(data, 582);
    // The range is taken over cells that hold a value; NaN cells are passed over here and in the
    // row counts below.
    double vMin = INFINITY, vMax = -INFINITY;
    for (double v : zi580)
        if (!std::isnan(v)) vMin = std::min(vMin, v), vMax = std::max(vMax, v);
    // Fraction 0 puts the threshold on the smallest cell, whose row is written.
    const struct {
        const char* word;
        double frac;
    } fracs[] = {{"0.5", 0.5}, {"0", 0.0}};
    for (const auto& f : fracs) {
        // Both CSV options go into one run. The range 580 to 582 takes in plot 581 as well, which
        // lets the last check show that it writes no CSV. The second pass replaces the files of
        // the first, so the 582 file read after the loop comes from the last run.
        const qvtest::RunResult run = lumitest::runLumi({"-qvLumiGalCrossingGLonCenter", "30", "-qvLumi580CsvFrac", f.word, "-qvLumi582Csv",
                                                         "3", "-qvLumiPlotRangeL", "580", "582", "../gal"},
                                                        dir / "run");
        ASSERT_EQ(run.exitCode, 0) << run.out;
        // The fraction is a place between the smallest and largest cell, not a share of the
        // maximum: with cells from 2 to 10, 0.5 would give 6.
        const double threshold = vMin + f.frac * (vMax - vMin);
        EXPECT_NE(run.out.find("================== qvLumi580CsvFrac = " + qv::formatFloatRepr(f.frac) +
                               "      qvLumi580Csv = -9999.0\n"
                               "================== np.nanmax(zi) = " + qv::formatFloatRepr(vMax) + "\n"),
                  std::string::npos)
            << run.out;
        // The threshold is compared as printed text, so the program has to reach the same double
        // as the line above, not merely a close one.
        EXPECT_NE(run.out.find("qvLumi580Csv = " + qv::formatFloatRepr(threshold) + "\n"), std::string::npos);

        // A file that was not written reads as empty text and gives no rows, so the size check
        // below stops the test before rows 0 and 1 are indexed.
        const auto rows580 = csvRows(lumitest::readText(dir / "run" / "qvLumi580galArmsSunIP030.0P005.0.csv"));
        int64_t passing = 0;
        for (double v : zi580)
            if (!std::isnan(v) && v >= threshold) ++passing;
        // Two fixed rows come before the passing cells: opposite corners at +200 and -200 on all
        // three axes, each with value 0.
        ASSERT_EQ(int64_t(rows580.size()), passing + 2) << f.word;
        const std::string e200 = "2.000000000000000000e+02", e0 = "0.000000000000000000e+00";
        EXPECT_EQ(rows580[0], (std::vector<std::string>{e200, e200, e200, e0}));
        EXPECT_EQ(rows580[1], (std::vector<std::string>{"-" + e200, "-" + e200, "-" + e200, e0}));
        // Every data row lies in the vertical plane of the chosen longitude, so x / y is constant:
        // -tan(30 degrees), about -0.577.
        const double tanL = std::tan(30.0 * 3.141592653589793 / 180.0);
        // Both start outside 0 to 1 on the wrong side, so a file without data rows could not pass
        // the two checks after the loop.
        double lo = 2.0, hi = -1.0;
        for (size_t k = 2; k < rows580.size(); ++k) {
            ASSERT_EQ(rows580[k].size(), 4u);
            const double x = std::atof(rows580[k][0].c_str()), y = std::atof(rows580[k][1].c_str());
            const double z = std::atof(rows580[k][2].c_str()), w = std::atof(rows580[k][3].c_str());
            // Rows at or next to the origin are left out, where the quotient would be 0 / 0 or
            // mostly rounding error.
            if (std::fabs(y) > 1e-9) {
                EXPECT_NEAR(x / y, -tanL, 1e-9);
            }
            // The third column is a whole grid step from -200 to 200, which matches the 401 rows
            // of the map.
            EXPECT_EQ(z, std::round(z));
            EXPECT_LE(std::fabs(z), 200.0);
            lo = std::min(lo, w), hi = std::max(hi, w);
        }
        // The fourth column is rescaled over the rows written, so its smallest value is 0 and its
        // largest 1 whichever fraction set the threshold.
        EXPECT_DOUBLE_EQ(lo, 0.0) << f.word;
        EXPECT_DOUBLE_EQ(hi, 1.0) << f.word;
    }

    const auto rows582 = csvRows(lumitest::readText(dir / "run" / "qvLumi582galArmsSunRIMag5P030.0P005.0.csv"));
    int64_t passing582 = 0, maxRow = -1, maxCol = -1;
    for (int64_t r = 0; r < 401; ++r)
        for (int64_t k = 0; k < 401; ++k) {
            // The grid is stored row by row, 401 cells to a row, so row 1, column 2 is cell 403.
            const double v = zi582[size_t(r * 401 + k)];
            // The NaN test is needed on its own: NaN < 3.0 is false, so empty cells would
            // otherwise count as passing. A cell of exactly 3.0 passes.
            if (std::isnan(v) || v < 3.0) continue;
            ++passing582, maxRow = std::max(maxRow, r), maxCol = std::max(maxCol, k);
        }
    // Makes sure the model reaches the threshold at all; otherwise an empty file would satisfy the
    // checks that follow.
    ASSERT_GT(passing582, 0);
    // Unlike the 580 file, this one has no corner rows, so the counts must be equal.
    ASSERT_EQ(int64_t(rows582.size()), passing582);
    double smallestCol = 1e9;
    for (const auto& row : rows582) {
        ASSERT_EQ(row.size(), 3u);
        smallestCol = std::min(smallestCol, std::atof(row[0].c_str()));
        EXPECT_GE(std::atof(row[2].c_str()), 3.0);
    }
    EXPECT_EQ(smallestCol, 0.0);  // the largest passing column
    EXPECT_FALSE(fs::exists(dir / "run" / "qvLumi581galArmsSunIMag5P030.0P005.0.csv"));
}

TEST(LumiRun, PlotRangeAndRunFailures) {
    const qvtest::ScratchDir scratch;
    const fs::path dir = modelFolder(scratch, {"30"});
    // Plot 511 alone still counts plot 510.
    qvtest::RunResult run = lumitest::runLumi(
        {"-qvLumiGalCrossingGLonCenter", "30", "-qvLumiPlotRangeL", "511", "511", "../gal"}, dir / "run");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("\n  23 plotting qvLumi511velGLatCountP030.0P005.0.png"), std::string::npos);
    // A plot outside the range is passed over silently, though it still uses up its countdown
    // number.
    EXPECT_EQ(run.out.find("plotting qvLumi510"), std::string::npos);

    // No centre: fatal before any input is read.
    run = lumitest::runLumi({"../gal"}, dir / "run");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(lumitest::endsWith(run.out, qvtest::fatalFrame("must supply -qvLumiGalCrossingGLonCenterL values")));
    // The reader's name must not appear in the output, which shows that the missing centre was
    // noticed before the input folder was touched.
    EXPECT_EQ(run.out.find("readDataDir"), std::string::npos);

    // A second centre without archives stops the run after the first's plots;
    // no input name reads the current folder.
    fs::remove_all(dir / "run");
    // The folder is emptied so that plots of the runs above can not satisfy the checks below, and
    // so that the copied archive is the one file counted.
    fs::create_directories(dir / "run");
    fs::copy(dir / "gal" / "modelp030.0GLon.npz", dir / "run" / "modelp030.0GLon.npz");
    // The three values are start, end and count, so the centres are 30 and 90, and only 30 has an
    // archive.
    run = lumitest::runLumi({"-qvLumiGalCrossingGLonCenterL", "30", "90", "2", "-qvLumiPlotRangeL", "510", "510"},
                            dir / "run");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(lumitest::endsWith(run.out, qvtest::fatalFrame("no data file loaded"))) << run.out;
    // A fatal error at a later centre leaves the finished plots of earlier centres in place.
    EXPECT_TRUE(fs::is_regular_file(dir / "run" / "qvLumi510velGLatP030.0P005.0.png"));
    EXPECT_NE(run.out.find("file = 1 of 1 = ./modelp030.0GLon.npz"), std::string::npos);
    EXPECT_EQ(qvtest::temporaryFilesIn(dir.string()), std::vector<std::string>{});
}

}  // namespace

namespace {

TEST(LumiPlots, FileNamesAndVelocityAxis) {
    // Each number becomes a sign letter and five characters with one decimal: 70.0 gives P070.0
    // and -12.5 gives N012.5. Zero takes P and NaN takes N. Values that are not finite are padded
    // with underscores instead of zeros.
    const struct {
        double centre, near;
        const char* name;
    } names[] = {
        {70.0, 5.0, "qvLumi510velGLatP070.0P005.0.png"},
        {-12.5, 5.0, "qvLumi510velGLatN012.5P005.0.png"},
        {0.0, 0.5, "qvLumi510velGLatP000.0P000.5.png"},
        {355.0, -1.0, "qvLumi510velGLatP355.0N001.0.png"},
        {NAN, 5.0, "qvLumi510velGLatN__nanP005.0.png"},
        {30.0, INFINITY, "qvLumi510velGLatP030.0P__inf.png"},
    };
    for (const auto& n : names) EXPECT_EQ(qvlumi::plotFileName("qvLumi510velGLat", n.centre, n.near), n.name);

    qvlumi::GLonDataSet data;
    data.fileFreqMin = 1419.2;
    data.fileFreqMax = 1421.6;
    data.fileFreqBinQty = 256;
    // The backslashes matter: the title checked below holds only the part after the last one, so
    // Windows paths are shortened on every platform.
    data.fileNameLast = "C:\\data\\hillArray2203n010.0GLon.npz";
    data.fileObsName = "Hill";
    qvlumi::plotPrep(data);
    // The value agrees with half the frequency range over its middle, times the speed of light in
    // km/s: 1.2 / 1420.4 * 299792.458.
    EXPECT_EQ(data.velocitySpanMax, 253.27439425512497);
    ASSERT_EQ(data.velocityAxis.size(), 256u);
    EXPECT_EQ(data.velocityAxis.front(), -253.27439425512497);
    EXPECT_EQ(data.velocityAxis.back(), 253.27439425512497);
    // 256 points that include both ends leave 255 steps, so the spacing is 2 * 253.274 / 255,
    // about 1.986.
    EXPECT_NEAR(data.velocityAxis[1] - data.velocityAxis[0], 1.9864658372950978, 1e-12);
    const std::string head = "  hillArray2203n010.0GLon.npz" + std::string(11, ' ') + "Hill" + std::string(10, ' ') + "(";
    EXPECT_EQ(data.plotTitle.substr(0, head.size()), head);
}

TEST(LumiRun, DefaultsFileCentresComeFirst) {
    const qvtest::ScratchDir scratch;
    const fs::path dir = modelFolder(scratch, {"30", "40"});
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the program starts. It also holds -qvBrinThreads, which is refused on the command
    // line but must do no harm here.
    std::ofstream(dir / "run" / "qvDefaults.txt") << "# centres\n-qvLumiGalCrossingGLonCenter 40\n"
                                                  << "-qvBrinThreads 2\n-qvTKObsName FileObs\n";
    // The range 0 to 0 holds no plot number, so the run reads both centres and draws nothing,
    // which the last check confirms.
    const qvtest::RunResult run = lumitest::runLumi(
        {"-qvLumiGalCrossingGLonCenterL", "30", "30", "1", "-qvLumiPlotRangeL", "0", "0", "../gal"}, dir / "run");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // Centres from the file are put before those of the command line, and the list is not sorted:
    // 40 stays ahead of 30.
    EXPECT_NE(run.out.find("   qvTKObsName = FileObs\n\n   qvLumiGalCrossingGLonCenterL = [40.0, 30.0]\n"),
              std::string::npos)
        << run.out;
    const size_t first = run.out.find("Requested qvLumiGalCrossingGLonCenter = 40.0");
    const size_t second = run.out.find("Requested qvLumiGalCrossingGLonCenter = 30.0");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_NE(run.out.find(" fileObsName =  FileObs\n"), std::string::npos);
    EXPECT_EQ(run.out.find(" plotting "), std::string::npos);
}

}  // namespace

namespace {

TEST(LumiRun, OutputsNeverReplaceInputsAndUnopenableCsvStops) {
    const qvtest::ScratchDir scratch;
    const fs::path dir = modelFolder(scratch, {"30"});
    // A plot name that is a link to the archive read: refused, archive intact.
    const fs::path archive = dir / "gal" / "modelp030.0GLon.npz";
    const auto archiveBytes = lumitest::readText(archive);
    // The link carries the name of the second plot, so comparing names alone would not reveal that
    // it leads to the input archive.
    fs::create_symlink(archive, dir / "run" / "qvLumi511velGLatCountP030.0P005.0.png");
    qvtest::RunResult run = lumitest::runLumi({"-qvLumiGalCrossingGLonCenter", "30", "../gal"}, dir / "run");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(lumitest::endsWith(
        run.out, qvtest::fatalFrame("Can not write qvLumi511velGLatCountP030.0P005.0.png over an input file")))
        << run.out;
    // Compares the whole content, since a damaged archive could still exist under its name.
    EXPECT_EQ(lumitest::readText(archive), archiveBytes);
    EXPECT_EQ(qvtest::temporaryFilesIn(dir.string()), std::vector<std::string>{});

    // A CSV name taken by a folder can not be opened.
    fs::remove(dir / "run" / "qvLumi511velGLatCountP030.0P005.0.png");
    fs::create_directories(dir / "run" / "qvLumi582galArmsSunRIMag5P030.0P005.0.csv");
    run = lumitest::runLumi({"-qvLumiGalCrossingGLonCenter", "30", "-qvLumi582Csv", "1", "../gal"}, dir / "run");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(lumitest::endsWith(
        run.out, qvtest::fatalFrame("Can not open qvLumi582galArmsSunRIMag5P030.0P005.0.csv")))
        << run.out;
    EXPECT_EQ(qvtest::temporaryFilesIn(dir.string()), std::vector<std::string>{});
}

}  // namespace
