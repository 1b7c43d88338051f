#include "glon/reader.h"

#include <algorithm>
#include <cmath>

#include "explorer_common/explorer_fatal.h"
#include "explorer_common/npy_reader.h"
#include "explorer_common/npz_reader.h"
#include "runtime/platform.h"
#include "runtime/text.h"

namespace qvlumi {

namespace {

constexpr std::string_view kArchiveEnding = "GLon.npz";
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

// A number member: its first value when present, numeric and not empty (a
// member without a value counts as absent).
bool readScalarMember(const std::vector<qv::NpzMember>& members, std::string_view name, double& value) {
    qv::NpyArray array;
    if (!qv::readNpyArray(members, name, array) || isTextArray(array) || array.values.empty()) return false;
    value = array.values[0];
    return true;
}

// Whole counts of one archive, truncated toward zero; false for a value that
// is not finite or not exact in a double.
bool wholeCounts(const DoubleArray& values, Int64Array& counts) {
    counts.resize(values.size());
    for (size_t k = 0; k < values.size(); ++k) {
        const double v = values[k];
        if (!std::isfinite(v) || std::fabs(v) > kLargestExactCount) return false;
        counts[k] = qv::truncToInt64(v);
    }
    return true;
}

// Adds counts into sums; false when the running total of magnitudes would
// pass the 64-bit range (then no sum could be trusted).
bool addCounts(Int64Array& sums, const Int64Array& counts, uint64_t& magnitudeTotal) {
    for (size_t k = 0; k < counts.size(); ++k) {
        const uint64_t magnitude = counts[k] < 0 ? uint64_t(0) - uint64_t(counts[k]) : uint64_t(counts[k]);
        if (__builtin_add_overflow(magnitudeTotal, magnitude, &magnitudeTotal) || magnitudeTotal > uint64_t(INT64_MAX))
            return false;
        sums[k] += counts[k];
    }
    return true;
}

// What one call gathers besides the data set.
struct ReadTally {
    int64_t used = 0;
    double possibleMax = -9999.0;
    double possibleMin = 9999.0;
    uint64_t magnitudeTotal = 0;
};

// Reads one archive and, when its centre lies in the window, adds it; every
// fault ends the run.
void useArchive(const Settings& settings, const String& path, const String& entryName, GLonDataSet& data,
                ReadTally& tally, qv::PngWriterPool& writers) {
    std::vector<qv::NpzMember> members;
    if (!qv::readNpzMembers(path, members)) stop(writers, "Can not read " + qv::echoWord(path));
    double centre = 0.0;
    if (!readScalarMember(members, "qvMerkGalCrossingGLonCenter", centre))
        stop(writers, "Missing qvMerkGalCrossingGLonCenter in " + qv::echoWord(path));
    if (!insideWindow(data.gLonCenter, settings.qvLumiGalCrossingGLonNear, centre)) return;

    qv::NpyArray velocities, countArray;
    if (!qv::readNpyArray(members, "velGLatP90", velocities) || !qv::readNpyArray(members, "velGLatP90Count", countArray))
        stop(writers, "Missing arrays in " + qv::echoWord(path));
    // Text arrays hold no values, so the value counts also refuse them; a
    // matrix needs at least two velocity rows for a velocity axis.
    const bool shapesFit = velocities.shape.size() == 2 && velocities.shape[1] == kLatColumns &&
                           velocities.shape[0] >= 2 &&
                           int64_t(velocities.values.size()) == velocities.shape[0] * kLatColumns &&
                           int64_t(countArray.values.size()) == kLatColumns;
    if (!shapesFit) stop(writers, "Unexpected array shapes in " + qv::echoWord(path));
    Int64Array counts;
    if (!wholeCounts(countArray.values, counts)) stop(writers, "Can not read " + qv::echoWord(path));
    double near = 0.0;
    readScalarMember(members, "qvMerkGalCrossingGLonNear", near);

    if (tally.used == 0) {
        readTextMember(members, "fileObsName", data.fileObsName);
        if (!settings.qvTKObsName.empty()) data.fileObsName = settings.qvTKObsName;
        readScalarMember(members, "fileFreqMin", data.fileFreqMin);
        readScalarMember(members, "fileFreqMax", data.fileFreqMax);
        data.fileFreqBinQty = velocities.shape[0];
        data.velGLatP90 = std::move(velocities.values);
        data.velGLatP90Count.assign(size_t(kLatColumns), 0);
        if (!readTextMember(members, "antXTVTName", data.antXTVTName)) data.antXTVTName = "AntXTVT";
    } else {
        if (velocities.values.size() != data.velGLatP90.size())
            stop(writers, "velGLatP90 of " + qv::echoWord(path) + " has a different size");
        for (size_t k = 0; k < velocities.values.size(); ++k) data.velGLatP90[k] += velocities.values[k];
    }
    if (!addCounts(data.velGLatP90Count, counts, tally.magnitudeTotal))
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
    const int64_t rows = data.fileFreqBinQty;
    for (int64_t c = 0; c < kLatColumns; ++c) {
        const int64_t count = data.velGLatP90Count[size_t(c)];
        if (count == 0) continue;
        for (int64_t r = 0; r < rows; ++r) data.velGLatP90[size_t(r * kLatColumns + c)] /= double(count);
    }
    qv::printOut("      maskOffBelowThis =  1.0\n");
    for (double& value : data.velGLatP90)
        if (value < 1.0) value = 1.0;
    data.velGLatP90CountNonzero = 0;
    for (int64_t count : data.velGLatP90Count)
        if (count != 0) data.velGLatP90CountNonzero += 1;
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
    const StringList& inputNames = run.InputNames;
    const int64_t wordCount = int64_t(inputNames.size());
    const String centreText = qv::formatFloatRepr(data.gLonCenter);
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
            qv::printOut("\r %lld for GLon %s,  in dir %lld of %lld  file = %lld of %lld = %s%38s",
                         (long long)tally.used + 1, centreText.c_str(), (long long)w + 1, (long long)wordCount,
                         (long long)e + 1, (long long)entryCount, qv::echoWord(dirText + "/" + name).c_str(), "");
            if (!endsWithArchiveName(name)) continue;
            // A typed archive name is opened as typed; a listed one inside its directory.
            const String path = fileWord ? name : word + "/" + name;
            rememberArchive(run, path);
            useArchive(settings, path, name, data, tally, writers);
        }
    }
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
