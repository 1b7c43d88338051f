// A deliberately plain DEFLATE decoder for checking the production one: a
// 32-bit bit buffer filled one byte at a time only when a step needs more
// bits, and every code decoded by walking the canonical code one bit at a
// time. No look-up tables, no word-sized reads. Used by the tests and the
// fuzz target to show that the table-driven decoder gives the same result and
// the same bytes on any input, valid or not.
#pragma once

#include <cstdint>
#include <vector>

namespace reference {

// Hands out the input's bits, lowest bit of each byte first. pos counts the bytes already moved
// into buffer and count the bits there not yet handed out. Bytes are fetched only while a request
// is short of bits, so after each successful get fewer than 8 bits are left over.
struct Bits {
    const uint8_t* in;
    int64_t length;
    int64_t pos = 0;
    uint32_t buffer = 0;
    int count = 0;

    // The bit read first becomes the lowest bit of value: from the byte 0xB5, get(3) gives 5 and a
    // following get(5) gives 22. A request for 0 bits succeeds even at the end of the input. On
    // false, value is not set.
    bool get(int n, uint32_t& value) {
        while (count < n) {
            if (pos >= length) return false;
            buffer |= uint32_t(in[pos++]) << count;
            count += 8;
        }
        value = n == 0 ? 0 : buffer & ((1u << n) - 1);
        buffer = n == 32 ? 0 : buffer >> n;
        count -= n;
        return true;
    }
};

// A canonical Huffman code held without any code values: how many codes each length has, and the
// symbols ordered by code length, then by symbol number.
struct Code {
    uint16_t count[16] = {};
    uint16_t symbol[288] = {};

    // Lengths must be at most 15 and n at most 288. For the lengths {2, 1, 0, 2}, count[1] is 1,
    // count[2] is 2 and symbol starts with 1, 0, 3.
    Code(const uint8_t* lengths, int n) {
        for (int s = 0; s < n; ++s) ++count[lengths[s]];
        count[0] = 0;
        uint16_t offs[16] = {};
        // offs[len] is the slot of the first symbol of that length; the loop below moves it on as
        // it fills the slots.
        for (int len = 1; len < 15; ++len) offs[len + 1] = uint16_t(offs[len] + count[len]);
        for (int s = 0; s < n; ++s)
            if (lengths[s] != 0) symbol[offs[lengths[s]]++] = uint16_t(s);
    }

    // first is the lowest code of the current length and index the slot of its symbol. With the
    // lengths {2, 1, 0, 2} the bits 1, 1 miss at length 1, then give code 3 with first 2 and index
    // 1, so slot 2, symbol 3. False means the input ended or 15 bits matched no code.
    bool decode(Bits& b, int& out) const {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= 15; ++len) {
            uint32_t bit;
            if (!b.get(1, bit)) return false;
            code |= int(bit);
            if (code - count[len] < first) {
                out = symbol[index + code - first];
                return true;
            }
            index += count[len];
            first = (first + count[len]) << 1;
            code <<= 1;
        }
        return false;
    }
};

inline bool codes(Bits& b, std::vector<uint8_t>& out, size_t start, size_t cap, const Code& lit,
                  const Code& dist) {
    static const int lbase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int lextra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int dbase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,    49,    65,    97,    129,
                                  193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const int dextra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    for (;;) {
        int s;
        if (!lit.decode(b, s)) return false;
        if (s < 256) {
            if (out.size() - start + 1 > cap) return false;
            out.push_back(uint8_t(s));
        } else if (s == 256) {
            return true;
        } else {
            // The fixed code also gives codes to 286 and 287, which have no entry in the length
            // tables.
            if (s > 285) return false;
            uint32_t e;
            if (!b.get(lextra[s - 257], e)) return false;
            // Symbol 266 with extra bit 1 gives 13 + 1 = 14 bytes.
            size_t len = size_t(lbase[s - 257]) + e;
            int d;
            if (!dist.decode(b, d) || d > 29) return false;
            if (!b.get(dextra[d], e)) return false;
            size_t distance = size_t(dbase[d]) + e;
            // A copy may not reach back into what out held before this call.
            if (distance > out.size() - start) return false;
            if (out.size() - start + len > cap) return false;
            // Byte by byte, because the source may overlap the bytes being written: distance 1
            // repeats the last byte len times.
            for (size_t i = 0; i < len; ++i) out.push_back(out[out.size() - distance]);
        }
    }
}

// Same contract as qv::inflateRaw.
inline bool inflate(const uint8_t* in, int64_t length, std::vector<uint8_t>& out, size_t cap) {
    if (length <= 0) return false;
    Bits b{in, length};
    const size_t start = out.size();
    for (;;) {
        uint32_t final, type;
        if (!b.get(1, final) || !b.get(2, type)) return false;
        if (type == 0) {
            // A stored block starts on a byte boundary. Fewer than 8 bits are left here, all from
            // the last byte taken, so dropping them puts pos at the block's header.
            b.buffer = 0;
            b.count = 0;
            if (b.length - b.pos < 4) return false;
            size_t len = size_t(b.in[b.pos]) | size_t(b.in[b.pos + 1]) << 8;
            b.pos += 4;
            if (size_t(b.length - b.pos) < len) return false;
            if (out.size() - start + len > cap) return false;
            out.insert(out.end(), b.in + b.pos, b.in + b.pos + len);
            b.pos += int64_t(len);
        } else if (type == 1) {
            uint8_t l[288];
            for (int i = 0; i < 288; ++i) l[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
            uint8_t d[30];
            for (uint8_t& x : d) x = 5;
            if (!codes(b, out, start, cap, Code(l, 288), Code(d, 30))) return false;
        } else if (type == 2) {
            uint32_t hlit, hdist, hclen;
            if (!b.get(5, hlit) || !b.get(5, hdist) || !b.get(4, hclen)) return false;
            hlit += 257;
            hdist += 1;
            hclen += 4;
            static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
            uint8_t cl[19] = {};
            for (uint32_t i = 0; i < hclen; ++i) {
                uint32_t v;
                if (!b.get(3, v)) return false;
                cl[order[i]] = uint8_t(v);
            }
            Code clCode(cl, 19);
            // 320 is the largest sum the two counts can reach: 288 + 32.
            uint8_t lengths[320] = {};
            uint32_t i = 0;
            // Both sets of lengths are read as one run, so a repeat may cross from the literal
            // lengths into the distance lengths.
            while (i < hlit + hdist) {
                int s;
                if (!clCode.decode(b, s)) return false;
                if (s < 16) {
                    lengths[i++] = uint8_t(s);
                    continue;
                }
                uint32_t rep, v = 0;
                if (s == 16) {
                    if (i == 0) return false;
                    v = lengths[i - 1];
                    if (!b.get(2, rep)) return false;
                    rep += 3;
                } else if (s == 17) {
                    if (!b.get(3, rep)) return false;
                    rep += 3;
                } else {
                    if (!b.get(7, rep)) return false;
                    rep += 11;
                }
                if (i + rep > hlit + hdist) return false;
                while (rep--) lengths[i++] = uint8_t(v);
            }
            if (!codes(b, out, start, cap, Code(lengths, int(hlit)), Code(lengths + hlit, int(hdist)))) return false;
        } else {
            return false;
        }
        if (final) return true;
    }
}

}  // namespace reference
