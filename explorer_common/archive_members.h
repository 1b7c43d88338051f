// What the galaxy and longitude explorers share in reading their condensed
// NPZ archives: the input words' archive lists, optional members, and counts
// kept whole and summed without overflow.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "explorer_common/npy_reader.h"
#include "runtime/containers.h"

namespace qv {

// Counts are whole numbers stored in doubles after decoding; beyond 2^53 they
// are no longer exact, so such a value marks a damaged archive.
constexpr double kLargestExactCount = 9007199254740992.0;

// The archives one input word names: the word itself when it ends with the
// archive ending (opened as typed, shown in directory "."), otherwise every
// entry of the directory it names (opened inside it; the caller passes over
// the entries without the ending).
struct ArchiveWord {
    StringList entries;
    bool fileWord = false;
    String dirText;  // "." or the word, for the progress line
    String word;

    // Where the entry is opened.
    String pathOf(const String& entry) const { return fileWord ? entry : word + "/" + entry; }
};

// True when name ends with ending, byte for byte.
bool endsWithArchiveEnding(std::string_view name, std::string_view ending);

// Fills listing for word; false when the word is not an archive name and its
// directory can not be listed.
bool listArchiveWord(const String& word, std::string_view ending, ArchiveWord& listing);

// A unicode ('U') array holds text and no values.
bool isTextArray(const NpyArray& array);

// An optional text member: its text when present and a unicode array.
bool readTextMember(const std::vector<NpzMember>& members, std::string_view name, String& text);

// An optional number member: its first value when present, numeric and not
// empty (a member without a value counts as absent).
bool readScalarMember(const std::vector<NpzMember>& members, std::string_view name, double& value);

// Whole counts of one archive, truncated toward zero; false for a value that
// is not finite or not exact in a double.
bool wholeCounts(const DoubleArray& values, Int64Array& counts);

// Adds counts into sums (of the same length); false when the running total
// of magnitudes would pass the 64-bit range (then no sum could be trusted).
bool addCounts(Int64Array& sums, const Int64Array& counts, uint64_t& magnitudeTotal);

// Divides every column of matrix (rows x counts.size(), row by row) that has
// a count by that count, prints "      maskOffBelowThis =  1.0\n", raises
// every value below 1.0 to 1.0 (NaN stays NaN) and returns the number of
// columns with a count.
int64_t averageColumnsAndFloor(DoubleArray& matrix, const Int64Array& counts, int64_t rows);

}  // namespace qv
