/*
 * Gathers the archives into one data record. A walk over the input words passes each archive to
 * the loader, which adds its matrix and counts to running sums; only after the walk are the sums
 * divided by the counts, so nothing may be added later. The first archive fixes the observation
 * details and the number of velocity bins, while the file name and antenna name reported are those
 * of the last one. Faults end the run instead of being returned.
 */
#include "galaxy/reader.h"

#include <cmath>
#include <cstdlib>

#include "codec/npy_reader.h"
#include "codec/npz_members.h"
#include "codec/npz_reader.h"
#include "explorer_common/archive_members.h"
#include "explorer_common/explorer_fatal.h"
#include "runtime/platform.h"
#include "runtime/text.h"

namespace qvbrin {

namespace {

constexpr std::string_view kArchiveEnding = "Gal.npz";

// The members read from every archive besides its description, in the order
// of kOwnRequests.
enum Member { Velocities, Counts, DecCounts, FreqBinQty, kOwnMembers };

// The rows have to stay in the order of Member, because the loader picks arrays by those values;
// kOwnMembers, last in the enum, is their count.
const qv::NpzRequest kOwnRequests[kOwnMembers] = {
    {"velGLonP180", {qv::isVelocityMatrix<kLonColumns>}},
    {"velGLonP180Count", {qv::holdsValues<kLonColumns>}},
    {"galDecP90GLonP180Count", {qv::holdsValues<kDecCells>}},
    {"fileFreqBinQty", qv::kFirstValueRule},
};
const auto kRequests = qv::withDescription(kOwnRequests);

// Reads and adds one archive; every fault ends the run.
void loadArchive(const Settings& settings, const String& path, const String& entryName, GalDataSet& data,
                 uint64_t& magnitudeTotal, qv::ArchiveReadAhead& ahead) {
    std::vector<qv::NpzArray> members;
    if (!qv::readArchiveAhead(ahead, path, members))
        qv::explorerFatalError("Can not read " + qv::echoWord(path));
    // Holds until the counter is raised at the end of this function, so a new early use of the
    // counter must not move that step up.
    const bool first = data.archivesLoaded == 0;
    // A member without dimensions counts as zero rows, since its shape has no first entry to read.
    const int64_t velocityRows = members[Velocities].array.shape.empty() ? 0 : members[Velocities].array.shape[0];
    // Each entry pairs a member with the total it is added to, so the call below updates both
    // count arrays through these pointers.
    const qv::CountMember counts[] = {{&members[Counts], kLonColumns, &data.velGLonP180Count},
                                      {&members[DecCounts], kDecCells, &data.galDecP90GLonP180Count}};
    const String fault = qv::addArchiveSums(members[Velocities], kLonColumns, counts, first, data.velGLonP180,
                                            magnitudeTotal, path, "velGLonP180");
    if (!fault.empty()) qv::explorerFatalError(fault);

    // The description members follow the program's own ones, so they begin at index kOwnMembers.
    const std::span<const qv::NpzArray> description = std::span(members).subspan(kOwnMembers);
    if (first) {
        qv::readObservation(description, settings.qvTKObsName, data.fileObsName, data.fileFreqMin, data.fileFreqMax);
        double binQty = 0.0;
        if (qv::readScalarMember(members[FreqBinQty], binQty)) data.fileFreqBinQty = qv::truncToInt64(binQty);
        // The matrix itself has the last word: if an archive states 512 bins but holds 256 rows,
        // 256 is kept. Later code uses this number to index the matrix.
        if (data.fileFreqBinQty != velocityRows) data.fileFreqBinQty = velocityRows;
    }
    data.antXTVTName = qv::antennaName(description);
    data.fileNameLast = entryName;
    data.archivePaths.push_back(path);
    qv::printOut("\n");
    data.archivesLoaded += 1;
}

}  // namespace

void averageAndFloor(GalDataSet& data) {
    // A sum of 3.3 over 3 spectra becomes 1.1, and 2.7 over 3 gives 0.9, which is raised to 1.0. A
    // column with count 0 is not divided, so zeros there end at 1.0 too.
    data.velGLonP180CountNonzero =
        qv::averageColumnsAndFloor(data.velGLonP180, data.velGLonP180Count, data.fileFreqBinQty);
}

void readDataDir(const Settings& settings, const StringList& inputNames, GalDataSet& data) {
    qv::printOut("\n   readDataDir ===============\n");
    // Magnitudes of every count added so far: while it fits in 64 bits no
    // sum can overflow.
    uint64_t magnitudeTotal = 0;
    qv::ArchiveReadAhead ahead = qv::archiveReadAhead(inputNames, kArchiveEnding, kRequests);
    qv::walkArchiveWords(inputNames, kArchiveEnding, [&](const qv::ArchivePlace& place) {
        // The carriage return makes each progress line overwrite the one before, and the empty
        // text padded to 38 blanks wipes the tail of a longer one. The loader's newline keeps the
        // line of an archive that was read.
        qv::printOut("\r %lld  file = %lld of %lld  in dir %lld of %lld = %s%38s", (long long)data.archivesLoaded + 1,
                     (long long)place.entryIndex + 1, (long long)place.entryCount, (long long)place.wordIndex + 1,
                     (long long)place.wordCount, qv::echoWord(place.shownName).c_str(), "");
        if (place.isArchive) loadArchive(settings, place.path, place.name, data, magnitudeTotal, ahead);
    });
    qv::printOut("\n");
    if (data.archivesLoaded == 0) qv::explorerFatalError("no data file loaded");

    qv::printOut(
        " fileNameLast = %s\n VelNpz_Qty   = %lld\n\n fileFreqMin =  %s\n fileFreqMax =  %s\n fileFreqBinQty =  %lld\n\n"
        " velGLonP180.shape =  (%lld, 361)\n antXTVTName = %s\n",
        qv::echoWord(data.fileNameLast).c_str(), (long long)data.archivesLoaded,
        qv::formatFloatRepr(data.fileFreqMin).c_str(), qv::formatFloatRepr(data.fileFreqMax).c_str(),
        (long long)data.fileFreqBinQty, (long long)data.fileFreqBinQty, qv::echoWord(data.antXTVTName).c_str());
    data.velGLonP180CountSum = 0;
    for (int64_t count : data.velGLonP180Count) data.velGLonP180CountSum += count;
    qv::printOut("\n velGLonP180CountSum = %lld\n", (long long)data.velGLonP180CountSum);
    // Archives may load and still hold nothing but zero counts, so this is checked apart from the
    // number of files. Past this point the sum that plotGate tests is not zero.
    if (data.velGLonP180CountSum == 0) qv::explorerFatalError("no data loaded");
    qv::printOut("      fileObsName =  %s\n", qv::echoWord(data.fileObsName).c_str());
    // Runs once, after all sums are complete; a second call would divide the averages again.
    averageAndFloor(data);
}

}  // namespace qvbrin
