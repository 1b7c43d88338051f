// Decoding one NPY array image into doubles (numeric arrays) or UTF-8 text
// (unicode arrays). Every length and count in the header is checked against
// the member's bytes with overflow-safe arithmetic; nothing is printed, and a
// false result lets the caller print its own "Can not read ..." message.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "codec/npy.h"
#include "runtime/containers.h"

namespace qv {

struct NpyArray {
    String text;          // UTF-8 text of a unicode ('U') array, its first element only
    String descr;         // the header's descr value, for example "<f8"
    bool fortran_order = false;  // false again once a 2-D array has been put in row-major order
    Int64Array shape;     // dimensions in header order; empty for a scalar
    DoubleArray values;   // numeric elements in row-major order, one per element of the shape
                          // (or the leading ones only, where a caller limits them)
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
// sizes, structured descriptors, negative dimensions, shapes whose element
// count or byte size overflows, headers longer than kMaxNpyHeader, and data
// shorter than the shape needs. A unicode array's text stops after
// kMaxNpyTextUnits code points.
bool decodeNpyImage(std::span<const uint8_t> image, NpyArray& array);

// The longest header accepted (numpy's own headers take a few hundred bytes):
// a longer one marks a damaged image, so a header is never held at any size.
constexpr uint64_t kMaxNpyHeader = uint64_t(1) << 20;
// The most code points read from a unicode array's first element.
constexpr uint64_t kMaxNpyTextUnits = uint64_t(1) << 20;

// What a header says, read before any data.
struct NpyHeader {
    String descr;
    bool fortran_order = false;
    Int64Array shape;
    uint64_t count = 1;      // the product of the dimensions
    char kind = '?';         // the type letter ('f', 'i', 'u', 'b', '?', 'U')
    int64_t itemSize = 1;
    uint64_t dataStart = 0;  // where the data begins in the image
};

enum class NpyHeaderRead { Ok, Short, Damaged };

// Reads the header at the start of image (which may be the first part of an
// image only). Ok: h describes a type this reader decodes, with a shape whose
// byte count fits 64 bits. Short: image ends before the header does (needed
// is then at least the byte count that would tell more). Damaged: the image
// can not be decoded whatever follows (negative dimensions included).
NpyHeaderRead readNpyHeader(std::span<const uint8_t> image, NpyHeader& h, uint64_t& needed);

// The image bytes that decoding at most maxValues values uses: the header
// and the data of those values (or of the text of a unicode array).
uint64_t npyBytesUsed(const NpyHeader& h, uint64_t maxValues);

// Decodes the data after a header read by readNpyHeader into array (reset
// first). data holds the first data bytes, at least the ones npyBytesUsed
// counts when there are that many; dataLength is how many the image holds in
// all, which must cover the whole shape. At most maxValues leading values are
// decoded (a 2-D Fortran-order array is put in row-major order only when
// all of its values are).
bool decodeNpyData(const NpyHeader& h, std::span<const uint8_t> data, uint64_t dataLength, uint64_t maxValues,
                   NpyArray& array);

// What a program can use of one array, checked on its header before any of
// its data is kept or converted.
struct NpyRule {
    // The shapes the program accepts, given the dimensions and their product;
    // null accepts every shape.
    bool (*fits)(const Int64Array& shape, uint64_t count) = nullptr;
    // The leading values decoded at most (1 where only the first value is read).
    uint64_t maxValues = std::numeric_limits<uint64_t>::max();
};

// Finds the first member named name + ".npy" or name itself (both tried on
// each member in archive order) and decodes it; false when there is none or
// it does not decode.
bool readNpyArray(const std::vector<NpzMember>& members, std::string_view name, NpyArray& array);

}  // namespace qv
