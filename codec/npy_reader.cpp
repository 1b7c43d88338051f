// NPY array decoding.
#include "codec/npy_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "runtime/bytes.h"

namespace qv {

namespace {

// Longest digit run read as one number: 18 digits always fit in int64.
constexpr size_t kMaxDigits = 18;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the digit run at text[p ..] into value and moves p past it; false for
// a run longer than kMaxDigits.
bool readDigits(std::string_view text, size_t& p, int64_t& value) {
    // The limit counts digits, leading zeros included, so a run of 19 fails whatever its value. An
    // empty run succeeds with 0, which itemSizeOf relies on for a descriptor without a size.
    const size_t start = p;
    value = 0;
    while (p < text.size() && isDigit(text[p])) {
        if (p - start == kMaxDigits) return false;
        value = value * 10 + (text[p] - '0');
        ++p;
    }
    return true;
}

// May return header.size(), so callers compare the result with the size before indexing.
size_t skipColonsAndBlanks(std::string_view header, size_t p) {
    while (p < header.size() && (header[p] == ':' || header[p] == ' ')) ++p;
    return p;
}

// The item size after the kind letter, read the way a base-10 C integer
// conversion reads it: leading white space, an optional sign, digits (no
// digits gives 0). False when the digits run too long.
bool itemSizeOf(std::string_view text, int64_t& size) {
    // Whatever follows the digits is ignored: "8xyz" gives 8. A negative result is possible and is
    // left for readNpyHeader to refuse.
    size_t p = 0;
    while (p < text.size() && (text[p] == ' ' || (text[p] >= 9 && text[p] <= 13))) ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    if (!readDigits(text, p, size)) return false;
    if (negative) size = -size;
    return true;
}

// Appends a code point as UTF-8 by the plain bit pattern rule, without
// rejecting surrogates or values past U+10FFFF.
void appendCodePoint(String& text, uint32_t c) {
    // Each branch puts the high bits in the lead byte and six bits in each later byte. For example
    // 0x20AC takes the three-byte branch and gives E2 82 AC.
    if (c < 0x80) {
        text.push_back(char(c));
    } else if (c < 0x800) {
        text.push_back(char(0xC0 | (c >> 6)));
        text.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        text.push_back(char(0xE0 | (c >> 12)));
        text.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(char(0x80 | (c & 0x3F)));
    } else {
        // The mask keeps the lead byte within F0..F7; bits of c above the 21st are dropped.
        text.push_back(char(0xF0 | ((c >> 18) & 0x07)));
        text.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        text.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(char(0x80 | (c & 0x3F)));
    }
}

using ElementReader = double (*)(std::span<const uint8_t>, uint64_t);

// The element readers ignore the result of the byte reads or index directly, because decodeNpyData
// has already compared the bytes of all decoded elements with data.size(). A new caller must make
// that check first.
double readF8(std::span<const uint8_t> b, uint64_t at) {
    uint64_t bits = 0;
    readU64LE(b, at, &bits);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}
double readF4(std::span<const uint8_t> b, uint64_t at) {
    uint32_t bits = 0;
    readU32LE(b, at, &bits);
    float v;
    std::memcpy(&v, &bits, 4);
    return double(v);
}
double readI8(std::span<const uint8_t> b, uint64_t at) {
    uint64_t v = 0;
    readU64LE(b, at, &v);
    // A double holds integers exactly only up to 2^53 in magnitude; larger ones are rounded here
    // and in readU8.
    return double(int64_t(v));
}
double readI4(std::span<const uint8_t> b, uint64_t at) {
    uint32_t v = 0;
    readU32LE(b, at, &v);
    return double(int32_t(v));
}
double readI2(std::span<const uint8_t> b, uint64_t at) {
    uint16_t v = 0;
    readU16LE(b, at, &v);
    return double(int16_t(v));
}
double readI1(std::span<const uint8_t> b, uint64_t at) { return double(int8_t(b[size_t(at)])); }
double readU1(std::span<const uint8_t> b, uint64_t at) { return double(b[size_t(at)]); }
double readU2(std::span<const uint8_t> b, uint64_t at) {
    uint16_t v = 0;
    readU16LE(b, at, &v);
    return double(v);
}
double readU4(std::span<const uint8_t> b, uint64_t at) {
    uint32_t v = 0;
    readU32LE(b, at, &v);
    return double(v);
}
double readU8(std::span<const uint8_t> b, uint64_t at) {
    uint64_t v = 0;
    readU64LE(b, at, &v);
    return double(v);
}
// Looks at the first byte of the element only, while the caller steps by the full item size.
double readBool(std::span<const uint8_t> b, uint64_t at) { return b[size_t(at)] != 0 ? 1.0 : 0.0; }

// The reader of a numeric kind and item size; null for any other pair.
ElementReader elementReader(char kind, int64_t size) {
    // Serves twice: readNpyHeader calls it to refuse unsupported types, decodeNpyData to get the
    // function it runs per element. A type added here is therefore accepted by both.
    switch (kind) {
        case 'f': return size == 8 ? readF8 : size == 4 ? readF4 : nullptr;
        case 'i':
            return size == 8 ? readI8 : size == 4 ? readI4 : size == 2 ? readI2 : size == 1 ? readI1 : nullptr;
        // Read as a signed byte, so a stored 1 gives 1.0 and a stored 0xFF gives -1.0, unlike the
        // '?' kind, which gives only 0.0 or 1.0.
        case 'b': return size == 1 ? readI1 : nullptr;
        case 'u':
            return size == 8 ? readU8 : size == 4 ? readU4 : size == 2 ? readU2 : size == 1 ? readU1 : nullptr;
        case '?': return size >= 1 ? readBool : nullptr;
        default: return nullptr;
    }
}

// The first element of a unicode array: at most itemSize code points (and
// never more than kMaxTextUnits), ending early at a zero code point or at the
// end of data.
void decodeText(std::span<const uint8_t> data, int64_t itemSize, String& text) {
    const int64_t units = std::min<int64_t>(itemSize, int64_t(kMaxNpyTextUnits));
    for (int64_t k = 0; k < units; ++k) {
        uint32_t c = 0;
        if (!readU32LE(data, uint64_t(k) * 4, &c) || c == 0) break;
        appendCodePoint(text, c);
    }
}

}  // namespace

int64_t npyHeaderValue(std::string_view header, std::string_view key) {
    // The key plus its two quotes. For "{'descr': '<f8'" and key descr, n is 7, the match is at m
    // = 1, and the result is 8, the position of the colon.
    const size_t n = key.size() + 2;
    if (n > header.size()) return -1;
    for (size_t m = 0; m + n <= header.size(); ++m) {
        if (header[m] == '\'' && header[m + n - 1] == '\'' && header.substr(m + 1, key.size()) == key)
            return int64_t(m + n);
    }
    return -1;
}

NpyHeaderRead readNpyHeader(std::span<const uint8_t> image, NpyHeader& h, uint64_t& needed) {
    h = NpyHeader{};
    static constexpr uint8_t kMagic[6] = {0x93, 'N', 'U', 'M', 'P', 'Y'};
    needed = 10;
    // Compares only the bytes present, so a wrong start is Damaged even in a three-byte image,
    // while a correct but cut-off start goes on to Short.
    if (!image.empty() && std::memcmp(image.data(), kMagic, std::min<size_t>(image.size(), 6)) != 0)
        return NpyHeaderRead::Damaged;
    if (image.size() < 10) return NpyHeaderRead::Short;
    uint64_t headerStart, headerLength;
    // Major version 1 has a two-byte length and its text at 10; any other value takes the
    // four-byte length, which moves the text to 12. The minor version is not examined.
    if (image[6] == 1) {
        uint16_t v = 0;
        readU16LE(image, 8, &v);
        headerStart = 10;
        headerLength = v;
    } else {
        needed = 12;
        uint32_t v = 0;
        if (!readU32LE(image, 8, &v)) return NpyHeaderRead::Short;
        headerStart = 12;
        headerLength = v;
    }
    // Tested before the Short result below, so a caller is never told to supply more bytes than
    // the header limit allows for.
    if (headerLength > kMaxNpyHeader) return NpyHeaderRead::Damaged;
    needed = headerStart + headerLength;
    if (!rangeInside(image.size(), headerStart, headerLength)) return NpyHeaderRead::Short;
    const std::string_view header(reinterpret_cast<const char*>(image.data() + headerStart), size_t(headerLength));
    h.dataStart = headerStart + headerLength;

    int64_t p = npyHeaderValue(header, "descr");
    if (p < 0) return NpyHeaderRead::Damaged;
    size_t q = skipColonsAndBlanks(header, size_t(p));
    if (q >= header.size() || header[q] != '\'') return NpyHeaderRead::Damaged;  // a structured or malformed type
    const size_t close = header.find('\'', q + 1);
    // Without a closing quote the rest of the header becomes the descriptor. The text is copied
    // into h, so it does not depend on the image bytes staying alive.
    h.descr.assign(header.substr(q + 1, close == std::string_view::npos ? std::string_view::npos : close - q - 1));

    p = npyHeaderValue(header, "fortran_order");
    // A missing key is accepted and leaves the order at false; only the first letter of the value
    // is looked at.
    if (p >= 0) {
        q = skipColonsAndBlanks(header, size_t(p));
        h.fortran_order = q < header.size() && header[q] == 'T';
    }

    p = npyHeaderValue(header, "shape");
    if (p < 0) return NpyHeaderRead::Damaged;
    q = header.find('(', size_t(p));
    if (q == std::string_view::npos) return NpyHeaderRead::Damaged;
    // Starting at 1 makes "()" a scalar with one element. "(3, 4)" gives dimensions 3 and 4 and
    // count 12; "(5,)" gives just 5, as characters other than digits and the minus sign are
    // skipped.
    h.count = 1;
    for (++q; q < header.size() && header[q] != ')';) {
        if (header[q] == '-') return NpyHeaderRead::Damaged;  // a negative dimension
        if (!isDigit(header[q])) {
            ++q;
            continue;
        }
        int64_t dimension = 0;
        if (!readDigits(header, q, dimension)) return NpyHeaderRead::Damaged;
        h.shape.push_back(dimension);
        // A zero dimension makes the count 0, which is accepted. Two dimensions of 10000000000
        // would give 10^20, past 64 bits, and are refused.
        if (__builtin_mul_overflow(h.count, uint64_t(dimension), &h.count)) return NpyHeaderRead::Damaged;
    }

    const std::string_view descr = h.descr;
    // A descriptor under two characters keeps the defaults of NpyHeader, kind '?' with one byte
    // per element. Otherwise the first character is taken as the byte-order mark and the second as
    // the kind: "<f8" gives 'f' and 8, but "f8" gives kind '8', which has no reader.
    if (descr.size() < 2) {
        if (descr == ">") return NpyHeaderRead::Damaged;
    } else {
        if (descr[0] == '>') return NpyHeaderRead::Damaged;  // big-endian
        h.kind = descr[1];
        if (descr.size() > 2 && !itemSizeOf(descr.substr(2), h.itemSize)) return NpyHeaderRead::Damaged;
    }
    // Text returns before the byte-size check because only its first element is ever read; a size
    // of 0 is valid and gives an empty text.
    if (h.kind == 'U') return h.itemSize >= 0 ? NpyHeaderRead::Ok : NpyHeaderRead::Damaged;
    // This also refuses zero and negative sizes, so the cast to unsigned below cannot turn one
    // into a huge number.
    if (elementReader(h.kind, h.itemSize) == nullptr) return NpyHeaderRead::Damaged;
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(h.count, uint64_t(h.itemSize), &bytes)) return NpyHeaderRead::Damaged;
    return NpyHeaderRead::Ok;
}

uint64_t npyBytesUsed(const NpyHeader& h, uint64_t maxValues) {
    // Counts one element whatever the shape: "<U5" needs 20 bytes after the header.
    if (h.kind == 'U') return h.dataStart + uint64_t(std::min<int64_t>(h.itemSize, int64_t(kMaxNpyTextUnits))) * 4;
    return h.dataStart + std::min(h.count, maxValues) * uint64_t(h.itemSize);
}

bool decodeNpyData(const NpyHeader& h, std::span<const uint8_t> data, uint64_t dataLength, uint64_t maxValues,
                   NpyArray& array) {
    array = NpyArray{};
    // Filled in before the checks, so after a false result the descriptor and shape may be set
    // while values is empty.
    array.descr = h.descr;
    array.fortran_order = h.fortran_order;
    array.shape = h.shape;
    if (h.kind == 'U') {
        decodeText(data, h.itemSize, array.text);
        return true;
    }
    const ElementReader read = elementReader(h.kind, h.itemSize);
    // The product cannot wrap for a header that readNpyHeader returned as Ok, which is why h must
    // come from there. The whole shape must fit in dataLength, even when maxValues limits what is
    // decoded.
    if (read == nullptr || h.count * uint64_t(h.itemSize) > dataLength) return false;
    const uint64_t count = std::min(h.count, maxValues);
    // data may hold just the start of the array, so only the elements decoded now must be present.
    // This bound is what the element readers depend on.
    if (count * uint64_t(h.itemSize) > data.size()) return false;
    array.values.resize(size_t(count));
    if (h.kind == 'f' && h.itemSize == 8 && std::endian::native == std::endian::little) {
        // Little-endian doubles on a little-endian machine: the bytes are the values.
        if (count > 0) std::memcpy(array.values.data(), data.data(), size_t(count) * 8);
    } else {
        for (uint64_t k = 0; k < count; ++k) array.values[size_t(k)] = read(data, k * uint64_t(h.itemSize));
    }

    // Arrays with other than two dimensions, and partly decoded ones, keep their stored order and
    // a true fortran_order, so callers must look at that flag.
    if (array.fortran_order && array.shape.size() == 2 && count == h.count) {
        // With no elements there is nothing to move, and one dimension may be
        // huge while the other is 0: the loops must not run over it.
        const uint64_t rows = uint64_t(array.shape[0]), cols = uint64_t(array.shape[1]);
        // A second array is needed because the loops would overwrite values not yet moved. For
        // shape (2, 3) with stored values 1 2 3 4 5 6, row 0 takes indexes 0, 2, 4 and the result
        // is 1 3 5 2 4 6.
        DoubleArray rowMajor(array.values.size());
        for (uint64_t i = 0; i < rows && count > 0; ++i)
            for (uint64_t j = 0; j < cols; ++j) rowMajor[size_t(i * cols + j)] = array.values[size_t(j * rows + i)];
        array.values = std::move(rowMajor);
        array.fortran_order = false;
    }
    return true;
}

bool decodeNpyImage(std::span<const uint8_t> image, NpyArray& array) {
    array = NpyArray{};
    NpyHeader h;
    uint64_t needed = 0;
    if (readNpyHeader(image, h, needed) != NpyHeaderRead::Ok) return false;
    // An Ok header guarantees that dataStart is not past the end of the image, as subspan
    // requires.
    const std::span<const uint8_t> data = image.subspan(size_t(h.dataStart));
    return decodeNpyData(h, data, data.size(), std::numeric_limits<uint64_t>::max(), array);
}

bool readNpyArray(const std::vector<NpzMember>& members, std::string_view name, NpyArray& array) {
    for (const NpzMember& m : members) {
        const std::string_view stored = m.name;
        // The length is compared first, so substr never starts beyond the end of a shorter stored
        // name.
        const bool withEnding = stored.size() == name.size() + 4 && stored.substr(0, name.size()) == name &&
                                stored.substr(name.size()) == ".npy";
        // The first match settles the result: if it does not decode, a later member of the same
        // name is not tried.
        if (withEnding || stored == name) return decodeNpyImage(m.data, array);
    }
    // Clears what an earlier call left in array, so a missing name does not leave old values
    // behind.
    array = NpyArray{};
    return false;
}

}  // namespace qv
