#include "explorer_common/archive_members.h"

#include <cmath>

#include "explorer_common/explorer_fatal.h"
#include "runtime/platform.h"
#include "runtime/text.h"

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

bool isTextArray(const NpyArray& array) { return array.descr.size() >= 2 && array.descr[1] == 'U'; }

bool readTextMember(const NpzArray& member, String& text) {
    if (member.status != NpzArrayStatus::Read || !isTextArray(member.array)) return false;
    text = member.array.text;
    return true;
}

bool readScalarMember(const NpzArray& member, double& value) {
    if (member.status != NpzArrayStatus::Read || isTextArray(member.array) || member.array.values.empty())
        return false;
    value = member.array.values[0];
    return true;
}

bool isMissing(const NpzArray& member) {
    return member.status == NpzArrayStatus::Absent || member.status == NpzArrayStatus::Undecodable;
}

bool wholeCounts(const DoubleArray& values, Int64Array& counts) {
    counts.resize(values.size());
    for (size_t k = 0; k < values.size(); ++k) {
        const double v = values[k];
        if (!std::isfinite(v) || std::fabs(v) > kLargestExactCount) return false;
        counts[k] = truncToInt64(v);
    }
    return true;
}

bool addCounts(Int64Array& sums, const Int64Array& counts, uint64_t& magnitudeTotal) {
    for (size_t k = 0; k < counts.size(); ++k) {
        const uint64_t magnitude = counts[k] < 0 ? uint64_t(0) - uint64_t(counts[k]) : uint64_t(counts[k]);
        if (__builtin_add_overflow(magnitudeTotal, magnitude, &magnitudeTotal) || magnitudeTotal > uint64_t(INT64_MAX))
            return false;
        sums[k] += counts[k];
    }
    return true;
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
