#include "galaxy/reader.h"

#include <cmath>
#include <cstdlib>

#include "explorer_common/archive_members.h"
#include "explorer_common/explorer_fatal.h"
#include "explorer_common/npy_reader.h"
#include "explorer_common/npz_reader.h"
#include "runtime/platform.h"
#include "runtime/text.h"

namespace qvbrin {

namespace {

constexpr std::string_view kArchiveEnding = "Gal.npz";
[[noreturn]] void stop(const String& message) { qv::explorerFatalError(message); }

// The members read from every archive, in the order of kRequests.
enum Member { Velocities, Counts, DecCounts, ObsName, FreqMin, FreqMax, FreqBinQty, AntennaName, kMembers };

// The velocity matrix: velocity rows (at least two, for a velocity axis) by
// one column per longitude.
bool isVelocityMatrix(const Int64Array& shape, uint64_t) {
    return shape.size() == 2 && shape[1] == kLonColumns && shape[0] >= 2;
}
bool holdsLonColumns(const Int64Array&, uint64_t count) { return count == uint64_t(kLonColumns); }
bool holdsDecCells(const Int64Array&, uint64_t count) { return count == uint64_t(kDecCells); }

const qv::NpzRequest kRequests[kMembers] = {
    {"velGLonP180", {isVelocityMatrix}},
    {"velGLonP180Count", {holdsLonColumns}},
    {"galDecP90GLonP180Count", {holdsDecCells}},
    {"fileObsName", qv::kFirstValueRule},
    {"fileFreqMin", qv::kFirstValueRule},
    {"fileFreqMax", qv::kFirstValueRule},
    {"fileFreqBinQty", qv::kFirstValueRule},
    {"antXTVTName", qv::kFirstValueRule},
};

// Reads and adds one archive; every fault ends the run.
void loadArchive(const Settings& settings, const String& path, const String& entryName, GalDataSet& data,
                 uint64_t& magnitudeTotal) {
    std::vector<qv::NpzArray> members;
    if (!qv::readNpzArrays(path, kRequests, members)) stop("Can not read " + qv::echoWord(path));
    if (qv::isMissing(members[Velocities]) || qv::isMissing(members[Counts]) || qv::isMissing(members[DecCounts]))
        stop("Missing arrays in " + qv::echoWord(path));
    const qv::NpyArray& v = members[Velocities].array;
    // Text arrays hold no values, so the value counts also refuse them (as
    // they refuse a member whose shape was refused before it was decoded).
    const bool shapesFit = v.shape.size() == 2 && v.shape[1] == kLonColumns && v.shape[0] >= 2 &&
                           int64_t(v.values.size()) == v.shape[0] * kLonColumns &&
                           int64_t(members[Counts].array.values.size()) == kLonColumns &&
                           int64_t(members[DecCounts].array.values.size()) == kDecCells;
    if (!shapesFit) stop("Unexpected array shapes in " + qv::echoWord(path));
    Int64Array counts, decCounts;
    if (!qv::wholeCounts(members[Counts].array.values, counts) ||
        !qv::wholeCounts(members[DecCounts].array.values, decCounts))
        stop("Can not read " + qv::echoWord(path));

    if (data.archivesLoaded == 0) {
        qv::readTextMember(members[ObsName], data.fileObsName);
        if (!settings.qvTKObsName.empty()) data.fileObsName = settings.qvTKObsName;
        qv::readScalarMember(members[FreqMin], data.fileFreqMin);
        qv::readScalarMember(members[FreqMax], data.fileFreqMax);
        double binQty = 0.0;
        if (qv::readScalarMember(members[FreqBinQty], binQty)) data.fileFreqBinQty = qv::truncToInt64(binQty);
        data.velGLonP180 = std::move(members[Velocities].array.values);
        data.velGLonP180Count.assign(size_t(kLonColumns), 0);
        data.galDecP90GLonP180Count.assign(size_t(kDecCells), 0);
        if (data.fileFreqBinQty != v.shape[0]) data.fileFreqBinQty = v.shape[0];
    } else {
        if (v.values.size() != data.velGLonP180.size())
            stop("velGLonP180 of " + qv::echoWord(path) + " has a different size");
        for (size_t k = 0; k < v.values.size(); ++k) data.velGLonP180[k] += v.values[k];
    }
    if (!qv::addCounts(data.velGLonP180Count, counts, magnitudeTotal) ||
        !qv::addCounts(data.galDecP90GLonP180Count, decCounts, magnitudeTotal))
        stop("Can not read " + qv::echoWord(path));
    if (!qv::readTextMember(members[AntennaName], data.antXTVTName)) data.antXTVTName = "AntXTVT";
    data.fileNameLast = entryName;
    data.archivePaths.push_back(path);
    qv::printOut("\n");
    data.archivesLoaded += 1;
}

}  // namespace

void averageAndFloor(GalDataSet& data) {
    data.velGLonP180CountNonzero =
        qv::averageColumnsAndFloor(data.velGLonP180, data.velGLonP180Count, data.fileFreqBinQty);
}

void readDataDir(const Settings& settings, const StringList& inputNames, GalDataSet& data) {
    qv::printOut("\n   readDataDir ===============\n");
    // Magnitudes of every count added so far: while it fits in 64 bits no
    // sum can overflow.
    uint64_t magnitudeTotal = 0;
    qv::walkArchiveWords(inputNames, kArchiveEnding, [&](const qv::ArchivePlace& place) {
        qv::printOut("\r %lld  file = %lld of %lld  in dir %lld of %lld = %s%38s", (long long)data.archivesLoaded + 1,
                     (long long)place.entryIndex + 1, (long long)place.entryCount, (long long)place.wordIndex + 1,
                     (long long)place.wordCount, qv::echoWord(place.shownName).c_str(), "");
        if (place.isArchive) loadArchive(settings, place.path, place.name, data, magnitudeTotal);
    });
    qv::printOut("\n");
    if (data.archivesLoaded == 0) stop("no data file loaded");

    qv::printOut(
        " fileNameLast = %s\n VelNpz_Qty   = %lld\n\n fileFreqMin =  %s\n fileFreqMax =  %s\n fileFreqBinQty =  %lld\n\n"
        " velGLonP180.shape =  (%lld, 361)\n antXTVTName = %s\n",
        qv::echoWord(data.fileNameLast).c_str(), (long long)data.archivesLoaded,
        qv::formatFloatRepr(data.fileFreqMin).c_str(), qv::formatFloatRepr(data.fileFreqMax).c_str(),
        (long long)data.fileFreqBinQty, (long long)data.fileFreqBinQty, qv::echoWord(data.antXTVTName).c_str());
    data.velGLonP180CountSum = 0;
    for (int64_t count : data.velGLonP180Count) data.velGLonP180CountSum += count;
    qv::printOut("\n velGLonP180CountSum = %lld\n", (long long)data.velGLonP180CountSum);
    if (data.velGLonP180CountSum == 0) stop("no data loaded");
    qv::printOut("      fileObsName =  %s\n", qv::echoWord(data.fileObsName).c_str());
    averageAndFloor(data);
}

}  // namespace qvbrin
