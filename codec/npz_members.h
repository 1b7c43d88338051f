// What a program may take from one requested archive member: optional text
// and number members, the test for a required member that is missing, and
// counts kept whole and summed without overflow.
#pragma once

#include <cstdint>

#include "codec/npy_reader.h"
#include "codec/npz_reader.h"
#include "runtime/containers.h"

namespace qv {

// Counts are whole numbers stored in doubles after decoding; beyond 2^53 they
// are no longer exact, so such a value marks a damaged archive.
constexpr double kLargestExactCount = 9007199254740992.0;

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

}  // namespace qv
