// readDataDir: progress lines and every fatal text on small fixture folders
// (qvBrin run end to end), and the sums, averages, floors and counts of
// several archives against numpy (in-process).
#include <gtest/gtest.h>

#include <filesystem>

#include "../oracle.h"
#include "codec/npz_reader.h"
#include "explorer_common/archive_members.h"
#include "galaxy/reader.h"
#include "galaxy_fixtures.h"

namespace {

using galtest::fatalTail;
using galtest::galMembers;
using galtest::runBrin;
using galtest::writeArchive;
using qvtest::ScratchDir;

// Progress lines begin with a carriage return and end in these 38 blanks, so a shorter line covers
// what a longer one before it left on the terminal. The expected texts below must carry the same
// padding.
const std::string k38(38, ' ');
// Plot range that draws nothing, so a run stops after its report lines.
const std::vector<std::string> kNoPlots = {"-qvBrinPlotRangeL", "0", "0"};

// Takes the words by value, so the caller's list stays as it was. The plot range goes behind the
// file words and options already in the list.
std::vector<std::string> withNoPlots(std::vector<std::string> words) {
    words.insert(words.end(), kNoPlots.begin(), kNoPlots.end());
    return words;
}

// Cuts out the progress lines, from the readDataDir heading up to but not including the "
// fileNameLast = " line. If either mark is missing the whole output comes back, so the failed
// comparison shows what the run really printed.
std::string betweenReadAndReport(const std::string& out) {
    const size_t start = out.find("\n   readDataDir ===============\n");
    const size_t end = out.find(" fileNameLast = ");
    if (start == std::string::npos || end == std::string::npos) return out;
    return out.substr(start, end - start);
}

// The directory holds one archive, one file whose name merely contains the archive ending, and one
// subfolder. All three get a progress line, but one is loaded.
TEST(ReadDataDir, DirectoryEntriesAreListedInByteOrderAndOnlyArchivesLoad) {
    ScratchDir dir;
    // Four bins and 2 spectra at longitude 0, which the report below gives back as shape (4, 361)
    // and a count sum of 2.
    writeArchive(dir / "fix/aGal.npz", galMembers(4, {{0, 2}}));
    // The name contains "Gal.npz" but does not end with it. Its content is no archive, so an
    // attempt to load it would end the run with an error and fail the exit code check.
    qvtest::writeFile(dir / "fix/bGal.npz.bak", "not an archive");
    std::filesystem::create_directories(dir / "fix/sub");
    const qvtest::RunResult run = runBrin(withNoPlots({"fix"}), dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // The leading number is that of the next archive to load, so it moves to 2 after aGal.npz and
    // stays there for the two entries that are passed over. A loaded archive ends its line with a
    // newline; the final newline closes the whole list.
    EXPECT_EQ(betweenReadAndReport(run.out),
              "\n   readDataDir ===============\n"
              "\r 1  file = 1 of 3  in dir 1 of 1 = fix/aGal.npz" + k38 + "\n" +
              "\r 2  file = 2 of 3  in dir 1 of 1 = fix/bGal.npz.bak" + k38 +
              "\r 2  file = 3 of 3  in dir 1 of 1 = fix/sub" + k38 + "\n");
    EXPECT_NE(run.out.find(" fileNameLast = aGal.npz\n VelNpz_Qty   = 1\n\n fileFreqMin =  1420.0\n"
                           " fileFreqMax =  1421.0\n fileFreqBinQty =  4\n\n velGLonP180.shape =  (4, 361)\n"
                           " antXTVTName = AntRBTVT\n\n velGLonP180CountSum = 2\n      fileObsName =  FixtureObs\n"
                           "      maskOffBelowThis =  1.0\n"),
              std::string::npos)
        << run.out;
}

// A file word counts as a directory of its own with one entry, shown under "./", so one file and
// one folder make "dir 1 of 2" and "dir 2 of 2".
TEST(ReadDataDir, FileWordsShowTheCurrentFolderAndMixWithDirectories) {
    ScratchDir dir;
    writeArchive(dir / "oneGal.npz", galMembers(4, {{10, 1}}));
    writeArchive(dir / "d/xRGal.npz", galMembers(4, {{-10, 3}}));
    // The option and its value stand between the two data words on purpose: they must be taken out
    // without being counted as a directory or ending the list.
    const qvtest::RunResult run = runBrin(withNoPlots({"oneGal.npz", "-qvTKObsName", "Hill", "d"}), dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(betweenReadAndReport(run.out),
              "\n   readDataDir ===============\n"
              "\r 1  file = 1 of 1  in dir 1 of 2 = ./oneGal.npz" + k38 + "\n" +
              "\r 2  file = 1 of 1  in dir 2 of 2 = d/xRGal.npz" + k38 + "\n\n");
    EXPECT_NE(run.out.find(" VelNpz_Qty   = 2\n"), std::string::npos);
    // The counts of both archives are added, 1 + 3 = 4. The name from the option wins over the one
    // stored in the archives.
    EXPECT_NE(run.out.find("\n velGLonP180CountSum = 4\n      fileObsName =  Hill\n"), std::string::npos);
}

// Archives read ahead on helper threads, more than one batch of them with a
// damaged one among them, give exactly what reading each in turn gives, and
// so does a walk that asks out of the expected order, from the start or
// midway (the helpers then stop).
TEST(ReadDataDir, ReadAheadGivesWhatPlainReadsGive) {
    ScratchDir dir;
    // Numbers from 10 to 24 keep two digits, so byte order of the names equals the order of k. The
    // longitude, count and value differ with k, so a result handed out for the wrong archive shows
    // up in the comparison.
    for (int k = 0; k < 15; ++k) {
        const std::string name = "m/a" + std::to_string(10 + k) + "Gal.npz";
        if (k == 7)
            qvtest::writeFile(dir / name, "damaged");
        else
            writeArchive(dir / name, galMembers(4, {{k, k + 1}}, 1.0 + k));
    }
    // Both requests carry a shape check for 361 longitudes, and the same list goes to the early
    // and the plain reads, so their statuses can be compared too.
    const qv::NpzRequest requests[] = {{"velGLonP180", {qv::isVelocityMatrix<361>}},
                                       {"velGLonP180Count", {qv::holdsValues<361>}}};
    const qv::StringList words = {dir / "m"};
    // An index of 99 lies beyond the 15 archives and so skips nothing. The walks are: all in
    // order, starting at the fourth archive, and jumping from index 4 to 6.
    const struct {
        size_t firstAsked, skipped;
    } walks[] = {{0, 99}, {3, 99}, {0, 5}};
    for (const auto& walk : walks) {
        // Each walk needs a fresh read-ahead, because asking for archives changes its state.
        qv::ArchiveReadAhead ahead = qv::archiveReadAhead(words, "Gal.npz", requests);
        ASSERT_EQ(ahead.paths.size(), 15u);
        // The loop walks over a copy, so it does not depend on what the reads do to the list
        // inside the read-ahead.
        const qv::StringList paths = ahead.paths;
        for (size_t k = walk.firstAsked; k < paths.size(); ++k) {
            if (k == walk.skipped) continue;
            std::vector<qv::NpzArray> early, plain;
            const bool readEarly = qv::readArchiveAhead(ahead, paths[k], early);
            ASSERT_EQ(readEarly, qv::readNpzArrays(paths[k], requests, plain)) << k;
            // Comparing the two readers alone would also pass if both failed everywhere, so the
            // one damaged archive, a17Gal.npz, is pinned down here.
            EXPECT_EQ(readEarly, k != 7) << k;
            if (!readEarly) continue;
            // Must stop the test on a mismatch, since the loop below indexes both lists by the
            // size of the plain one.
            ASSERT_EQ(early.size(), plain.size());
            for (size_t m = 0; m < plain.size(); ++m) {
                EXPECT_EQ(early[m].status, plain[m].status) << k;
                EXPECT_EQ(early[m].array.shape, plain[m].array.shape) << k;
                EXPECT_EQ(early[m].array.values, plain[m].array.values) << k;
            }
        }
    }
}

// Each case fills a fresh folder, runs qvBrin in it and expects exit code 1 with the fatal text at
// the very end of the output.
TEST(ReadDataDir, EveryFaultStopsTheRunWithItsMessage) {
    struct Case {
        const char* name;
        std::function<void(const ScratchDir&)> make;
        std::vector<std::string> words;
        std::string message;
    };
    using Members = std::vector<qv::NpzMember>;
    // The returned function holds its own copy of the members, so it can run long after the table
    // is built. The path is kept as a pointer, which is fine for string literals only.
    const auto archive = [](const char* path, Members members) {
        return [path, members](const ScratchDir& dir) { writeArchive(dir / path, members); };
    };
    const auto withArray = [](Members members, qv::NpzMember member) {
        galtest::replaceMember(members, std::move(member));
        return members;
    };
    Members noDec = galMembers(4, {{0, 1}});
    galtest::dropMember(noDec, "galDecP90GLonP180Count");
    // These buffers have the right type but a wrong size, or the right size but a bad value: 4 x
    // 360 lacks one longitude, 1 x 361 has a single row, and the NaN sits among 361 counts of
    // correct shape.
    std::vector<double> narrow(4 * 360, 2.0), oneRow(361, 2.0), nanCounts(361, 0.0);
    // Zero counts in a valid shape load without complaint and are refused afterwards with "no data
    // loaded", unlike the "no data file loaded" of a run that found no archive.
    std::vector<int64_t> shortCounts(360, 1), zeroCounts(361, 0);
    nanCounts[5] = NAN;
    const Case cases[] = {
        {"no such directory", [](const ScratchDir&) {}, {"nodir"}, "Can not read directory nodir"},
        {"lower-case ending is a directory", [](const ScratchDir&) {}, {"xgal.npz"}, "Can not read directory xgal.npz"},
        {"archive word that is missing", [](const ScratchDir&) {}, {"missingGal.npz"}, "Can not read missingGal.npz"},
        {"not a ZIP file",
         [](const ScratchDir& d) { qvtest::writeFile(d / "junkGal.npz", std::string(100, 'x')); },
         {"junkGal.npz"},
         "Can not read junkGal.npz"},
        {"listed directory with an archive name",
         [](const ScratchDir& d) { std::filesystem::create_directories(d / "d1/subGal.npz"); },
         {"d1"},
         "Can not read d1/subGal.npz"},
        {"required array missing", archive("m/aGal.npz", noDec), {"m"}, "Missing arrays in m/aGal.npz"},
        {"archive without members", archive("e/aGal.npz", {}), {"e"}, "Missing arrays in e/aGal.npz"},
        {"matrix of 360 columns",
         archive("s/aGal.npz", withArray(galMembers(4, {{0, 1}}), qv::npzEntryF8x2("velGLonP180", narrow.data(), 4, 360))),
         {"s"},
         "Unexpected array shapes in s/aGal.npz"},
        {"matrix of one row",
         archive("s/aGal.npz", withArray(galMembers(4, {{0, 1}}), qv::npzEntryF8x2("velGLonP180", oneRow.data(), 1, 361))),
         {"s"},
         "Unexpected array shapes in s/aGal.npz"},
        {"matrix stored as text",
         archive("s/aGal.npz", withArray(galMembers(4, {{0, 1}}), qv::npzEntryStr("velGLonP180", "abc"))),
         {"s"},
         "Unexpected array shapes in s/aGal.npz"},
        {"360 counts",
         archive("s/aGal.npz",
                 withArray(galMembers(4, {{0, 1}}), qv::npzEntryI8x1("velGLonP180Count", shortCounts.data(), 360))),
         {"s"},
         "Unexpected array shapes in s/aGal.npz"},
        {"a count that is not a number",
         archive("n/aGal.npz",
                 withArray(galMembers(4, {{0, 1}}),
                           qv::NpzMember{"velGLonP180Count", qv::npyBytes("<f8", "(361,)", nanCounts.data(), 361 * 8)})),
         {"n"},
         "Can not read n/aGal.npz"},
        {"second archive of another size",
         [](const ScratchDir& d) {
             // Read first in byte order, so its 4 bins set the size and the message names bGal.npz
             // with its 8 bins.
             writeArchive(d / "two/aGal.npz", galMembers(4, {{0, 1}}));
             writeArchive(d / "two/bGal.npz", galMembers(8, {{0, 1}}));
         },
         {"two"},
         "velGLonP180 of two/bGal.npz has a different size"},
        {"all counts zero",
         archive("z/aGal.npz",
                 withArray(galMembers(4, {{0, 1}}), qv::npzEntryI8x1("velGLonP180Count", zeroCounts.data(), 361))),
         {"z"},
         "no data loaded"},
        {"options only", [](const ScratchDir&) {}, {"-qvBrinThreads", "2"}, "no data file loaded"},
        {"directory without archives",
         [](const ScratchDir& d) { qvtest::writeFile(d / "empty/readme.txt", "x"); },
         {"empty"},
         "no data file loaded"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        c.make(dir);
        // The scratch folder is the working directory, which keeps the paths in the messages
        // relative and the expected texts fixed.
        const qvtest::RunResult run = runBrin(c.words, dir.path);
        EXPECT_EQ(run.exitCode, 1) << c.name;
        // Only the end is compared, because progress lines may come before the fatal text.
        EXPECT_TRUE(galtest::endsWith(run.out, fatalTail(c.message))) << c.name << "\n" << run.out;
    }
}

// The archives of this test's folder added, averaged and floored in-process;
// numpy does the same from the same files and compares.
TEST(ReadDataDir, SumsAveragesAndFloorsEqualNumpy) {
    ScratchDir dir;
    qvgalgen::ModelOptions first;
    first.bins = 64;
    for (int lon = -180; lon <= 180; lon += 3) first.longitudes.push_back(lon);
    first.spectraBase = 2;
    first.spectraSpread = 9;
    writeArchive(dir / "in/aGal.npz", qvgalgen::galArchiveMembers(first));
    // Copied from the first so that the 64 bins agree; archives of different sizes are refused.
    qvgalgen::ModelOptions second = first;
    second.profile = qvgalgen::LineProfile::Box;
    second.obsName = "SecondObs";
    // The copy brought along the first archive's longitudes, which would otherwise stay in the
    // list.
    second.longitudes.clear();
    // Even longitudes from -90 to 120 meet the first archive's multiples of 3 at every sixth
    // degree, so some columns sum two archives and others just one.
    for (int lon = -90; lon <= 120; lon += 2) second.longitudes.push_back(lon);
    writeArchive(dir / "in/bGal.npz", qvgalgen::galArchiveMembers(second));
    // A third archive with fractional counts, small sums (averages below 1.0)
    // and a NaN, and without a signal name.
    std::vector<qv::NpzMember> third = galMembers(64, {{7, 3}, {-7, 1}}, 0.01);
    std::vector<double> counts(361, 0.0);
    counts[size_t(7 + 180)] = 2.9;
    counts[size_t(-7 + 180)] = 1.0;
    counts[size_t(100 + 180)] = 0.5;
    // Stored as 8-byte floats, since an integer member could not hold 2.9 or 0.5.
    galtest::replaceMember(third, qv::NpzMember{"velGLonP180Count", qv::npyBytes("<f8", "(361,)", counts.data(), 361 * 8)});
    galtest::dropMember(third, "antXTVTName");
    {
        std::vector<double> sums(64 * 361, 0.25);
        // Row 10, column 187, which is longitude 7: a column that has spectra, so the NaN goes
        // through the sums and averages.
        sums[size_t(10 * 361 + 187)] = NAN;
        galtest::replaceMember(third, qv::npzEntryF8x2("velGLonP180", sums.data(), 64, 361));
    }
    writeArchive(dir / "in/cGal.npz", third);

    qvbrin::Settings settings;
    qvbrin::GalDataSet data;
    qvbrin::readDataDir(settings, {dir / "in"}, data);
    EXPECT_EQ(data.archivesLoaded, 3);
    EXPECT_EQ(data.fileObsName, "ModelObs");  // the first archive's
    EXPECT_EQ(data.antXTVTName, "AntXTVT");   // the last archive has none
    EXPECT_EQ(data.fileNameLast, "cGal.npz");
    // Fractional counts are truncated: 2.9 adds 2, 0.5 adds nothing.
    EXPECT_EQ(data.velGLonP180Count[size_t(7 + 180)], 2);
    // Longitudes 7 and -7 are neither multiples of 3 nor even, so the first two archives add
    // nothing there and the third one's counts stand alone.
    EXPECT_EQ(data.velGLonP180Count[size_t(-7 + 180)], 1);

    std::vector<qv::NpzMember> result;
    result.push_back(qv::npzEntryF8x2("velGLonP180", data.velGLonP180.data(), data.fileFreqBinQty, 361));
    result.push_back(qv::npzEntryI8x1("velGLonP180Count", data.velGLonP180Count.data(), 361));
    // The 181 x 361 table is handed over as one flat row of numbers.
    result.push_back(qv::npzEntryI8x1("galDecP90GLonP180Count", data.galDecP90GLonP180Count.data(), 181 * 361));
    const int64_t totals[2] = {data.velGLonP180CountSum, data.velGLonP180CountNonzero};
    result.push_back(qv::npzEntryI8x1("totals", totals, 2));
    // Written beside the "in" folder, not inside it, so the result is not among the input archives
    // numpy reads.
    writeArchive(dir / "result.npz", result);
    EXPECT_EQ(qvtest::runPythonOracle("tests/galaxy/reader_oracle.py", {dir / "in", dir / "result.npz"}), 0);
}

}  // namespace
