#include "galaxy/reader.h"

#include <cmath>
#include <cstdlib>

#include "explorer_common/explorer_fatal.h"
#include "explorer_common/npy_reader.h"
#include "explorer_common/npz_reader.h"
#include "runtime/platform.h"
#include "runtime/text.h"

namespace qvbrin {

namespace {

constexpr std::string_view kArchiveEnding = "Gal.npz";
// Counts are whole numbers stored in doubles after decoding; beyond 2^53 they
// are no longer exact, so such a value marks a damaged archive.
constexpr double kLargestExactCount = 9007199254740992.0;

bool endsWithArchiveName(const String& name) {
    return name.size() >= kArchiveEnding.size() &&
           std::string_view(name).substr(name.size() - kArchiveEnding.size()) == kArchiveEnding;
}

[[noreturn]] void stop(qv::PngWriterPool& writers, const String& message) { qv::explorerFatalError(writers, message); }

bool isTextArray(const qv::NpyArray& array) { return array.descr.size() >= 2 && array.descr[1] == 'U'; }

// An optional text member: its text when present and a unicode array.
bool readTextMember(const std::vector<qv::NpzMember>& members, std::string_view name, String& text) {
    qv::NpyArray array;
    if (!qv::readNpyArray(members, name, array) || !isTextArray(array)) return false;
    text = array.text;
    return true;
}

// An optional number member: its first value when present, numeric and not empty.
bool readScalarMember(const std::vector<qv::NpzMember>& members, std::string_view name, double& value) {
    qv::NpyArray array;
    if (!qv::readNpyArray(members, name, array) || isTextArray(array) || array.values.empty()) return false;
    value = array.values[0];
    return true;
}

// The three arrays every archive must hold.
struct RequiredArrays {
    qv::NpyArray velocities;
    qv::NpyArray counts;
    qv::NpyArray decCounts;
};

// Whole counts of one archive; false for a value that is not finite or not
// exact in a double.
bool wholeCounts(const DoubleArray& values, Int64Array& counts) {
    counts.resize(values.size());
    for (size_t k = 0; k < values.size(); ++k) {
        const double v = values[k];
        if (!std::isfinite(v) || std::fabs(v) > kLargestExactCount) return false;
        counts[k] = qv::truncToInt64(v);
    }
    return true;
}

// Adds counts into sums; false when a running total of magnitudes would pass
// the 64-bit range (then no sum could be trusted).
bool addCounts(Int64Array& sums, const Int64Array& counts, uint64_t& magnitudeTotal) {
    for (size_t k = 0; k < counts.size(); ++k) {
        const uint64_t magnitude = counts[k] < 0 ? uint64_t(0) - uint64_t(counts[k]) : uint64_t(counts[k]);
        if (__builtin_add_overflow(magnitudeTotal, magnitude, &magnitudeTotal) || magnitudeTotal > uint64_t(INT64_MAX))
            return false;
        sums[k] += counts[k];
    }
    return true;
}

// Reads and adds one archive; every fault ends the run.
void loadArchive(const Settings& settings, const String& path, const String& entryName, GalDataSet& data,
                 uint64_t& magnitudeTotal, qv::PngWriterPool& writers) {
    std::vector<qv::NpzMember> members;
    if (!qv::readNpzMembers(path, members)) stop(writers, "Can not read " + qv::echoWord(path));
    RequiredArrays arrays;
    if (!qv::readNpyArray(members, "velGLonP180", arrays.velocities) ||
        !qv::readNpyArray(members, "velGLonP180Count", arrays.counts) ||
        !qv::readNpyArray(members, "galDecP90GLonP180Count", arrays.decCounts))
        stop(writers, "Missing arrays in " + qv::echoWord(path));
    const qv::NpyArray& v = arrays.velocities;
    // Text arrays hold no values, so the value counts also refuse them; a
    // matrix needs at least two velocity rows for a velocity axis.
    const bool shapesFit = v.shape.size() == 2 && v.shape[1] == kLonColumns && v.shape[0] >= 2 &&
                           int64_t(v.values.size()) == v.shape[0] * kLonColumns &&
                           int64_t(arrays.counts.values.size()) == kLonColumns &&
                           int64_t(arrays.decCounts.values.size()) == kDecCells;
    if (!shapesFit) stop(writers, "Unexpected array shapes in " + qv::echoWord(path));
    Int64Array counts, decCounts;
    if (!wholeCounts(arrays.counts.values, counts) || !wholeCounts(arrays.decCounts.values, decCounts))
        stop(writers, "Can not read " + qv::echoWord(path));

    if (data.archivesLoaded == 0) {
        readTextMember(members, "fileObsName", data.fileObsName);
        if (!settings.qvTKObsName.empty()) data.fileObsName = settings.qvTKObsName;
        readScalarMember(members, "fileFreqMin", data.fileFreqMin);
        readScalarMember(members, "fileFreqMax", data.fileFreqMax);
        double binQty = 0.0;
        if (readScalarMember(members, "fileFreqBinQty", binQty)) data.fileFreqBinQty = qv::truncToInt64(binQty);
        data.velGLonP180 = std::move(arrays.velocities.values);
        data.velGLonP180Count.assign(size_t(kLonColumns), 0);
        data.galDecP90GLonP180Count.assign(size_t(kDecCells), 0);
        if (data.fileFreqBinQty != v.shape[0]) data.fileFreqBinQty = v.shape[0];
    } else {
        if (v.values.size() != data.velGLonP180.size())
            stop(writers, "velGLonP180 of " + qv::echoWord(path) + " has a different size");
        for (size_t k = 0; k < v.values.size(); ++k) data.velGLonP180[k] += v.values[k];
    }
    if (!addCounts(data.velGLonP180Count, counts, magnitudeTotal) ||
        !addCounts(data.galDecP90GLonP180Count, decCounts, magnitudeTotal))
        stop(writers, "Can not read " + qv::echoWord(path));
    if (!readTextMember(members, "antXTVTName", data.antXTVTName)) data.antXTVTName = "AntXTVT";
    data.fileNameLast = entryName;
    data.archivePaths.push_back(path);
    qv::printOut("\n");
    data.archivesLoaded += 1;
}

}  // namespace

void averageAndFloor(GalDataSet& data) {
    const int64_t rows = data.fileFreqBinQty;
    for (int64_t c = 0; c < kLonColumns; ++c) {
        const int64_t count = data.velGLonP180Count[size_t(c)];
        if (count == 0) continue;
        for (int64_t r = 0; r < rows; ++r) data.velGLonP180[size_t(r * kLonColumns + c)] /= double(count);
    }
    qv::printOut("      maskOffBelowThis =  1.0\n");
    for (double& value : data.velGLonP180)
        if (value < 1.0) value = 1.0;
    data.velGLonP180CountNonzero = 0;
    for (int64_t count : data.velGLonP180Count)
        if (count != 0) data.velGLonP180CountNonzero += 1;
}

void readDataDir(const Settings& settings, const StringList& inputNames, GalDataSet& data,
                 qv::PngWriterPool& writers) {
    qv::printOut("\n   readDataDir ===============\n");
    // Magnitudes of every count added so far: while it fits in 64 bits no
    // sum can overflow.
    uint64_t magnitudeTotal = 0;
    const int64_t wordCount = int64_t(inputNames.size());
    for (int64_t w = 0; w < wordCount; ++w) {
        const String& word = inputNames[size_t(w)];
        StringList entries;
        const bool fileWord = endsWithArchiveName(word);
        if (fileWord) {
            entries.push_back(word);
        } else if (!qv::listDirectory(word, entries)) {
            stop(writers, "Can not read directory " + qv::echoWord(word));
        }
        const String dirText = fileWord ? String(".") : word;
        const int64_t entryCount = int64_t(entries.size());
        for (int64_t e = 0; e < entryCount; ++e) {
            const String& name = entries[size_t(e)];
            qv::printOut("\r %lld  file = %lld of %lld  in dir %lld of %lld = %s%38s", (long long)data.archivesLoaded + 1,
                         (long long)e + 1, (long long)entryCount, (long long)w + 1, (long long)wordCount,
                         qv::echoWord(dirText + "/" + name).c_str(), "");
            if (!endsWithArchiveName(name)) continue;
            // A typed archive name is opened as typed; a listed one inside its directory.
            const String path = fileWord ? name : word + "/" + name;
            loadArchive(settings, path, name, data, magnitudeTotal, writers);
        }
    }
    qv::printOut("\n");
    if (data.archivesLoaded == 0) stop(writers, "no data file loaded");

    qv::printOut(
        " fileNameLast = %s\n VelNpz_Qty   = %lld\n\n fileFreqMin =  %s\n fileFreqMax =  %s\n fileFreqBinQty =  %lld\n\n"
        " velGLonP180.shape =  (%lld, 361)\n antXTVTName = %s\n",
        qv::echoWord(data.fileNameLast).c_str(), (long long)data.archivesLoaded,
        qv::formatFloatRepr(data.fileFreqMin).c_str(), qv::formatFloatRepr(data.fileFreqMax).c_str(),
        (long long)data.fileFreqBinQty, (long long)data.fileFreqBinQty, qv::echoWord(data.antXTVTName).c_str());
    data.velGLonP180CountSum = 0;
    for (int64_t count : data.velGLonP180Count) data.velGLonP180CountSum += count;
    qv::printOut("\n velGLonP180CountSum = %lld\n", (long long)data.velGLonP180CountSum);
    if (data.velGLonP180CountSum == 0) stop(writers, "no data loaded");
    qv::printOut("      fileObsName =  %s\n", qv::echoWord(data.fileObsName).c_str());
    averageAndFloor(data);
}

}  // namespace qvbrin
