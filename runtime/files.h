// Files, words, sorting and sums.
#pragma once

#include <cstdio>

#include "containers.h"

namespace qv {

// Opens a file by its UTF-8 name with a C mode ("rb", "wb"). Input opens ("r...")
// accept regular files only (R0.9). Returns null on failure; prints nothing.
FILE* openUtf8(const String& path, const char* mode);

// Whole file into buffer (its size is the byte count). False when the file can
// not be opened, is not a regular file, or a read fails (R1.6); the buffer is
// then left untouched.
bool readWholeFile(const String& path, String& buffer);

// Words of a text: separators are bytes 9..13 and 32; a NUL ends the text (R1.9).
StringList splitWords(const char* text);
StringList splitWords(const String& text);

// Total order: numbers ascending, NaN after every number, -0.0 equal to 0.0 (R1.7).
int compareDoubles(double a, double b);
// Bytes compared as unsigned values: "B.txt" before "a.txt".
int compareStrings(const String& a, const String& b);
// Stable ascending sort by compareDoubles.
void sortDoubles(DoubleArray& values);
// Stable byte-order sort of texts.
void sortStrings(StringList& list);
// The indexes 0..n-1 ordered by increasing value; equal values keep their
// index order. A value that is not a number is ordered as +infinity (after
// every finite number, among the +infinities by index).
Int64Array argsortValues(const double* values, int64_t n);
// The two ends of argsortValues without sorting everything: with fromTop
// false its first min(count, n) entries, with fromTop true its last ones
// from the end (order[n-1], order[n-2], ...). One pass, O(n log count).
Int64Array argsortEnd(const double* values, int64_t n, int64_t count, bool fromTop);

// Sum of data[0], data[stride], ... data[(n-1)*stride] in blocks of eight
// partial sums, split in halves above 128 values; the order is the contract.
double pairwiseSum(const double* data, int64_t n, int64_t stride = 1);
// The pairwise sum of every column of a row-major matrix at once: out[c] is
// bit for bit pairwiseSum(data + c, rows, rowLength), but rows are read whole,
// in memory order.
void pairwiseSumColumns(const double* data, int64_t rows, int64_t rowLength, double* out);

// A data file written through one buffer, every write checked (R0.17).
// finish() flushes and closes; on any failure the partial file is removed and
// false is returned, so the caller can stop with "Can not write " + name.
struct OutputFile {
    FILE* file = nullptr;
    String path;
    String pending;
    bool failed = false;
};
// Opens for writing ("wb"); false when it can not be opened.
bool openOutputFile(OutputFile& out, const String& path);
void writeOutput(OutputFile& out, const char* bytes, size_t count);
inline void writeOutput(OutputFile& out, const String& text) { writeOutput(out, text.data(), text.size()); }
void writeOutputFormat(OutputFile& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool finishOutputFile(OutputFile& out);
// Closes and removes a file after an error found by the caller.
void abandonOutputFile(OutputFile& out);

}  // namespace qv
