// The *GLon.npz reader: the window of archive centres, the sums and averages
// by latitude, the first archive's fields and the fatal texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "../explorer_settings/child_run.h"
#include "glon/reader.h"
#include "lumi_fixtures.h"

namespace {

using lumitest::glonMembers;
using lumitest::writeArchive;

// Calls insideWindow directly with values at, just inside and just outside the ends of centre -
// near to centre + near.
TEST(LumiWindow, BoundsAreInclusiveAndDoNotWrap) {
    struct Row {
        double centre, near, archive;
        bool used;
    };
    // Both ends belong to the window, so 25.0 and 35.0 are used for 30 +- 5 while 24.999 and
    // 35.001 are not. Longitudes are compared as plain numbers: 358 is two degrees from 0 on the
    // circle but is still refused. A NaN in any of the three places lets the archive in.
    const Row rows[] = {
        {30.0, 5.0, 25.0, true},    {30.0, 5.0, 35.0, true},   {30.0, 5.0, 30.0, true},
        {30.0, 5.0, 24.999, false}, {30.0, 5.0, 35.001, false}, {0.0, 5.0, -5.0, true},
        {0.0, 5.0, 358.0, false},   {0.0, 5.0, 355.0, false},  {360.0, 5.0, 2.0, false},
        {30.0, 0.0, 30.0, true},    {30.0, 5.0, NAN, true},    {NAN, 5.0, 30.0, true},
        {30.0, NAN, 30.0, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(qvlumi::insideWindow(r.centre, r.near, r.archive), r.used)
            << r.centre << " " << r.near << " " << r.archive;
}

// readDataDir of one centre over a folder, in process.
qvlumi::GLonDataSet readFolder(const std::filesystem::path& dir, double centre, const std::string& obsSetting = "") {
    // Apart from the observer name the settings keep their defaults, so the half-width is 5.0. A
    // fatal error ends the process, so tests that expect one call this inside a forked child.
    qvlumi::Settings settings;
    settings.qvTKObsName = obsSetting;
    qvlumi::RunState run;
    run.inputNames = {dir.string()};
    qvlumi::GLonDataSet data;
    data.gLonCenter = centre;
    qvlumi::readDataDir(settings, run, data);
    return data;
}

TEST(LumiReader, UsesArchivesInTheWindowAndAveragesByLatitude) {
    const qvtest::ScratchDir scratch;
    const std::filesystem::path dir = scratch.path;
    // Used: the two window ends (one without a half-width member) and a NaN
    // centre. Skipped: 0.001 outside, with arrays that would be fatal inside.
    writeArchive(dir / "a25GLon.npz", glonMembers(4, 25.0, 0.5, {{0, 2}, {10, 3}}, 2.0, "FirstObs"));
    writeArchive(dir / "b35GLon.npz", glonMembers(4, 35.0, -1.0, {{0, 2}, {-90, 1}}, 4.0, "SecondObs"));
    writeArchive(dir / "cNanGLon.npz", glonMembers(4, NAN, 0.5, {{90, 1}}, 0.25));
    // Eight rows against four, and no velGLatP90: either would be fatal if the reader looked past
    // the centre of an archive it does not use.
    auto outside = glonMembers(8, 35.001, 0.5, {{0, 1}});
    lumitest::dropMember(outside, "velGLatP90");
    writeArchive(dir / "d35x001GLon.npz", outside);
    // The name does not end in GLon.npz, so the file must be passed over; it has no members and
    // would be fatal if read.
    writeArchive(dir / "notAnArchive.txt", {});

    const qvlumi::GLonDataSet data = readFolder(dir, 30.0);
    // The first archive used supplies the name; SecondObs from the next one must not replace it.
    EXPECT_EQ(data.fileObsName, "FirstObs");
    // The fixtures write no member for this name, so the value comes from the program itself.
    EXPECT_EQ(data.antXTVTName, "AntXTVT");
    // The last archive used, not the last one listed: d35x001 sorts later but lies outside the
    // window.
    EXPECT_EQ(data.fileNameLast, "cNanGLon.npz");
    EXPECT_EQ(data.fileFreqBinQty, 4);
    EXPECT_EQ(data.velGLatP90CountSum, 2 + 3 + 2 + 1 + 1);
    // Counts latitudes with data, not archives: -90, 0, 10 and 90. Latitude 0 appears in two
    // archives but counts once.
    EXPECT_EQ(data.velGLatP90CountNonzero, 4);
    for (int64_t r = 0; r < 4; ++r) {
        // Each row holds 181 latitudes from -90 to 90, so latitude 0 of row 1 is element 181 + 90
        // = 271.
        const auto at = [&](int lat) { return data.velGLatP90[size_t(r * 181 + lat + 90)]; };
        EXPECT_DOUBLE_EQ(at(0), (2 * 2.0 + 2 * 4.0) / 4.0);  // both ends summed, then averaged
        EXPECT_DOUBLE_EQ(at(10), 2.0);
        EXPECT_DOUBLE_EQ(at(-90), 4.0);
        EXPECT_DOUBLE_EQ(at(90), 1.0);   // average 0.25 floored
        EXPECT_DOUBLE_EQ(at(45), 1.0);   // no data
    }
    // A name given in the settings wins over the one stored in the archives.
    EXPECT_EQ(readFolder(dir, 30.0, "Setting").fileObsName, "Setting");
}

TEST(LumiReader, ReportsPossibleRangeAndFractionalCounts) {
    const qvtest::ScratchDir scratch;
    const std::filesystem::path dir = scratch.path;
    // The half-width of 0.5 puts the possible minimum at 10 - 0.5 = 9.5. The second archive has no
    // half-width and counts with its bare centre, so the maximum is 12.0, not 12.5.
    writeArchive(dir / "aGLon.npz", glonMembers(3, 10.0, 0.5, {{0, 2.75}}));
    writeArchive(dir / "bGLon.npz", glonMembers(3, 12.0, -1.0, {{0, 1.5}}));
    const qvtest::ChildRun run = qvtest::runInChild([&] { readFolder(dir, 10.0); });
    // Exit code 99 means that the child's function returned normally, with no fatal error on the
    // way.
    EXPECT_EQ(run.exitCode, 99) << run.out;
    EXPECT_NE(run.out.find(" qvMerkGalCrossingGLon possible Max =  12.0\n qvMerkGalCrossingGLon possible Min =  9.5\n"
                           " Requested qvLumiGalCrossingGLonCenter = 10.0\n Requested qvLumiGalCrossingGLonNear   = 5.0\n"),
              std::string::npos)
        << run.out;
    // Counts are cut to whole numbers one by one before adding: 2.75 and 1.5 give 2 + 1 = 3, where
    // cutting the sum 4.25 would give 4.
    EXPECT_NE(run.out.find("\n velGLatP90CountSum = 3\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" gLonNpz_Qty  = 2\n"), std::string::npos);
    EXPECT_NE(run.out.find("\r 1 for GLon 10.0,  in dir 1 of 1  file = 1 of 2 = " + (dir / "aGLon.npz").string()),
              std::string::npos);
}

TEST(LumiReader, LaterCentresSkipArchivesByTheCentreReadBefore) {
    // One run over two centres: the second centre passes the archive outside
    // its window by the centre read for the first, without opening it again
    // (its bytes are spoilt in between), yet still prints its progress line.
    const qvtest::ScratchDir scratch;
    const std::filesystem::path dir = scratch.path;
    writeArchive(dir / "a10GLon.npz", glonMembers(3, 10.0, 0.5, {{0, 2}}));
    writeArchive(dir / "b50GLon.npz", glonMembers(3, 50.0, 0.5, {{0, 3}}));
    const qvtest::ChildRun child = qvtest::runInChild([&] {
        qvlumi::Settings settings;
        // A half-width of 1.0 keeps the two archives apart: each centre's window holds just its
        // own.
        settings.qvLumiGalCrossingGLonNear = 1.0;
        qvlumi::RunState run;
        run.inputNames = {dir.string()};
        qvlumi::GLonDataSet data;
        data.gLonCenter = 10.0;
        qvlumi::readDataDir(settings, run, data);
        // The archive now has no members, so opening it again would end the child with a missing
        // centre. Exit code 99 therefore proves that the centre was remembered in run, the state
        // shared by both calls.
        writeArchive(dir / "a10GLon.npz", {});
        data.gLonCenter = 50.0;
        qvlumi::readDataDir(settings, run, data);
        // The same data object serves both centres, so a sum of 3 rather than 5 shows that the
        // first centre's counts were cleared. The wrong result has to leave as an exit code
        // because it arises in the child.
        if (data.velGLatP90CountSum != 3 || data.fileNameLast != "b50GLon.npz") std::exit(1);
    });
    EXPECT_EQ(child.exitCode, 99) << child.out;
    EXPECT_NE(child.out.find("\r 1 for GLon 50.0,  in dir 1 of 1  file = 1 of 2 = " + (dir / "a10GLon.npz").string()),
              std::string::npos)
        << child.out;
}

TEST(LumiReader, FatalTexts) {
    const qvtest::ScratchDir scratch;
    const std::filesystem::path dir = scratch.path;
    struct Case {
        std::string name;
        std::vector<qv::NpzMember> first, second;  // second empty: one archive only
        double centre;
        std::string message;  // the path is appended where the message names it
        bool namesPath;
    };
    // Each broken archive differs from a good one in a single point, so the message can only come
    // from that point.
    auto noCentre = glonMembers(4, 30.0, 0.5, {{0, 1}});
    lumitest::dropMember(noCentre, "qvMerkGalCrossingGLonCenter");
    auto noCounts = glonMembers(4, 30.0, 0.5, {{0, 1}});
    lumitest::dropMember(noCounts, "velGLatP90Count");
    auto oneRow = glonMembers(1, 30.0, 0.5, {{0, 1}});
    // "outside" and "noCounts0" differ: in the first no archive falls in the window, in the second
    // one is used but all its counts are zero. "sizes" needs two archives, as the row count is
    // compared with that of the first.
    const std::vector<Case> cases = {
        {"noCentre", noCentre, {}, 30.0, "Missing qvMerkGalCrossingGLonCenter in ", true},
        {"noCounts", noCounts, {}, 30.0, "Missing arrays in ", true},
        {"oneRow", oneRow, {}, 30.0, "Unexpected array shapes in ", true},
        {"outside", glonMembers(4, 50.0, 0.5, {{0, 1}}), {}, 30.0, "no data file loaded", false},
        {"noCounts0", glonMembers(4, 30.0, 0.5, {}), {}, 30.0, "no data loaded", false},
        {"sizes", glonMembers(4, 30.0, 0.5, {{0, 1}}), glonMembers(8, 30.0, 0.5, {{0, 1}}), 30.0, "velGLatP90 of ",
         true},
    };
    for (const Case& c : cases) {
        const auto folder = dir / c.name;
        writeArchive(folder / "aGLon.npz", c.first);
        if (!c.second.empty()) writeArchive(folder / "bGLon.npz", c.second);
        // The message names the archive at fault, which is the second wherever a case has two.
        const std::string path = (folder / (c.second.empty() ? "aGLon.npz" : "bGLon.npz")).string();
        std::string message = c.message;
        if (c.namesPath) message += path;
        if (c.name == "sizes") message += " has a different size";
        const qvtest::ChildRun run = qvtest::runInChild([&] { readFolder(folder, c.centre); });
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_TRUE(lumitest::endsWith(run.out, qvtest::fatalFrame(message))) << c.name << "\n" << run.out;
    }
    // A file that is no archive, a subfolder named like one, a missing folder.
    std::filesystem::create_directories(dir / "bad");
    std::ofstream(dir / "bad" / "aGLon.npz") << "not a zip";
    // A folder whose name ends in GLon.npz is taken for an archive and fails when read; it is not
    // skipped.
    std::filesystem::create_directories(dir / "sub" / "xGLon.npz");
    const std::pair<std::filesystem::path, std::string> folders[] = {
        {dir / "bad", "Can not read " + (dir / "bad" / "aGLon.npz").string()},
        {dir / "sub", "Can not read " + (dir / "sub" / "xGLon.npz").string()},
        {dir / "missing", "Can not read directory " + (dir / "missing").string()},
    };
    for (const auto& [folder, message] : folders) {
        // The init capture is needed because C++17 does not let a lambda capture a structured
        // binding directly.
        const qvtest::ChildRun run = qvtest::runInChild([&folder = folder] { readFolder(folder, 30.0); });
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(lumitest::endsWith(run.out, qvtest::fatalFrame(message))) << run.out;
    }
}

}  // namespace
