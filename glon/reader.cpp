/*
 * Builds the averaged latitude by velocity matrix for one centre longitude from the archives the
 * input words give. readDataDir empties the matrix and counts, walks the words and hands each
 * archive to useArchive, which skips those outside the window and sums the rest; only after the
 * walk are the sums divided by their counts. The tally lives for one call, while the archive paths
 * and centres in the run state carry over to later centres. Anything still reading the data set on
 * another thread must finish before readDataDir is called.
 */
#include "glon/reader.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "codec/npy_reader.h"
#include "codec/npz_members.h"
#include "codec/npz_reader.h"
#include "explorer_common/archive_members.h"
#include "explorer_common/explorer_fatal.h"
#include "runtime/platform.h"
#include "runtime/text.h"

namespace qvlumi {

namespace {

constexpr std::string_view kArchiveEnding = "GLon.npz";

// What one call gathers besides the data set.
struct ReadTally {
    // Zero also marks the next archive as the first, which sets the matrix size and the
    // description.
    int64_t used = 0;
    double possibleMax = -9999.0;
    double possibleMin = 9999.0;
    uint64_t magnitudeTotal = 0;
};

// The members read from every archive besides its description, in the order
// of kOwnRequests.
enum Member { Centre, Velocities, Counts, Near, kOwnMembers };

// The entries must keep the order of Member, since the results are picked out by those indices.
const qv::NpzRequest kOwnRequests[kOwnMembers] = {
    {"qvMerkGalCrossingGLonCenter", qv::kFirstValueRule},
    {"velGLatP90", {qv::isVelocityMatrix<kLatColumns>}},
    {"velGLatP90Count", {qv::holdsValues<kLatColumns>}},
    {"qvMerkGalCrossingGLonNear", qv::kFirstValueRule},
};
// The description's members come after these, from index kOwnMembers on.
const auto kRequests = qv::withDescription(kOwnRequests);

// Reads one archive (from the read-ahead when there is one) and, when its
// centre lies in the window, adds it; every fault ends the run.
void useArchive(const Settings& settings, const String& path, const String& entryName, GLonDataSet& data,
                ReadTally& tally, std::map<String, double>& centres, qv::ArchiveReadAhead* ahead) {
    const auto known = centres.find(path);
    if (known != centres.end() && !insideWindow(data.gLonCenter, settings.qvLumiGalCrossingGLonNear, known->second))
        return;
    std::vector<qv::NpzArray> members;
    const bool read =
        ahead != nullptr ? qv::readArchiveAhead(*ahead, path, members) : qv::readNpzArrays(path, kRequests, members);
    if (!read)
        qv::explorerFatalError("Can not read " + qv::echoWord(path));
    double centre = 0.0;
    if (!qv::readScalarMember(members[Centre], centre))
        qv::explorerFatalError("Missing qvMerkGalCrossingGLonCenter in " + qv::echoWord(path));
    // Stored before the window test, so that archives unused for this centre can be skipped
    // unopened for the next ones.
    centres[path] = centre;
    if (!insideWindow(data.gLonCenter, settings.qvLumiGalCrossingGLonNear, centre)) return;

    const bool first = tally.used == 0;
    const int64_t velocityRows = members[Velocities].array.shape.empty() ? 0 : members[Velocities].array.shape[0];
    const qv::CountMember counts[] = {{&members[Counts], kLatColumns, &data.velGLatP90Count}};
    const String fault = qv::addArchiveSums(members[Velocities], kLatColumns, counts, first, data.velGLatP90,
                                            tally.magnitudeTotal, path, "velGLatP90");
    if (!fault.empty()) qv::explorerFatalError(fault);
    // Unlike the centre, a half width that cannot be read does not end the run; near starts at 0.
    double near = 0.0;
    qv::readScalarMember(members[Near], near);

    if (first) {
        const std::span<const qv::NpzArray> description = std::span(members).subspan(kOwnMembers);
        qv::readObservation(description, settings.qvTKObsName, data.fileObsName, data.fileFreqMin, data.fileFreqMax);
        data.fileFreqBinQty = velocityRows;
        data.antXTVTName = qv::antennaName(description);
    }
    data.fileNameLast = entryName;
    // Centres 70 and 75 with half widths of 5 report 80 and 65. A NaN centre leaves both bounds as
    // they are, because std::max and std::min then return their first argument.
    tally.possibleMax = std::max(tally.possibleMax, centre + near);
    tally.possibleMin = std::min(tally.possibleMin, centre - near);
    qv::printOut("\n");
    tally.used += 1;
}

void rememberArchive(RunState& run, const String& path) {
    if (std::find(run.archivePaths.begin(), run.archivePaths.end(), path) == run.archivePaths.end())
        run.archivePaths.push_back(path);
}

// Every column with a count divided by it, then every value below 1.0 raised
// to 1.0 (NaN stays NaN); the count of columns with data.
void averageAndFloor(GLonDataSet& data) {
    data.velGLatP90CountNonzero =
        qv::averageColumnsAndFloor(data.velGLatP90, data.velGLatP90Count, data.fileFreqBinQty);
}

}  // namespace

bool insideWindow(double gLonCenter, double near, double archiveCentre) {
    // Centre 70 with near 5 takes archive centres from 65 to 75; centre 0 with near 5 does not
    // take 357.
    return !(gLonCenter - near > archiveCentre) && !(archiveCentre > gLonCenter + near);
}

void readDataDir(const Settings& settings, RunState& run, GLonDataSet& data) {
    qv::printOut("\n   readDataDir ===============\n");
    // clear alone would keep the old capacity; shrink_to_fit asks for the last centre's memory
    // back before new archives are read.
    data.velGLatP90.clear();
    data.velGLatP90.shrink_to_fit();
    data.velGLatP90Count.clear();
    data.velGLatP90Count.shrink_to_fit();
    ReadTally tally;
    const String centreText = qv::formatFloatRepr(data.gLonCenter);
    // The first walk reads every archive (no centre is known yet), so its
    // reads go ahead on helper threads; later walks read only the archives
    // whose centre lies in their window.
    std::optional<qv::ArchiveReadAhead> ahead;
    if (run.archiveCentres.empty()) ahead = qv::archiveReadAhead(run.inputNames, kArchiveEnding, kRequests);
    qv::walkArchiveWords(run.inputNames, kArchiveEnding, [&](const qv::ArchivePlace& place) {
        // The carriage return redraws one line, and the 38 blanks cover the end of a longer
        // earlier name. The number rises only when an archive is used.
        qv::printOut("\r %lld for GLon %s,  in dir %lld of %lld  file = %lld of %lld = %s%38s",
                     (long long)tally.used + 1, centreText.c_str(), (long long)place.wordIndex + 1, (long long)place.wordCount,
                     (long long)place.entryIndex + 1, (long long)place.entryCount,
                     qv::echoWord(place.shownName).c_str(), "");
        if (!place.isArchive) return;
        // Listed before the window test, so that a figure may not take the name of an unused
        // archive either.
        rememberArchive(run, place.path);
        useArchive(settings, place.path, place.name, data, tally, run.archiveCentres, ahead ? &*ahead : nullptr);
    });
    qv::printOut("\n");
    if (tally.used == 0) qv::explorerFatalError("no data file loaded");

    qv::printOut(
        " fileNameLast = %s\n gLonNpz_Qty  = %lld\n\n fileObsName =  %s\n fileFreqMin =  %s\n fileFreqMax =  %s\n"
        " fileFreqBinQty =  %lld\n\n velGLatP90.shape =  (%lld, 181)\n\n antXTVTName = %s\n",
        qv::echoWord(data.fileNameLast).c_str(), (long long)tally.used, qv::echoWord(data.fileObsName).c_str(),
        qv::formatFloatRepr(data.fileFreqMin).c_str(), qv::formatFloatRepr(data.fileFreqMax).c_str(),
        (long long)data.fileFreqBinQty, (long long)data.fileFreqBinQty, qv::echoWord(data.antXTVTName).c_str());
    qv::printOut(
        " qvMerkGalCrossingGLon possible Max =  %s\n qvMerkGalCrossingGLon possible Min =  %s\n"
        " Requested qvLumiGalCrossingGLonCenter = %s\n Requested qvLumiGalCrossingGLonNear   = %s\n",
        qv::formatFloatRepr(tally.possibleMax).c_str(), qv::formatFloatRepr(tally.possibleMin).c_str(),
        centreText.c_str(), qv::formatFloatRepr(settings.qvLumiGalCrossingGLonNear).c_str());
    data.velGLatP90CountSum = 0;
    for (int64_t count : data.velGLatP90Count) data.velGLatP90CountSum += count;
    qv::printOut("\n velGLatP90CountSum = %lld\n", (long long)data.velGLatP90CountSum);
    if (data.velGLatP90CountSum == 0) qv::explorerFatalError("no data loaded");
    // A column summing to 12 over 4 spectra becomes 3, and one summing to 2 over 4 becomes 0.5 and
    // is raised to 1.0. Every archive must be added before this runs.
    averageAndFloor(data);
}

}  // namespace qvlumi
