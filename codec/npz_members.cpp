/*
 * Narrows decoded members to text, a number or whole counts, each function telling by its bool
 * whether the output may be used. wholeCounts comes before addCounts, whose caller carries
 * magnitudeTotal from call to call along with sums.
 */
#include "codec/npz_members.h"

#include <cmath>

#include "runtime/text.h"

namespace qv {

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
        // Unsigned negation also covers INT64_MIN, whose magnitude 2^63 has no int64_t form; -5
        // gives 5.
        const uint64_t magnitude = counts[k] < 0 ? uint64_t(0) - uint64_t(counts[k]) : uint64_t(counts[k]);
        // With sums and magnitudeTotal both started at zero, this bound keeps the signed addition
        // below from overflowing. On false, earlier elements are already added.
        if (__builtin_add_overflow(magnitudeTotal, magnitude, &magnitudeTotal) || magnitudeTotal > uint64_t(INT64_MAX))
            return false;
        sums[k] += counts[k];
    }
    return true;
}

}  // namespace qv
