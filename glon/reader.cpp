#include "glon/reader.h"

#include <algorithm>
#include <cmath>

#include "explorer_common/archive_members.h"
#include "explorer_common/explorer_fatal.h"
#include "explorer_common/npy_reader.h"
#include "explorer_common/npz_reader.h"
#include "runtime/platform.h"
#include "runtime/text.h"

namespace qvlumi {

namespace {

constexpr std::string_view kArchiveEnding = "GLon.npz";
[[noreturn]] void stop(qv::PngWriterPool& writers, const String& message) { qv::explorerFatalError(writers, message); }

// What one call gathers besides the data set.
struct ReadTally {
    int64_t used = 0;
    double possibleMax = -9999.0;
    double possibleMin = 9999.0;
    uint64_t magnitudeTotal = 0;
};

// The members read from every archive, in the order of kRequests.
enum Member { Centre, Velocities, Counts, Near, ObsName, FreqMin, FreqMax, AntennaName, kMembers };

// The velocity matrix: velocity rows (at least two, for a velocity axis) by
// one column per latitude.
bool isVelocityMatrix(const Int64Array& shape, uint64_t) {
    return shape.size() == 2 && shape[1] == kLatColumns && shape[0] >= 2;
}
bool holdsLatColumns(const Int64Array&, uint64_t count) { return count == uint64_t(kLatColumns); }

const qv::NpzRequest kRequests[kMembers] = {
    {"qvMerkGalCrossingGLonCenter", qv::kFirstValueRule},
    {"velGLatP90", {isVelocityMatrix}},
    {"velGLatP90Count", {holdsLatColumns}},
    {"qvMerkGalCrossingGLonNear", qv::kFirstValueRule},
    {"fileObsName", qv::kFirstValueRule},
    {"fileFreqMin", qv::kFirstValueRule},
    {"fileFreqMax", qv::kFirstValueRule},
    {"antXTVTName", qv::kFirstValueRule},
};

// Reads one archive and, when its centre lies in the window, adds it; every
// fault ends the run.
void useArchive(const Settings& settings, const String& path, const String& entryName, GLonDataSet& data,
                ReadTally& tally, std::map<String, double>& centres, qv::PngWriterPool& writers) {
    const auto known = centres.find(path);
    if (known != centres.end() && !insideWindow(data.gLonCenter, settings.qvLumiGalCrossingGLonNear, known->second))
        return;
    std::vector<qv::NpzArray> members;
    if (!qv::readNpzArrays(path, kRequests, members)) stop(writers, "Can not read " + qv::echoWord(path));
    double centre = 0.0;
    if (!qv::readScalarMember(members[Centre], centre))
        stop(writers, "Missing qvMerkGalCrossingGLonCenter in " + qv::echoWord(path));
    centres[path] = centre;
    if (!insideWindow(data.gLonCenter, settings.qvLumiGalCrossingGLonNear, centre)) return;

    if (qv::isMissing(members[Velocities]) || qv::isMissing(members[Counts]))
        stop(writers, "Missing arrays in " + qv::echoWord(path));
    qv::NpyArray& velocities = members[Velocities].array;
    const qv::NpyArray& countArray = members[Counts].array;
    // Text arrays hold no values, so the value counts also refuse them (as
    // they refuse a member whose shape was refused before it was decoded).
    const bool shapesFit = velocities.shape.size() == 2 && velocities.shape[1] == kLatColumns &&
                           velocities.shape[0] >= 2 &&
                           int64_t(velocities.values.size()) == velocities.shape[0] * kLatColumns &&
                           int64_t(countArray.values.size()) == kLatColumns;
    if (!shapesFit) stop(writers, "Unexpected array shapes in " + qv::echoWord(path));
    Int64Array counts;
    if (!qv::wholeCounts(countArray.values, counts)) stop(writers, "Can not read " + qv::echoWord(path));
    double near = 0.0;
    qv::readScalarMember(members[Near], near);

    if (tally.used == 0) {
        qv::readTextMember(members[ObsName], data.fileObsName);
        if (!settings.qvTKObsName.empty()) data.fileObsName = settings.qvTKObsName;
        qv::readScalarMember(members[FreqMin], data.fileFreqMin);
        qv::readScalarMember(members[FreqMax], data.fileFreqMax);
        data.fileFreqBinQty = velocities.shape[0];
        data.velGLatP90 = std::move(velocities.values);
        data.velGLatP90Count.assign(size_t(kLatColumns), 0);
        if (!qv::readTextMember(members[AntennaName], data.antXTVTName)) data.antXTVTName = "AntXTVT";
    } else {
        if (velocities.values.size() != data.velGLatP90.size())
            stop(writers, "velGLatP90 of " + qv::echoWord(path) + " has a different size");
        for (size_t k = 0; k < velocities.values.size(); ++k) data.velGLatP90[k] += velocities.values[k];
    }
    if (!qv::addCounts(data.velGLatP90Count, counts, tally.magnitudeTotal))
        stop(writers, "Can not read " + qv::echoWord(path));
    data.fileNameLast = entryName;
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
    return !(gLonCenter - near > archiveCentre) && !(archiveCentre > gLonCenter + near);
}

void readDataDir(const Settings& settings, RunState& run, GLonDataSet& data, qv::PngWriterPool& writers) {
    qv::printOut("\n   readDataDir ===============\n");
    data.velGLatP90.clear();
    data.velGLatP90.shrink_to_fit();
    data.velGLatP90Count.clear();
    data.velGLatP90Count.shrink_to_fit();
    ReadTally tally;
    const String centreText = qv::formatFloatRepr(data.gLonCenter);
    qv::walkArchiveWords(run.inputNames, kArchiveEnding, writers, [&](const qv::ArchivePlace& place) {
        qv::printOut("\r %lld for GLon %s,  in dir %lld of %lld  file = %lld of %lld = %s%38s",
                     (long long)tally.used + 1, centreText.c_str(), (long long)place.wordIndex + 1, (long long)place.wordCount,
                     (long long)place.entryIndex + 1, (long long)place.entryCount,
                     qv::echoWord(place.shownName).c_str(), "");
        if (!place.isArchive) return;
        rememberArchive(run, place.path);
        useArchive(settings, place.path, place.name, data, tally, run.archiveCentres, writers);
    });
    qv::printOut("\n");
    if (tally.used == 0) stop(writers, "no data file loaded");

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
    if (data.velGLatP90CountSum == 0) stop(writers, "no data loaded");
    averageAndFloor(data);
}

}  // namespace qvlumi
