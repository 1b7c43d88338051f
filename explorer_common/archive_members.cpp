#include "explorer_common/archive_members.h"

#include <algorithm>

#include "explorer_common/explorer_fatal.h"
#include "runtime/platform.h"
#include "runtime/text.h"
#include "runtime/work_pieces.h"

namespace qv {

void walkArchiveWords(const StringList& inputNames, std::string_view ending,
                      const std::function<void(const ArchivePlace&)>& visit) {
    ArchivePlace place;
    place.wordCount = int64_t(inputNames.size());
    for (place.wordIndex = 0; place.wordIndex < place.wordCount; ++place.wordIndex) {
        const String& word = inputNames[size_t(place.wordIndex)];
        const bool fileWord = word.ends_with(ending);
        StringList entries;
        if (fileWord) {
            entries.push_back(word);
        } else if (!listDirectory(word, entries)) {
            explorerFatalError("Can not read directory " + echoWord(word));
        }
        const String dirText = fileWord ? String(".") : word;
        place.entryCount = int64_t(entries.size());
        for (place.entryIndex = 0; place.entryIndex < place.entryCount; ++place.entryIndex) {
            place.name = entries[size_t(place.entryIndex)];
            place.shownName = dirText + "/" + place.name;
            place.path = fileWord ? place.name : word + "/" + place.name;
            place.isArchive = place.name.ends_with(ending);
            visit(place);
        }
    }
}

namespace {

// Archives read together by readArchiveAhead: each holds its members (a few
// MB for the largest explorer archives) until the walk takes it.
constexpr size_t kArchivesReadTogether = 12;

}  // namespace

ArchiveReadAhead archiveReadAhead(const StringList& inputNames, std::string_view ending,
                                  std::span<const NpzRequest> requests) {
    ArchiveReadAhead ahead;
    ahead.requests = requests;
    for (const String& word : inputNames) {
        if (word.ends_with(ending)) {
            ahead.paths.push_back(word);
            continue;
        }
        StringList entries;
        if (!listDirectory(word, entries)) continue;
        for (const String& name : entries)
            if (name.ends_with(ending)) ahead.paths.push_back(word + "/" + name);
    }
    return ahead;
}

bool readArchiveAhead(ArchiveReadAhead& ahead, const String& path, std::vector<NpzArray>& members) {
    if (ahead.next >= ahead.paths.size() || ahead.paths[ahead.next] != path) {
        // The walk left the expected order: no more reading ahead.
        ahead.next = ahead.paths.size();
        ahead.window.clear();
        return readNpzArrays(path, ahead.requests, members);
    }
    if (ahead.next >= ahead.windowStart + ahead.window.size()) {
        const size_t count = std::min(kArchivesReadTogether, ahead.paths.size() - ahead.next);
        ahead.windowStart = ahead.next;
        ahead.window.assign(count, {});
        ahead.windowRead.assign(count, 0);
        runPieces(int64_t(count), helperThreadCount(), [&](int64_t k) {
            const size_t i = size_t(k);
            ahead.windowRead[i] = readNpzArrays(ahead.paths[ahead.windowStart + i], ahead.requests, ahead.window[i]);
        });
    }
    const size_t slot = ahead.next - ahead.windowStart;
    ahead.next += 1;
    if (ahead.windowRead[slot] == 0) return readNpzArrays(path, ahead.requests, members);
    members = std::move(ahead.window[slot]);
    ahead.window[slot] = {};
    return true;
}

void readObservation(std::span<const NpzArray> description, const String& obsNameSetting, String& obsName,
                     double& freqMin, double& freqMax) {
    readTextMember(description[kObsNameMember], obsName);
    if (!obsNameSetting.empty()) obsName = obsNameSetting;
    readScalarMember(description[kFreqMinMember], freqMin);
    readScalarMember(description[kFreqMaxMember], freqMax);
}

String antennaName(std::span<const NpzArray> description) {
    String name;
    if (!readTextMember(description[kAntennaNameMember], name)) name = "AntXTVT";
    return name;
}

String addArchiveSums(NpzArray& matrix, int64_t columns, std::span<const CountMember> counts, bool first,
                      DoubleArray& matrixSum, uint64_t& magnitudeTotal, const String& path,
                      std::string_view matrixName) {
    bool missing = isMissing(matrix);
    for (const CountMember& count : counts) missing = missing || isMissing(*count.member);
    if (missing) return "Missing arrays in " + echoWord(path);
    const NpyArray& v = matrix.array;
    bool shapesFit = v.shape.size() == 2 && v.shape[1] == columns && v.shape[0] >= 2 &&
                     int64_t(v.values.size()) == v.shape[0] * columns;
    for (const CountMember& count : counts)
        shapesFit = shapesFit && int64_t(count.member->array.values.size()) == count.length;
    if (!shapesFit) return "Unexpected array shapes in " + echoWord(path);
    std::vector<Int64Array> whole(counts.size());
    for (size_t k = 0; k < counts.size(); ++k)
        if (!wholeCounts(counts[k].member->array.values, whole[k])) return "Can not read " + echoWord(path);

    if (first) {
        matrixSum = std::move(matrix.array.values);
        for (const CountMember& count : counts) count.sums->assign(size_t(count.length), 0);
    } else {
        if (v.values.size() != matrixSum.size())
            return String(matrixName) + " of " + echoWord(path) + " has a different size";
        for (size_t k = 0; k < v.values.size(); ++k) matrixSum[k] += v.values[k];
    }
    for (size_t k = 0; k < counts.size(); ++k)
        if (!addCounts(*counts[k].sums, whole[k], magnitudeTotal)) return "Can not read " + echoWord(path);
    return String();
}

int64_t averageColumnsAndFloor(DoubleArray& matrix, const Int64Array& counts, int64_t rows) {
    const int64_t columns = int64_t(counts.size());
    for (int64_t c = 0; c < columns; ++c) {
        const int64_t count = counts[size_t(c)];
        if (count == 0) continue;
        for (int64_t r = 0; r < rows; ++r) matrix[size_t(r * columns + c)] /= double(count);
    }
    printOut("      maskOffBelowThis =  1.0\n");
    for (double& value : matrix)
        if (value < 1.0) value = 1.0;
    int64_t nonzero = 0;
    for (int64_t count : counts)
        if (count != 0) nonzero += 1;
    return nonzero;
}

}  // namespace qv
