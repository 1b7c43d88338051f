// Container operations the explorers use beyond the runtime's: string lists
// from C texts, joined texts, zero-filled and resized arrays, copies of archive
// members, one more line series on an Axes, and the pairwise sum of a run of
// adjacent doubles. A moved-from container is left empty.
#pragma once

#include <cstdint>

#include "plot/figure.h"
#include "plot/npy.h"
#include "runtime/containers.h"

namespace qv {

// The text as a String; a null text gives the empty String.
String stringFromText(const char* text);
// A copy of a with the second text after it; a null text adds nothing.
String concatText(const String& a, const String& b);
String concatText(const String& a, const char* b);

// A list of copies of the first count texts (a count of 0 or less gives an
// empty list; a null text counts as empty).
StringList makeStringList(const char* const* texts, int32_t count);
// Empties the list and gives back its memory.
void freeStringList(StringList& list);
// target takes over source's items (target's old items are freed); source is
// left empty. Nothing happens when both are the same list.
StringList& moveStringList(StringList& target, StringList& source);

// n zeros (an empty array for n of 0 or less).
DoubleArray zeroDoubleArray(int64_t n);
// target becomes a copy of source; nothing happens when both are the same array.
DoubleArray& assignDoubleArray(DoubleArray& target, const DoubleArray& source);
// The array gets n elements: a shorter array keeps its first n, a longer one
// is filled up with zeros (n below 0 counts as 0).
void resizeDoubleArray(DoubleArray& array, int64_t n);

NpzMember copyNpzMember(const NpzMember& source);

// Appends a copy of the series to an Axes' line list.
void pushPointLists(std::vector<LineSeries>& lines, const LineSeries& series);

// The runtime's pairwise sum for adjacent values: the same blocks, order of
// additions and split, so the result is bit for bit pairwiseSum(v, n, 1).
double pairwiseSumContiguous(const double* values, int64_t n);

}  // namespace qv
