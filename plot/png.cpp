/*
 * Encodes RGB pixels as a PNG file, and supplies the CRC-32, Adler-32 and deflate routines this
 * takes. writePng checks a job and calls encodePng, which filters the rows, compresses them into a
 * zlib stream and wraps the parts in checksummed chunks. The compressor finds repeats through hash
 * chains and sends literals and matches through a bit writer that uses precomputed fixed Huffman
 * codes. The tables are compile-time constants; the mutable state lives in locals and in the
 * caller's buffers.
 */
#include "plot/png.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/files.h"
#include "runtime/platform.h"

namespace qv {

namespace {

// ---------------------------------------------------------------------------
// Tables, built at compile time (so every writer thread only reads them).

constexpr uint32_t kCrcPolynomial = 0xEDB88320u;
constexpr int kCrcSlices = 8;  // eight bytes per step; same CRC as one byte per step

// t[s][n] is the CRC contribution of byte n followed by s zero bytes, which lets crc32Update
// combine eight bytes with eight lookups.
struct CrcTables {
    uint32_t t[kCrcSlices][256];
};

constexpr CrcTables makeCrcTables() {
    CrcTables tables{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? kCrcPolynomial ^ (c >> 1) : c >> 1;
        tables.t[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n) {
        for (int s = 1; s < kCrcSlices; ++s) {
            uint32_t prev = tables.t[s - 1][n];
            // Feeds one more zero byte through the CRC, so each slice depends on the one before it
            // and on a complete t[0].
            tables.t[s][n] = (prev >> 8) ^ tables.t[0][prev & 0xFF];
        }
    }
    return tables;
}

constexpr CrcTables kCrc = makeCrcTables();

// Deflate limits and code tables of the fixed-code block.
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
// Equal to kWindowMask on purpose: a candidate this close still owns its prev slot, because the
// position that reuses the slot lies 32768 further on.
constexpr int64_t kMaxDistance = 32767;  // positions farther back are not used
constexpr int kWindowMask = 32767;       // prev table index of a position
constexpr int kHashSize = 32768;         // 15-bit hash
// Leaves the top 15 bits of a 32-bit hash, 0 to 32767, which must match kHashSize.
constexpr int kHashShift = 17;
constexpr int kEndOfBlock = 256;
constexpr int kFullInsertLongest = 16;  // longer matches insert only their ends
constexpr int kLengthCodes = 29;
constexpr int kDistanceCodes = 30;

// Entry i belongs to symbol 257 + i. Length 20 falls in entry 12 (base 19, two extra bits), so it
// is sent as symbol 269 with extra value 1.
constexpr uint16_t kLengthBase[kLengthCodes] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[kLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[kDistanceCodes] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                                    33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[kDistanceCodes] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Huffman codes are defined from their most significant bit, but the writer sends the lowest bit
// first, so codes are stored mirrored: 0x30 in 8 bits becomes 0x0C.
constexpr uint32_t reverseBits(uint32_t code, int length) {
    uint32_t r = 0;
    for (int i = 0; i < length; ++i) {
        r = (r << 1) | (code & 1);
        code >>= 1;
    }
    return r;
}

// A code ready for least-significant-bit-first output: the bits and their count.
struct BitCode {
    uint32_t bits = 0;
    uint32_t length = 0;
};

// Two small tables replace a 32768-entry distance lookup. From d - 1 = 256 on, each block of 128
// distances lies within one code, so (d - 1) >> 7 is enough to find it.
struct HuffmanTables {
    BitCode literal[288];              // fixed literal/length codes, bit-reversed
    BitCode length[kMaxMatch + 1];     // 3..258: length code followed by its extra bits
    uint8_t distanceCodeNear[256];     // code of distance d, d - 1 < 256
    uint8_t distanceCodeFar[256];      // code of distance d, by (d - 1) >> 7
    BitCode distance[kDistanceCodes];  // 5-bit distance codes, bit-reversed
};

constexpr BitCode fixedLiteralCode(int symbol) {
    // RFC 1951, 3.2.6: 0-143 8 bits from 0x30, 144-255 9 bits from 0x190,
    // 256-279 7 bits from 0, 280-287 8 bits from 0xC0.
    if (symbol < 144) return {reverseBits(uint32_t(0x30 + symbol), 8), 8};
    if (symbol < 256) return {reverseBits(uint32_t(0x190 + symbol - 144), 9), 9};
    if (symbol < 280) return {reverseBits(uint32_t(symbol - 256), 7), 7};
    return {reverseBits(uint32_t(0xC0 + symbol - 280), 8), 8};
}

constexpr HuffmanTables makeHuffmanTables() {
    HuffmanTables h{};
    for (int s = 0; s < 288; ++s) h.literal[s] = fixedLiteralCode(s);
    for (int code = 0; code < kLengthCodes; ++code) {
        BitCode symbol = h.literal[257 + code];
        int count = 1 << kLengthExtra[code];
        for (int extra = 0; extra < count; ++extra) {
            int len = kLengthBase[code] + extra;
            if (len > kMaxMatch) break;
            // 258 is code 285 with no extra bits, not code 284 with extra 31.
            if (len == kMaxMatch && code != kLengthCodes - 1) break;
            // The extra bits sit above the code and so go out after it. For length 20 the 7-bit
            // code is 0x58 and extra 1 adds 0x80, giving 0xD8 in 9 bits.
            h.length[len] = {symbol.bits | (uint32_t(extra) << symbol.length), symbol.length + kLengthExtra[code]};
        }
    }
    for (int code = 0; code < kDistanceCodes; ++code) {
        h.distance[code] = {reverseBits(uint32_t(code), 5), 5};
        int first = kDistanceBase[code] - 1;
        int last = first + (1 << kDistanceExtra[code]) - 1;
        for (int d = first; d <= last; ++d) {
            if (d < 256) h.distanceCodeNear[d] = uint8_t(code);
            if ((d >> 7) < 256) h.distanceCodeFar[d >> 7] = uint8_t(code);
        }
    }
    return h;
}

constexpr HuffmanTables kHuffman = makeHuffmanTables();

static_assert(kCrc.t[0][1] == 0x77073096u, "CRC-32 table");
static_assert(kHuffman.length[258].length == 8 && kHuffman.length[257].length == 13, "length codes");

// ---------------------------------------------------------------------------
// Little helpers.

inline uint64_t load64(const uint8_t* p) {
    uint64_t v;
    // memcpy allows a load from any address; match positions have no alignment.
    std::memcpy(&v, p, sizeof v);
    return v;
}

// x is the XOR of two loads and must not be zero, as counting zero bits is undefined there. The
// first byte in memory is the low one on little-endian machines: 0x50000 has 16 trailing zeros, so
// byte 2 differs.
inline int firstDifferentByte(uint64_t x) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_clzll(x) >> 3;
#else
    return __builtin_ctzll(x) >> 3;
#endif
}

inline void appendBytes(ByteArray& out, const void* data, size_t count) {
    // The IEND chunk passes a null pointer with no data, which must not reach memcpy.
    if (count == 0) return;
    size_t old = out.size();
    out.resize(old + count);
    std::memcpy(out.data() + old, data, count);
}

// ---------------------------------------------------------------------------
// Deflate.

// Bits go out least significant first into a byte array that grows as needed.
struct BitWriter {
    // While writing, the array is larger than its contents: next marks the end of the written
    // bytes and end the end of the array. Both point into it, so nothing else may resize it before
    // finishWriter trims it.
    ByteArray* out = nullptr;
    uint8_t* next = nullptr;
    uint8_t* end = nullptr;
    uint64_t pending = 0;
    uint32_t pendingBits = 0;  // below 32 between calls of put
};

// Room for this many bytes is ensured before each symbol (a match writes at most 8).
constexpr std::ptrdiff_t kSymbolRoom = 16;

void growWriter(BitWriter& w, size_t needed) {
    // The position is saved as an offset because resize can move the array and leave next and end
    // dangling.
    size_t used = size_t(w.next - w.out->data());
    size_t size = std::max(w.out->size() * 2, used + needed);
    w.out->resize(size);
    w.next = w.out->data() + used;
    w.end = w.out->data() + size;
}

// putBits stores without checking the space, so this has to run before each symbol.
inline void ensureRoom(BitWriter& w) {
    if (w.end - w.next < kSymbolRoom) growWriter(w, kSymbolRoom);
}

// count is at most 32.
inline void putBits(BitWriter& w, uint32_t bits, uint32_t count) {
    // Bits above count must be zero, or they would spill into the next code. At most 31 bits wait
    // here, so 32 more still fit in 64. With 28 pending, a 13-bit code makes 41: four bytes go out
    // and 9 bits stay.
    w.pending |= uint64_t(bits) << w.pendingBits;
    w.pendingBits += count;
    if (w.pendingBits >= 32) {
        storeU32LE(w.next, uint32_t(w.pending));
        w.next += 4;
        w.pending >>= 32;
        w.pendingBits -= 32;
    }
}

inline void putCode(BitWriter& w, BitCode c) { putBits(w, c.bits, c.length); }

// Flushes the up to 31 waiting bits, padding the last byte with zero bits, and cuts the array to
// the bytes written.
void finishWriter(BitWriter& w) {
    ensureRoom(w);
    while (w.pendingBits >= 8) {
        *w.next++ = uint8_t(w.pending);
        w.pending >>= 8;
        w.pendingBits -= 8;
    }
    if (w.pendingBits > 0) *w.next++ = uint8_t(w.pending);
    w.pending = 0;
    w.pendingBits = 0;
    w.out->resize(size_t(w.next - w.out->data()));
}

// Reads three bytes, so p must have two more after it. Equal triples share a hash, but different
// ones can too, which is why matchLength compares the bytes.
inline uint32_t hash3(const uint8_t* p) {
    return ((uint32_t(p[0]) * 0x9E3779B1u) ^ (uint32_t(p[1]) * 0x85EBCA77u) ^ (uint32_t(p[2]) * 0xC2B2AE3Du)) >>
           kHashShift;
}

// Equal bytes of a and b, at most maxLength. Eight bytes at a time while eight
// remain before the limit, then byte by byte.
inline int matchLength(const uint8_t* a, const uint8_t* b, int maxLength) {
    int len = 0;
    // Loads stay within maxLength, so nothing past the input is read. The two ranges may overlap,
    // as they do when a run repeats at distance 1.
    while (len + 8 <= maxLength) {
        uint64_t x = load64(a + len) ^ load64(b + len);
        if (x != 0) return len + firstDifferentByte(x);
        len += 8;
    }
    while (len < maxLength && a[len] == b[len]) ++len;
    return len;
}

inline void putMatch(BitWriter& w, int length, int64_t distance) {
    putCode(w, kHuffman.length[length]);
    uint32_t d = uint32_t(distance - 1);
    // Distance 300 gives d = 299, far entry 2 and code 16 (base 257), so extra value 43 is sent in
    // 7 bits after the 5-bit code.
    int code = d < 256 ? kHuffman.distanceCodeNear[d] : kHuffman.distanceCodeFar[d >> 7];
    uint32_t extra = uint32_t(distance) - kDistanceBase[code];
    putBits(w, kHuffman.distance[code].bits | (extra << 5), 5u + kDistanceExtra[code]);
}

// Position tables of the match finder. Pos is int32_t for every input below
// 2 GiB and int64_t beyond, so a large input can not wrap a position.
template <typename Pos>
struct MatchTables {
    // head holds the newest position for a hash and prev, indexed by position modulo 32768, the
    // one before it; -1 ends a chain.
    std::vector<Pos> head = std::vector<Pos>(kHashSize, Pos(-1));
    std::vector<Pos> prev = std::vector<Pos>(kWindowMask + 1, Pos(-1));

    void insert(const uint8_t* data, int64_t p) { insertHashed(p, hash3(data + p)); }
    void insertHashed(int64_t p, uint32_t h) {
        // The old head must be linked before it is overwritten, or the chain behind it is lost.
        prev[size_t(p & kWindowMask)] = head[h];
        head[h] = Pos(p);
    }
};

// Greedy matching: at each position the longest match among the newest maxCandidates entries of
// the chain is taken at once, without trying whether a later start would do better. Every byte of
// the input is covered by exactly one literal or match.
template <typename Pos>
void deflateSymbols(const uint8_t* data, int64_t n, BitWriter& w, int maxCandidates) {
    MatchTables<Pos> t;
    int64_t p = 0;
    while (p < n) {
        ensureRoom(w);
        // The last one or two bytes can neither form a match nor be hashed without reading past
        // the end.
        if (n - p < kMinMatch) {
            putCode(w, kHuffman.literal[data[p]]);
            ++p;
            continue;
        }
        const uint8_t* here = data + p;
        uint32_t h = hash3(here);
        int maxLength = int(std::min<int64_t>(n - p, kMaxMatch));
        int bestLength = 0;
        int64_t bestDistance = 0;
        int64_t c = t.head[h];
        for (int tries = 0; c >= 0 && p - c <= kMaxDistance && tries < maxCandidates; ++tries) {
            const uint8_t* candidate = data + c;
            // A longer match must also agree at the byte after the best so far.
            if (candidate[bestLength] == here[bestLength]) {
                int len = matchLength(candidate, here, maxLength);
                // Chains run from near to far, so on equal lengths the nearer candidate stays, and
                // its distance never needs more extra bits.
                if (len > bestLength) {
                    bestLength = len;
                    bestDistance = p - c;
                    // Nothing longer is possible. Leaving here also keeps bestLength below
                    // maxLength, so the one-byte test above stays inside the input.
                    if (len == maxLength) break;
                }
            }
            int64_t next = t.prev[size_t(c & kWindowMask)];
            // Positions must fall strictly along a chain, which guarantees that the walk ends.
            if (next >= c) break;
            c = next;
        }
        if (bestLength >= kMinMatch) {
            putMatch(w, bestLength, bestDistance);
            // Inserted only after the search, or p would find itself at distance 0.
            t.insertHashed(p, h);
            // After a long match only its last three positions are kept.
            int64_t from = bestLength > kFullInsertLongest ? p + bestLength - 3 : p + 1;
            // The last position with three bytes to hash is n - 3. A match of length 20 at p = 100
            // inserts 117 to 119 besides p; one of length 10 inserts 101 to 109.
            int64_t to = std::min(p + bestLength, n - (kMinMatch - 1));
            for (int64_t q = from; q < to; ++q) t.insert(data, q);
            p += bestLength;
        } else {
            putCode(w, kHuffman.literal[*here]);
            t.insertHashed(p, h);
            ++p;
        }
    }
}

// ---------------------------------------------------------------------------
// PNG row filters.

#if defined(__SSE2__)
inline __m128i load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
#endif

// Sum over k of the magnitude of the byte (a[k] - b[k]) mod 256, min(d, 256 - d).
uint64_t sumDifferenceMagnitudes(const uint8_t* a, const uint8_t* b, int64_t count) {
    uint64_t sum = 0;
    int64_t k = 0;
#if defined(__SSE2__)
    __m128i acc = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    for (; k + 16 <= count; k += 16) {
        __m128i d = _mm_sub_epi8(load16(a + k), load16(b + k));
        // The unsigned minimum of d and its negation is the magnitude: 250 stands for -6 and
        // counts 6.
        __m128i m = _mm_min_epu8(d, _mm_sub_epi8(zero, d));
        // The sum against zero adds the bytes of each 8-byte half into its own 64-bit total, so
        // the bytes can not overflow; the two halves are joined after the loop.
        acc = _mm_add_epi64(acc, _mm_sad_epu8(m, zero));
    }
    sum = uint64_t(_mm_cvtsi128_si64(acc)) + uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(acc, acc)));
#endif
    // Handles the tail of fewer than 16 bytes, or the whole row without SSE2.
    for (; k < count; ++k) {
        uint8_t d = uint8_t(a[k] - b[k]);
        sum += std::min<uint32_t>(d, uint8_t(-d));
    }
    return sum;
}

// out[k] = (a[k] - b[k]) mod 256.
void subtractBytes(uint8_t* out, const uint8_t* a, const uint8_t* b, int64_t count) {
    int64_t k = 0;
#if defined(__SSE2__)
    for (; k + 16 <= count; k += 16) {
        __m128i d = _mm_sub_epi8(load16(a + k), load16(b + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), d);
    }
#endif
    for (; k < count; ++k) out[k] = uint8_t(a[k] - b[k]);
}

constexpr uint8_t kFilterSub = 1;
constexpr uint8_t kFilterUp = 2;
constexpr int kBytesPerPixel = 3;

// Each row takes Sub when its cost is strictly smaller, else Up; the first row
// is compared with a row of zeros.
void filterRows(const uint8_t* rgb, int64_t width, int64_t height, ByteArray& filtered) {
    // Needs a width of at least 1, since the first pixel is handled apart from the rest; writePng
    // checks this.
    const int64_t rowBytes = width * kBytesPerPixel;
    const uint8_t zeroPixel[kBytesPerPixel] = {0, 0, 0};
    ByteArray zeroRow(size_t(rowBytes), 0);
    // One extra byte per row holds its filter type.
    filtered.resize(size_t(height * (rowBytes + 1)));
    uint8_t* out = filtered.data();
    for (int64_t r = 0; r < height; ++r) {
        const uint8_t* row = rgb + r * rowBytes;
        const uint8_t* above = r > 0 ? row - rowBytes : zeroRow.data();
        uint64_t upCost = sumDifferenceMagnitudes(row, above, rowBytes);
        // Sub predicts a pixel from the one to its left. The first has none and is measured
        // against zero, the others against the same row shifted by three bytes.
        uint64_t subCost = sumDifferenceMagnitudes(row, zeroPixel, kBytesPerPixel) +
                           sumDifferenceMagnitudes(row + kBytesPerPixel, row, rowBytes - kBytesPerPixel);
        if (subCost < upCost) {
            *out++ = kFilterSub;
            std::memcpy(out, row, kBytesPerPixel);
            subtractBytes(out + kBytesPerPixel, row + kBytesPerPixel, row, rowBytes - kBytesPerPixel);
        } else {
            *out++ = kFilterUp;
            subtractBytes(out, row, above, rowBytes);
        }
        out += rowBytes;
    }
}

constexpr uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t kZlibHeader[2] = {0x78, 0x01};

}  // namespace

// The complement on entry undoes the one on exit, so a returned value can be passed back in to
// continue over the next piece of data.
uint32_t crc32Update(uint32_t crc, const uint8_t* data, int64_t length) {
    uint32_t c = ~crc;
    int64_t k = 0;
    for (; k + 8 <= length; k += 8) {
        uint32_t lo = c ^ (uint32_t(data[k]) | uint32_t(data[k + 1]) << 8 | uint32_t(data[k + 2]) << 16 |
                           uint32_t(data[k + 3]) << 24);
        // The first of the eight bytes has seven after it and so uses t[7], while the last uses
        // t[0]. The running CRC only affects the first four, through lo.
        c = kCrc.t[7][lo & 0xFF] ^ kCrc.t[6][(lo >> 8) & 0xFF] ^ kCrc.t[5][(lo >> 16) & 0xFF] ^
            kCrc.t[4][lo >> 24] ^ kCrc.t[3][data[k + 4]] ^ kCrc.t[2][data[k + 5]] ^ kCrc.t[1][data[k + 6]] ^
            kCrc.t[0][data[k + 7]];
    }
    for (; k < length; ++k) c = kCrc.t[0][(c ^ data[k]) & 0xFF] ^ (c >> 8);
    return ~c;
}

// The state packs s2 in the high half and s1 in the low half, so a result can be carried on. From
// state 1, the single byte 0x61 gives s1 = s2 = 98, or 0x00620062.
uint32_t adler32(const uint8_t* data, int64_t length, uint32_t adler) {
    constexpr uint32_t kModulus = 65521;
    constexpr int64_t kBlock = 5552;  // largest block whose sums can not overflow 32 bits
    uint32_t s1 = adler & 0xFFFF;
    uint32_t s2 = adler >> 16;
    while (length > 0) {
        int64_t block = std::min(length, kBlock);
        length -= block;
        for (; block >= 4; block -= 4, data += 4) {
            s1 += data[0];
            s2 += s1;
            s1 += data[1];
            s2 += s1;
            s1 += data[2];
            s2 += s1;
            s1 += data[3];
            s2 += s1;
        }
        for (; block > 0; --block) {
            s1 += *data++;
            s2 += s1;
        }
        // Reducing once per block instead of once per byte is enough, given the block limit.
        s1 %= kModulus;
        s2 %= kModulus;
    }
    return (s2 << 16) | s1;
}

// Appends one complete deflate block and leaves what out already holds alone, so encodePng can put
// the zlib header in first. Empty or negative lengths still give a valid block, the two bytes 0x03
// 0x00.
void deflateFixed(const uint8_t* data, int64_t length, ByteArray& out, int32_t effort) {
    constexpr int kPngCandidates = 4;
    constexpr int kArchiveCandidates = 32;
    constexpr size_t kExtraRoom = 1024;
    if (length < 0) length = 0;
    BitWriter w;
    w.out = &out;
    size_t start = out.size();
    // Only a first guess at the packed size; growWriter enlarges it when needed and finishWriter
    // cuts it back.
    out.resize(start + size_t(length / 4) + kExtraRoom);
    w.next = out.data() + start;
    w.end = out.data() + out.size();
    // Block header: final block (1), fixed codes (01).
    putBits(w, 0x3, 3);
    // More candidates find longer matches but take more time: effort below 2 tries 4 per position,
    // otherwise 32.
    int candidates = effort < 2 ? kPngCandidates : kArchiveCandidates;
    if (length <= INT32_MAX)
        deflateSymbols<int32_t>(data, length, w, candidates);
    else
        deflateSymbols<int64_t>(data, length, w, candidates);
    ensureRoom(w);
    putCode(w, kHuffman.literal[kEndOfBlock]);
    finishWriter(w);
}

// The length field counts the data alone, while the CRC covers type and data. data must not point
// into out, because growing out can move it.
void appendPngChunk(ByteArray& out, const char type[4], const uint8_t* data, int64_t length) {
    appendU32BE(out, uint32_t(length));
    size_t typeAt = out.size();
    appendBytes(out, type, 4);
    appendBytes(out, data, size_t(length));
    appendU32BE(out, crc32Of(out.data() + typeAt, int64_t(out.size() - typeAt)));
}

void encodePng(const uint8_t* rgb, int32_t width, int32_t height, ByteArray& out) {
    appendBytes(out, kPngSignature, sizeof kPngSignature);

    uint8_t header[13];
    storeU32BE(header, uint32_t(width));
    storeU32BE(header + 4, uint32_t(height));
    header[8] = 8;   // bits per channel
    header[9] = 2;   // RGB
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filters
    header[12] = 0;  // not interlaced
    appendPngChunk(out, "IHDR", header, sizeof header);

    uint8_t physical[9];
    storeU32BE(physical, kPngPixelsPerMetre);
    storeU32BE(physical + 4, kPngPixelsPerMetre);
    physical[8] = 1;  // unit: metre
    appendPngChunk(out, "pHYs", physical, sizeof physical);

    ByteArray filtered;
    filterRows(rgb, width, height, filtered);
    ByteArray stream;
    appendBytes(stream, kZlibHeader, sizeof kZlibHeader);
    deflateFixed(filtered.data(), int64_t(filtered.size()), stream, 1);
    // zlib's checksum covers the bytes before compression, here the filtered rows, and is stored
    // big-endian after the block.
    appendU32BE(stream, adler32(filtered.data(), int64_t(filtered.size())));
    // Frees the filtered rows before the compressed stream is copied into the file image, to lower
    // peak memory.
    ByteArray().swap(filtered);
    appendPngChunk(out, "IDAT", stream.data(), int64_t(stream.size()));
    appendPngChunk(out, "IEND", nullptr, 0);
}

// Uses up the job: its pixels are released whether or not the write succeeds, and failed records
// the outcome.
bool writePng(PngJob& job) {
    bool ok = false;
    // The sign tests come first, so the casts to size_t see only positive sizes.
    bool sizesValid = job.width >= 1 && job.height >= 1 &&
                      job.rgb.size() == size_t(job.width) * size_t(job.height) * kBytesPerPixel;
    if (sizesValid) {
        ByteArray file;
        encodePng(job.rgb.data(), job.width, job.height, file);
        // The file image is complete, so the pixels can go before the disk write starts.
        ByteArray().swap(job.rgb);
        // Through a temporary name and a rename, so that no truncated
        // picture ever stands under its final name.
        OutputFile out;
        if (openOutputFile(out, job.fileName)) {
            writeOutput(out, reinterpret_cast<const char*>(file.data()), file.size());
            ok = finishOutputFile(out);
        }
    }
    // Releases the pixels when the sizes were rejected; otherwise they are already gone and this
    // does nothing.
    ByteArray().swap(job.rgb);
    job.failed = !ok;
    return ok;
}

}  // namespace qv
