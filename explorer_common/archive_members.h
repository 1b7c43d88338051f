// What the galaxy and longitude explorers share in reading their condensed
// NPZ archives: the input words' archive lists, optional members, and counts
// kept whole and summed without overflow.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "explorer_common/npy_reader.h"
#include "explorer_common/npz_reader.h"
#include "runtime/containers.h"

namespace qv {

// Counts are whole numbers stored in doubles after decoding; beyond 2^53 they
// are no longer exact, so such a value marks a damaged archive.
constexpr double kLargestExactCount = 9007199254740992.0;

// One entry met while walking the input words.
struct ArchivePlace {
    int64_t wordIndex = 0;   // from 0, among wordCount input words
    int64_t wordCount = 0;
    int64_t entryIndex = 0;  // from 0, among entryCount entries of the word
    int64_t entryCount = 0;
    String name;             // the entry as listed (or the word as typed)
    String shownName;        // the directory text ("." for a typed archive), "/" and the name
    String path;             // where it is opened: the typed word, or the directory, "/" and the name
    bool isArchive = false;  // the name ends with the archive ending
};

// Walks the input words in order: a word ending with the archive ending is
// one entry opened as typed and shown in directory "."; any other word names
// a directory whose entries (in the order listDirectory gives) are visited,
// each opened inside it. visit sees every entry, archive or not. A directory
// that can not be listed stops the program with "Can not read directory " +
// the word.
void walkArchiveWords(const StringList& inputNames, std::string_view ending,
                      const std::function<void(const ArchivePlace&)>& visit);

// A unicode ('U') array holds text and no values.
bool isTextArray(const NpyArray& array);

// The rule of an optional member of which only the first value (or the text)
// is read: any shape, one value decoded.
constexpr NpyRule kFirstValueRule{nullptr, 1};

// An optional text member: its text when read and a unicode array.
bool readTextMember(const NpzArray& member, String& text);

// An optional number member: its first value when read, numeric and not
// empty (a member without a value counts as absent).
bool readScalarMember(const NpzArray& member, double& value);

// A required member is missing when it is absent or not a decodable image; a
// member whose shape its rule refused is present (its shape is wrong).
bool isMissing(const NpzArray& member);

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
