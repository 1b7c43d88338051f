// Decoding one NPY array image into doubles (numeric arrays) or UTF-8 text
// (unicode arrays). Every length and count in the header is checked against
// the member's bytes with overflow-safe arithmetic; nothing is printed, and a
// false result lets the caller print its own "Can not read ..." message.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "plot/npy.h"
#include "runtime/containers.h"

namespace qv {

struct NpyArray {
    String text;          // UTF-8 text of a unicode ('U') array, its first element only
    String descr;         // the header's descr value, for example "<f8"
    bool fortran_order = false;  // false again once a 2-D array has been put in row-major order
    Int64Array shape;     // dimensions in header order; empty for a scalar
    DoubleArray values;   // numeric elements in row-major order, one per element of the shape
};

// The position in header just past the first occurrence of key written
// between single quotes (where ": value" begins); -1 when there is none. The
// match is exact and case-sensitive, and may lie inside a value.
int64_t npyHeaderValue(std::string_view header, std::string_view key);

// Decodes one NPY image into array, which is reset first, so a decoded
// numeric array always has as many values as its shape's product. Accepted:
// versions 1 (16-bit header length) and 2, 3 (32-bit); little-endian or
// byte-order-free element types f8 f4 i8 i4 i2 i1 b1 u1 u2 u4 u8, "?" of any
// size, and unicode text ("U"). Refused: big-endian types, other kinds and
// sizes, structured descriptors, shapes whose element count or byte size
// overflows, and data shorter than the shape needs.
bool decodeNpyImage(std::span<const uint8_t> image, NpyArray& array);

// Finds the first member named name + ".npy" or name itself (both tried on
// each member in archive order) and decodes it; false when there is none or
// it does not decode.
bool readNpyArray(const std::vector<NpzMember>& members, std::string_view name, NpyArray& array);

}  // namespace qv
