// NPY (version 1.0) array images built in memory, and the little-endian
// appenders that the ZIP records of the archive writers use. Nothing here
// touches files.
#pragma once

#include <cstdint>

#include "runtime/bytes.h"
#include "runtime/containers.h"

namespace qv {

// One array of an archive: its name without ".npy" (the archive writer adds
// that ending in its ZIP records) and the complete .npy image.
struct NpzMember {
    String name;
    ByteArray data;
};

// The .npy image: magic, version 1.0, header length, the header dictionary
// padded with blanks and a newline so the array bytes start on a 64-byte
// boundary, then byteCount bytes copied from bytes. The descriptor and shape
// texts go into the header as given.
ByteArray npyBytes(const char* descriptor, const char* shape, const void* bytes, int64_t byteCount);

// A 0-d unicode string ("<U" n) of the code points of a UTF-8 text (at least
// one unit; an empty text gives one zero unit).
NpzMember npzEntryStr(const char* name, const String& text);
// A 0-d float64.
NpzMember npzEntryF8(const char* name, double value);
// A float64 array of shape (a, b), a * b values row-major.
NpzMember npzEntryF8x2(const char* name, const double* values, int64_t a, int64_t b);
// An int64 array of shape (n,).
NpzMember npzEntryI8x1(const char* name, const int64_t* values, int64_t n);

}  // namespace qv
