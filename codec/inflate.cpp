// Raw DEFLATE decoder. Codes are decoded by the canonical walk (one bit at a
// time through the per-length counts); an 11-bit look-up table that places
// each short code where that walk would find it short-cuts the common codes,
// so the table-driven and the bit-by-bit paths give identical symbols for any
// code set, over-subscribed and incomplete ones included.
#include "codec/inflate.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

#include "codec/deflate_tables.h"

namespace qv {

namespace {

constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Prefix bits resolved by one table look-up. An entry holds the symbol in its
// low 9 bits and the code length above them; 0 (no code of at most kFastBits
// bits matches) sends the decoder to the walk.
constexpr int kFastBits = 11;
constexpr uint32_t kFastMask = (1u << kFastBits) - 1;

struct FastTable {
    uint16_t entry[1u << kFastBits];
};

// Bits are taken from the low end of buffer. Bits above count may already hold
// the next input bits (whole-word refills); they are never used before count
// covers them. pos is the next input byte not yet in the buffer.
struct BitReader {
    const uint8_t* in;
    int64_t length;
    int64_t pos;
    uint64_t buffer;
    int count;
};

// Tops the buffer up to at least 56 bits when that much input remains.
inline void refill(BitReader& r) {
    if constexpr (std::endian::native == std::endian::little) {
        if (r.length - r.pos >= 8) {
            uint64_t word;
            std::memcpy(&word, r.in + r.pos, 8);
            r.buffer |= word << r.count;
            r.pos += (63 - r.count) >> 3;
            r.count |= 56;
            return;
        }
    }
    while (r.count <= 56 && r.pos < r.length) {
        r.buffer |= uint64_t(r.in[r.pos++]) << r.count;
        r.count += 8;
    }
}

// Makes n bits available; false when the input ends first.
inline bool need(BitReader& r, int n) {
    while (r.count < n) {
        if (r.pos >= r.length) return false;
        r.buffer |= uint64_t(r.in[r.pos++]) << r.count;
        r.count += 8;
    }
    return true;
}

inline uint32_t take(BitReader& r, int n) {
    uint32_t v = uint32_t(r.buffer & ((uint64_t(1) << n) - 1));
    r.buffer >>= n;
    r.count -= n;
    return v;
}

inline bool getBits(BitReader& r, int n, uint32_t& value) {
    if (!need(r, n)) return false;
    value = take(r, n);
    return true;
}

// The canonical walk: the first len-bit code is `first`, and codes of length
// len are first .. first + count[len] - 1, their symbols stored from `index`.
bool walkSymbol(BitReader& r, const HuffmanTable& t, int& symbol) {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= 15; ++len) {
        if (!need(r, 1)) return false;
        code |= int(take(r, 1));
        const int count = t.count[len];
        if (code - count < first) {
            symbol = t.symbol[index + code - first];
            return true;
        }
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    return false;
}

// Fills the look-up table with every code of at most kFastBits bits, exactly
// where the canonical walk would find it: codes of length len are first ..
// first + count[len] - 1 (read most significant bit first), and the entry of
// each kFastBits-bit prefix that starts with such a code holds its symbol.
// A code value that does not fit in len bits (an over-subscribed set) can
// never be read, so it is skipped; so are all longer lengths once that
// happens, since their first code then lies above every len-bit value.
void buildFastTable(const HuffmanTable& t, FastTable& fast) {
    std::fill(std::begin(fast.entry), std::end(fast.entry), uint16_t(0));
    int first = 0, index = 0;
    for (int len = 1; len <= kFastBits; ++len) {
        const int count = t.count[len];
        for (int k = 0; k < count && first + k < (1 << len); ++k) {
            const uint32_t code = uint32_t(first + k);
            uint32_t reversed = 0;
            for (int b = 0; b < len; ++b) reversed |= ((code >> b) & 1) << (len - 1 - b);
            const uint16_t entry = uint16_t(t.symbol[index + k] | (len << 9));
            for (uint32_t e = reversed; e <= kFastMask; e += 1u << len) fast.entry[e] = entry;
        }
        index += count;
        first = (first + count) << 1;
    }
}

// The farthest a distance reaches back: what a streaming decode keeps.
constexpr size_t kWindow = 32768;
// A streaming decode hands its output on once this much lies before the window.
constexpr size_t kStreamPiece = size_t(1) << 20;

// The output: out[start .. size) is what this call produced, or with a sink
// what it has not handed on yet; out itself is kept larger than size while
// decoding and cut back at the end.
struct Output {
    ByteArray& bytes;
    size_t start;
    size_t size;
    size_t limit;  // size may not pass this (lowered by what a sink took)
    const InflateSink* sink = nullptr;
};

// Hands all but the last window of the output to the sink and moves the
// window to the start; false when the sink refuses.
bool handOn(Output& o) {
    const size_t held = o.size - o.start;
    if (held <= kWindow) return true;
    const size_t piece = held - kWindow;
    if (!(*o.sink)(std::span<const uint8_t>(o.bytes.data() + o.start, piece))) return false;
    std::memmove(o.bytes.data() + o.start, o.bytes.data() + o.start + piece, kWindow);
    o.size -= piece;
    o.limit -= piece;
    // The buffer's length is what the decoder may fill: never past the cap.
    if (o.bytes.size() > o.limit) o.bytes.resize(o.limit);
    return true;
}

// Room for extra more bytes; false when that would pass the cap. Growth
// doubles but never reaches beyond the cap; with a sink, the output is handed
// on instead once a whole piece is waiting.
inline bool reserveOutput(Output& o, size_t extra) {
    if (o.size + extra <= o.bytes.size()) return true;
    if (extra > o.limit - o.size) return false;
    if (o.sink != nullptr && o.size - o.start >= kStreamPiece + kWindow) {
        if (!handOn(o)) return false;
        if (o.size + extra <= o.bytes.size()) return true;
    }
    const size_t needed = o.size + extra;
    size_t grown = std::max<size_t>({needed, o.bytes.size() * 2, o.bytes.capacity(), 8});
    grown = std::min(grown, o.limit);
    o.bytes.reserve(grown);  // exactly this much, so the cap also bounds the memory taken
    o.bytes.resize(grown);
    return true;
}

// The rare paths of the code loop take the reader by value and hand back the
// advanced copy, so the loop's own reader never has its address taken.
struct Slow {
    BitReader reader;
    uint32_t value;
    bool ok;
};

Slow walkSymbolCopy(BitReader r, const HuffmanTable& t) {
    int symbol = 0;
    const bool ok = walkSymbol(r, t, symbol);
    return {r, uint32_t(symbol), ok};
}

Slow getBitsCopy(BitReader r, int n) {
    uint32_t value = 0;
    const bool ok = getBits(r, n, value);
    return {r, value, ok};
}

struct Room {
    uint8_t* bytes;
    size_t size;
    size_t room;
    bool ok;
};

// Grows the output for extra more bytes after size; the new buffer, the
// position in it (moved when a sink took output) and its usable length.
Room growOutput(Output& o, size_t size, size_t extra) {
    o.size = size;
    if (!reserveOutput(o, extra)) return {nullptr, 0, 0, false};
    return {o.bytes.data(), o.size, o.bytes.size(), true};
}

// Decodes the codes of one block up to its end-of-block symbol. The bit
// reader and the output position live in local copies while the loop runs:
// a byte store may alias anything that has escaped, so keeping them local
// lets them stay in registers.
bool decodeCodes(BitReader& reader, Output& o, const HuffmanTable& lit, const FastTable& litFast,
                 const HuffmanTable& dist, const FastTable& distFast) {
    BitReader r = reader;
    uint8_t* bytes = o.bytes.data();
    size_t size = o.size, room = o.bytes.size();
    const size_t start = o.start;
    bool ok = false;
    Slow slow{};
    Room grown{};
    for (;;) {
        refill(r);
        int symbol;
        uint16_t e = r.count >= kFastBits ? litFast.entry[r.buffer & kFastMask] : 0;
        if (e != 0) {
            take(r, e >> 9);
            symbol = e & 511;
        } else {
            if (slow = walkSymbolCopy(r, lit); !slow.ok) break;
            r = slow.reader;
            symbol = int(slow.value);
        }
        if (symbol < 256) {
            if (size == room) {
                if (grown = growOutput(o, size, 1); !grown.ok) break;
                bytes = grown.bytes;
                size = grown.size;
                room = grown.room;
            }
            bytes[size++] = uint8_t(symbol);
            continue;
        }
        if (symbol == kDeflateEndOfBlock) {
            ok = true;
            break;
        }
        const int lengthCode = symbol - kDeflateFirstLengthSymbol;
        if (lengthCode >= kDeflateLengthCodes) break;
        uint32_t extra = 0;
        const int lengthBits = kDeflateLengthExtra[lengthCode];
        if (r.count >= lengthBits) {
            extra = take(r, lengthBits);
        } else {
            if (slow = getBitsCopy(r, lengthBits); !slow.ok) break;
            r = slow.reader;
            extra = slow.value;
        }
        const size_t length = kDeflateLengthBase[lengthCode] + extra;
        int distSymbol;
        e = r.count >= kFastBits ? distFast.entry[r.buffer & kFastMask] : 0;
        if (e != 0) {
            take(r, e >> 9);
            distSymbol = e & 511;
        } else {
            if (slow = walkSymbolCopy(r, dist); !slow.ok) break;
            r = slow.reader;
            distSymbol = int(slow.value);
        }
        if (distSymbol >= kDeflateDistanceCodes) break;
        const int distanceBits = kDeflateDistanceExtra[distSymbol];
        if (r.count >= distanceBits) {
            extra = take(r, distanceBits);
        } else {
            if (slow = getBitsCopy(r, distanceBits); !slow.ok) break;
            r = slow.reader;
            extra = slow.value;
        }
        const size_t distance = kDeflateDistanceBase[distSymbol] + extra;
        if (distance > size - start) break;
        if (length > room - size) {
            if (grown = growOutput(o, size, length); !grown.ok) break;
            bytes = grown.bytes;
            size = grown.size;
            room = grown.room;
        }
        uint8_t* to = bytes + size;
        const uint8_t* from = to - distance;
        if (distance >= length) {
            std::memcpy(to, from, length);
        } else {
            for (size_t i = 0; i < length; ++i) to[i] = from[i];  // overlapping: repeats the pattern
        }
        size += length;
    }
    reader = r;
    o.size = size;
    return ok;
}

bool storedBlock(BitReader& r, Output& o) {
    // The bits left over belong to the current byte; whole bytes still held in
    // the buffer go back to the input.
    take(r, r.count & 7);
    r.pos -= r.count >> 3;
    r.buffer = 0;
    r.count = 0;
    if (r.length - r.pos < 4) return false;
    const size_t length = size_t(r.in[r.pos]) | size_t(r.in[r.pos + 1]) << 8;  // its complement is not checked
    r.pos += 4;
    if (uint64_t(r.length - r.pos) < length) return false;
    if (!reserveOutput(o, length)) return false;
    if (length > 0) std::memcpy(o.bytes.data() + o.size, r.in + r.pos, length);
    o.size += length;
    r.pos += int64_t(length);
    return true;
}

struct FixedCodes {
    HuffmanTable lit, dist;
    FastTable litFast, distFast;
};

FixedCodes makeFixedCodes() {
    FixedCodes f;
    uint8_t lengths[kDeflateLiteralSymbols];
    for (int s = 0; s < kDeflateLiteralSymbols; ++s) lengths[s] = deflateFixedLiteralLength(s);
    buildHuffmanTable(f.lit, lengths, kDeflateLiteralSymbols);
    std::fill(lengths, lengths + kDeflateDistanceCodes, kDeflateFixedDistanceLength);
    buildHuffmanTable(f.dist, lengths, kDeflateDistanceCodes);
    buildFastTable(f.lit, f.litFast);
    buildFastTable(f.dist, f.distFast);
    return f;
}

bool dynamicBlock(BitReader& r, Output& o) {
    uint32_t hlit, hdist, hclen;
    if (!getBits(r, 5, hlit) || !getBits(r, 5, hdist) || !getBits(r, 4, hclen)) return false;
    hlit += 257;
    hdist += 1;
    hclen += 4;
    uint8_t lengths[288 + 32] = {};
    for (uint32_t i = 0; i < hclen; ++i) {
        uint32_t v;
        if (!getBits(r, 3, v)) return false;
        lengths[kCodeLengthOrder[i]] = uint8_t(v);
    }
    HuffmanTable codeLengths;
    buildHuffmanTable(codeLengths, lengths, 19);
    std::fill(lengths, lengths + 19, 0);

    const uint32_t total = hlit + hdist;
    uint32_t i = 0;
    while (i < total) {
        int symbol;
        if (!walkSymbol(r, codeLengths, symbol)) return false;
        if (symbol < 16) {
            lengths[i++] = uint8_t(symbol);
            continue;
        }
        uint8_t value = 0;
        uint32_t repeat;
        if (symbol == 16) {
            if (i == 0) return false;
            value = lengths[i - 1];
            if (!getBits(r, 2, repeat)) return false;
            repeat += 3;
        } else if (symbol == 17) {
            if (!getBits(r, 3, repeat)) return false;
            repeat += 3;
        } else {
            if (!getBits(r, 7, repeat)) return false;
            repeat += 11;
        }
        if (repeat > total - i) return false;
        std::fill(lengths + i, lengths + i + repeat, value);
        i += repeat;
    }
    HuffmanTable lit, dist;
    FastTable litFast, distFast;
    buildHuffmanTable(lit, lengths, hlit);
    buildHuffmanTable(dist, lengths + hlit, hdist);
    buildFastTable(lit, litFast);
    buildFastTable(dist, distFast);
    return decodeCodes(r, o, lit, litFast, dist, distFast);
}

}  // namespace

void buildHuffmanTable(HuffmanTable& table, const uint8_t* lengths, uint32_t n) {
    n = std::min<uint32_t>(n, 288);
    std::fill(table.count, table.count + 16, 0);
    for (uint32_t s = 0; s < n; ++s)
        if (lengths[s] <= 15) ++table.count[lengths[s]];
    table.count[0] = 0;
    uint16_t offsets[16];
    offsets[1] = 0;
    for (int len = 1; len < 15; ++len) offsets[len + 1] = uint16_t(offsets[len] + table.count[len]);
    for (uint32_t s = 0; s < n; ++s) {
        const uint8_t len = lengths[s];
        if (len > 0 && len <= 15) table.symbol[offsets[len]++] = uint16_t(s);
    }
}

namespace {

bool decodeBlocks(const uint8_t* in, int64_t inLength, Output& o) {
    BitReader r{in, inLength, 0, 0, 0};
    bool ok = false;
    for (;;) {
        uint32_t header;
        if (!getBits(r, 3, header)) break;
        const bool final = (header & 1) != 0;
        const uint32_t type = header >> 1;
        bool blockOk;
        if (type == 0) {
            blockOk = storedBlock(r, o);
        } else if (type == 1) {
            static const FixedCodes fixed = makeFixedCodes();
            blockOk = decodeCodes(r, o, fixed.lit, fixed.litFast, fixed.dist, fixed.distFast);
        } else if (type == 2) {
            blockOk = dynamicBlock(r, o);
        } else {
            blockOk = false;
        }
        if (!blockOk) break;
        if (final) {
            ok = true;
            break;
        }
    }
    return ok;
}

}  // namespace

bool inflateRaw(const uint8_t* in, int64_t inLength, ByteArray& out, uint64_t maxOutput) {
    if (in == nullptr || inLength <= 0) return false;
    const size_t start = out.size();
    const size_t room = std::numeric_limits<size_t>::max() - start;
    Output o{out, start, start, start + size_t(std::min<uint64_t>(maxOutput, room))};
    const bool ok = decodeBlocks(in, inLength, o);
    out.resize(o.size);
    return ok;
}

bool inflateRawTo(const uint8_t* in, int64_t inLength, const InflateSink& sink, uint64_t maxOutput) {
    if (in == nullptr || inLength <= 0) return false;
    ByteArray window;
    Output o{window, 0, 0, size_t(std::min<uint64_t>(maxOutput, std::numeric_limits<size_t>::max())), &sink};
    if (!decodeBlocks(in, inLength, o)) return false;
    return o.size == 0 || sink(std::span<const uint8_t>(window.data(), o.size));
}

}  // namespace qv
