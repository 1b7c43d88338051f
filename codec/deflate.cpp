#include "codec/deflate.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codec/deflate_tables.h"
#include "runtime/bytes.h"

namespace qv {

namespace {

// ---------------------------------------------------------------------------
// Tables, built at compile time (so every writer thread only reads them).

// Limits of the match finder.
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int64_t kMaxDistance = 32767;  // positions farther back are not used
constexpr int kWindowMask = 32767;       // prev table index of a position
constexpr int kHashSize = 32768;         // 15-bit hash
constexpr int kHashShift = 17;
constexpr int kFullInsertLongest = 16;  // longer matches insert only their ends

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

struct HuffmanTables {
    BitCode literal[kDeflateLiteralSymbols];  // fixed literal/length codes, bit-reversed
    BitCode length[kMaxMatch + 1];            // 3..258: length code followed by its extra bits
    uint8_t distanceCodeNear[256];            // code of distance d, d - 1 < 256
    uint8_t distanceCodeFar[256];             // code of distance d, by (d - 1) >> 7
    BitCode distance[kDeflateDistanceCodes];  // 5-bit distance codes, bit-reversed
};

// The fixed code's first code value of each of its four symbol ranges; within
// a range the codes count up with the symbol.
constexpr BitCode fixedLiteralCode(int symbol) {
    uint32_t code;
    if (symbol < 144) {
        code = uint32_t(0x30 + symbol);
    } else if (symbol < 256) {
        code = uint32_t(0x190 + symbol - 144);
    } else if (symbol < 280) {
        code = uint32_t(symbol - 256);
    } else {
        code = uint32_t(0xC0 + symbol - 280);
    }
    const int length = deflateFixedLiteralLength(symbol);
    return {reverseBits(code, length), uint32_t(length)};
}

constexpr HuffmanTables makeHuffmanTables() {
    HuffmanTables h{};
    for (int s = 0; s < kDeflateLiteralSymbols; ++s) h.literal[s] = fixedLiteralCode(s);
    for (int code = 0; code < kDeflateLengthCodes; ++code) {
        BitCode symbol = h.literal[kDeflateFirstLengthSymbol + code];
        int count = 1 << kDeflateLengthExtra[code];
        for (int extra = 0; extra < count; ++extra) {
            int len = kDeflateLengthBase[code] + extra;
            if (len > kMaxMatch) break;
            // 258 is code 285 with no extra bits, not code 284 with extra 31.
            if (len == kMaxMatch && code != kDeflateLengthCodes - 1) break;
            h.length[len] = {symbol.bits | (uint32_t(extra) << symbol.length),
                             symbol.length + kDeflateLengthExtra[code]};
        }
    }
    for (int code = 0; code < kDeflateDistanceCodes; ++code) {
        h.distance[code] = {reverseBits(uint32_t(code), kDeflateFixedDistanceLength), kDeflateFixedDistanceLength};
        int first = kDeflateDistanceBase[code] - 1;
        int last = first + (1 << kDeflateDistanceExtra[code]) - 1;
        for (int d = first; d <= last; ++d) {
            if (d < 256) h.distanceCodeNear[d] = uint8_t(code);
            if ((d >> 7) < 256) h.distanceCodeFar[d >> 7] = uint8_t(code);
        }
    }
    return h;
}

constexpr HuffmanTables kHuffman = makeHuffmanTables();

static_assert(kHuffman.length[258].length == 8 && kHuffman.length[257].length == 13, "length codes");

// ---------------------------------------------------------------------------
// Little helpers.

inline uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline int firstDifferentByte(uint64_t x) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_clzll(x) >> 3;
#else
    return __builtin_ctzll(x) >> 3;
#endif
}

// ---------------------------------------------------------------------------
// Deflate.

// Bits go out least significant first into a byte array that grows as needed.
struct BitWriter {
    ByteArray* out = nullptr;
    uint8_t* next = nullptr;
    uint8_t* end = nullptr;
    uint64_t pending = 0;
    uint32_t pendingBits = 0;  // below 32 between calls of put
};

// Room for this many bytes is ensured before each symbol (a match writes at most 8).
constexpr std::ptrdiff_t kSymbolRoom = 16;

void growWriter(BitWriter& w, size_t needed) {
    size_t used = size_t(w.next - w.out->data());
    size_t size = std::max(w.out->size() * 2, used + needed);
    w.out->resize(size);
    w.next = w.out->data() + used;
    w.end = w.out->data() + size;
}

inline void ensureRoom(BitWriter& w) {
    if (w.end - w.next < kSymbolRoom) growWriter(w, kSymbolRoom);
}

// count is at most 32.
inline void putBits(BitWriter& w, uint32_t bits, uint32_t count) {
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

inline uint32_t hash3(const uint8_t* p) {
    return ((uint32_t(p[0]) * 0x9E3779B1u) ^ (uint32_t(p[1]) * 0x85EBCA77u) ^ (uint32_t(p[2]) * 0xC2B2AE3Du)) >>
           kHashShift;
}

// Equal bytes of a and b, at most maxLength. Sixteen bytes at a time while
// sixteen remain before the limit (where the vector unit allows), then eight,
// then byte by byte.
inline int matchLength(const uint8_t* a, const uint8_t* b, int maxLength) {
    int len = 0;
#if defined(__SSE2__)
    while (len + 16 <= maxLength) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + len));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + len));
        const uint32_t differ = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) ^ 0xFFFFu;
        if (differ != 0) return len + __builtin_ctz(differ);
        len += 16;
    }
#endif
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
    int code = d < 256 ? kHuffman.distanceCodeNear[d] : kHuffman.distanceCodeFar[d >> 7];
    uint32_t extra = uint32_t(distance) - kDeflateDistanceBase[code];
    putBits(w, kHuffman.distance[code].bits | (extra << kDeflateFixedDistanceLength),
            kDeflateFixedDistanceLength + kDeflateDistanceExtra[code]);
}

// Position tables of the match finder. Pos is int32_t for every input below
// 2 GiB and int64_t beyond, so a large input can not wrap a position.
template <typename Pos>
struct MatchTables {
    std::vector<Pos> head = std::vector<Pos>(kHashSize, Pos(-1));
    std::vector<Pos> prev = std::vector<Pos>(kWindowMask + 1, Pos(-1));

    // bytes holds the input from position p on.
    void insert(const uint8_t* bytes, int64_t p) { insertHashed(p, hash3(bytes)); }
    void insertHashed(int64_t p, uint32_t h) {
        prev[size_t(p & kWindowMask)] = head[h];
        head[h] = Pos(p);
    }
};

// Bytes after a position that its choices may read: the longest match and
// the two more bytes that hash the last position inserted after it.
constexpr int64_t kLookahead = kMaxMatch + kMinMatch - 1;

// Encodes the symbols from position p on and returns the position after the
// last one encoded. The input's bytes [base, available) stand at window[0 ..).
// Unless final (available is then the input's length), it stops before the
// first position less than kLookahead bytes before available, so every choice
// is the one the whole input would give. Every position a match may reach
// back to, from p - kMaxDistance on, must be in the window.
template <typename Pos>
int64_t deflateSymbols(const uint8_t* window, int64_t base, int64_t available, int64_t p, bool final,
                       MatchTables<Pos>& t, BitWriter& w, int maxCandidates) {
    const int64_t n = available;
    const int64_t stop = final ? n : n - kLookahead;
    while (p < stop) {
        ensureRoom(w);
        const uint8_t* here = window + (p - base);
        if (n - p < kMinMatch) {
            putCode(w, kHuffman.literal[*here]);
            ++p;
            continue;
        }
        uint32_t h = hash3(here);
        int maxLength = int(std::min<int64_t>(n - p, kMaxMatch));
        int bestLength = 0;
        int64_t bestDistance = 0;
        int64_t c = t.head[h];
        for (int tries = 0; c >= 0 && p - c <= kMaxDistance && tries < maxCandidates; ++tries) {
            const uint8_t* candidate = window + (c - base);
            // A longer match must also agree at the byte after the best so far.
            if (candidate[bestLength] == here[bestLength]) {
                int len = matchLength(candidate, here, maxLength);
                if (len > bestLength) {
                    bestLength = len;
                    bestDistance = p - c;
                    if (len == maxLength) break;
                }
            }
            int64_t next = t.prev[size_t(c & kWindowMask)];
            if (next >= c) break;
            c = next;
        }
        if (bestLength >= kMinMatch) {
            putMatch(w, bestLength, bestDistance);
            t.insertHashed(p, h);
            // After a long match only its last three positions are kept.
            int64_t from = bestLength > kFullInsertLongest ? p + bestLength - 3 : p + 1;
            int64_t to = std::min(p + bestLength, n - (kMinMatch - 1));
            for (int64_t q = from; q < to; ++q) t.insert(window + (q - base), q);
            p += bestLength;
        } else {
            putCode(w, kHuffman.literal[*here]);
            t.insertHashed(p, h);
            ++p;
        }
    }
    return p;
}

constexpr int kPngCandidates = 4;
constexpr int kArchiveCandidates = 32;

int candidatesFor(int32_t effort) { return effort < 2 ? kPngCandidates : kArchiveCandidates; }

// Sizes out for an input of length bytes and writes the block header.
void startBlock(BitWriter& w, ByteArray& out, int64_t length) {
    constexpr size_t kExtraRoom = 1024;
    w.out = &out;
    size_t start = out.size();
    out.resize(start + size_t(length / 4) + kExtraRoom);
    w.next = out.data() + start;
    w.end = out.data() + out.size();
    // Block header: final block (1), fixed codes (01).
    putBits(w, 0x3, 3);
}

void finishBlock(BitWriter& w) {
    ensureRoom(w);
    putCode(w, kHuffman.literal[kDeflateEndOfBlock]);
    finishWriter(w);
}

// Bytes of the window besides the reach of matches and the largest piece:
// the window slides (its bytes move down) about once per this many bytes.
constexpr int64_t kWindowSlack = int64_t(256) << 10;

template <typename Pos>
void deflateFromSource(int64_t length, int64_t maxPiece, DeflateSource source, void* context, ByteArray& window,
                       BitWriter& w, int maxCandidates) {
    MatchTables<Pos> t;
    const int64_t capacity = kMaxDistance + kLookahead + maxPiece + kWindowSlack;
    if (int64_t(window.size()) < capacity) window.resize(size_t(capacity));
    uint8_t* bytes = window.data();
    int64_t base = 0;       // input position of bytes[0]
    int64_t available = 0;  // input bytes produced so far
    int64_t p = 0;          // next position to encode
    while (available < length) {
        if (capacity - (available - base) < maxPiece) {
            // Keep what a match from p on may reach back to, and what is not
            // encoded yet.
            const int64_t keepFrom = std::max(base, p - kMaxDistance);
            std::memmove(bytes, bytes + (keepFrom - base), size_t(available - keepFrom));
            base = keepFrom;
        }
        const int64_t room = std::min(capacity - (available - base), length - available);
        const int64_t produced = source(context, bytes + (available - base), room);
        if (produced <= 0 || produced > room) break;  // a broken source: end the block with what was given
        available += produced;
        p = deflateSymbols(bytes, base, available, p, available == length, t, w, maxCandidates);
    }
    if (p < available) p = deflateSymbols(bytes, base, available, p, true, t, w, maxCandidates);
}

}  // namespace

void deflateFixed(const uint8_t* data, int64_t length, ByteArray& out, int32_t effort) {
    if (length < 0) length = 0;
    BitWriter w;
    startBlock(w, out, length);
    const int candidates = candidatesFor(effort);
    if (length <= INT32_MAX) {
        MatchTables<int32_t> t;
        deflateSymbols(data, 0, length, 0, true, t, w, candidates);
    } else {
        MatchTables<int64_t> t;
        deflateSymbols(data, 0, length, 0, true, t, w, candidates);
    }
    finishBlock(w);
}

void deflateFixedFrom(int64_t length, int64_t maxPiece, DeflateSource source, void* context, ByteArray& window,
                      ByteArray& out, int32_t effort) {
    if (length < 0) length = 0;
    maxPiece = std::max<int64_t>(maxPiece, 1);
    BitWriter w;
    startBlock(w, out, length);
    const int candidates = candidatesFor(effort);
    if (length <= INT32_MAX)
        deflateFromSource<int32_t>(length, maxPiece, source, context, window, w, candidates);
    else
        deflateFromSource<int64_t>(length, maxPiece, source, context, window, w, candidates);
    finishBlock(w);
}

}  // namespace qv
