// Builders for crafted inputs of the archive reader tests and the fuzz seed
// corpora: a DEFLATE bit writer with the fixed codes, NPY images with any
// header text, and ZIP archives whose every field can be set by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace archivetest {

using Bytes = std::vector<uint8_t>;

// Writes DEFLATE bits: plain values least significant bit first, Huffman
// codes most significant bit first.
struct BitWriter {
    Bytes bytes;
    int used = 0;  // bits used in the last byte

    void bits(uint32_t value, int n) {
        for (int i = 0; i < n; ++i) bit((value >> i) & 1);
    }
    void code(uint32_t code, int n) {
        for (int i = n - 1; i >= 0; --i) bit((code >> i) & 1);
    }
    void bit(uint32_t b) {
        if (used == 0) bytes.push_back(0);
        bytes.back() |= uint8_t(b << used);
        used = (used + 1) & 7;
    }
    void alignToByte() { used = 0; }
    void byte(uint8_t b) {
        alignToByte();
        bytes.push_back(b);
    }

    // A block header: final flag and block type.
    void header(bool final, int type) {
        bits(final ? 1 : 0, 1);
        bits(uint32_t(type), 2);
    }
    // A literal/length symbol (0..287) with the fixed code.
    void fixedSymbol(int s) {
        if (s < 144) code(0x30 + s, 8);
        else if (s < 256) code(0x190 + s - 144, 9);
        else if (s < 280) code(s - 256, 7);
        else code(0xC0 + s - 280, 8);
    }
    // A copy of length 3..258 from distance 1..32768 with the fixed codes.
    void fixedCopy(int length, int distance) {
        static const int lbase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const int lextra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static const int dbase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,    49,    65,    97,    129,
                                      193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static const int dextra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        int l = 28;
        while (lbase[l] > length) --l;
        fixedSymbol(257 + l);
        bits(uint32_t(length - lbase[l]), lextra[l]);
        int d = 29;
        while (dbase[d] > distance) --d;
        code(uint32_t(d), 5);
        bits(uint32_t(distance - dbase[d]), dextra[d]);
    }
    // A stored block holding data (LEN and its complement given apart so a
    // test can break the complement).
    void stored(bool final, const Bytes& data, uint16_t nlen) {
        header(final, 0);
        alignToByte();
        uint16_t len = uint16_t(data.size());
        bytes.push_back(uint8_t(len));
        bytes.push_back(uint8_t(len >> 8));
        bytes.push_back(uint8_t(nlen));
        bytes.push_back(uint8_t(nlen >> 8));
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    void stored(bool final, const Bytes& data) { stored(final, data, uint16_t(~data.size())); }
};

inline void put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
inline void put64(Bytes& b, uint64_t v) {
    put32(b, uint32_t(v));
    put32(b, uint32_t(v >> 32));
}

// An NPY image: magic, version, the header text as given (padded with blanks
// and a newline to a multiple of 64 when pad is set), then data.
inline Bytes npyImage(const std::string& header, const Bytes& data, int major = 1, bool pad = true) {
    std::string h = header;
    const size_t prefix = major == 1 ? 10 : 12;
    if (pad) {
        while ((prefix + h.size() + 1) % 64 != 0) h += ' ';
        h += '\n';
    }
    Bytes out = {0x93, 'N', 'U', 'M', 'P', 'Y', uint8_t(major), 0};
    if (major == 1) put16(out, uint32_t(h.size()));
    else put32(out, uint32_t(h.size()));
    out.insert(out.end(), h.begin(), h.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline Bytes f8Data(const std::vector<double>& values) {
    Bytes out(values.size() * 8);
    for (size_t i = 0; i < values.size(); ++i) {
        uint64_t bits;
        static_assert(sizeof bits == sizeof values[i]);
        __builtin_memcpy(&bits, &values[i], 8);
        for (int k = 0; k < 8; ++k) out[i * 8 + k] = uint8_t(bits >> (8 * k));
    }
    return out;
}

// One ZIP member as written; every field may be overridden to craft faults.
struct ZipEntry {
    std::string name;
    Bytes data;            // the bytes stored in the archive (already compressed for method 8)
    uint32_t crc = 0;
    uint32_t uncompressed = 0;
    uint16_t method = 0;
    uint16_t flags = 0;
    Bytes centralExtra;    // extra field of the central-directory entry
    Bytes localExtra;
    // Central-directory overrides (used when set).
    bool overrideSizes = false;
    uint32_t centralCompressed = 0, centralUncompressed = 0, centralOffset = 0;
    bool overrideOffset = false;
};

struct ZipOptions {
    int64_t entryCount = -1;          // -1: the number of entries
    int64_t directoryOffset = -1;     // -1: where it is
    std::string comment;
    size_t truncateDirectoryTo = SIZE_MAX;  // keep only this many bytes of the directory
};

inline Bytes zipArchive(const std::vector<ZipEntry>& entries, const ZipOptions& options = {}) {
    Bytes out;
    std::vector<uint32_t> offsets;
    for (const ZipEntry& e : entries) {
        offsets.push_back(uint32_t(out.size()));
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, e.flags);
        put16(out, e.method);
        put32(out, 0);
        put32(out, e.crc);
        put32(out, uint32_t(e.data.size()));
        put32(out, e.uncompressed);
        put16(out, uint32_t(e.name.size()));
        put16(out, uint32_t(e.localExtra.size()));
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.localExtra.begin(), e.localExtra.end());
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    const size_t directory = out.size();
    Bytes cd;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ZipEntry& e = entries[i];
        put32(cd, 0x02014b50);
        put16(cd, 20);
        put16(cd, 20);
        put16(cd, e.flags);
        put16(cd, e.method);
        put32(cd, 0);
        put32(cd, e.crc);
        put32(cd, e.overrideSizes ? e.centralCompressed : uint32_t(e.data.size()));
        put32(cd, e.overrideSizes ? e.centralUncompressed : e.uncompressed);
        put16(cd, uint32_t(e.name.size()));
        put16(cd, uint32_t(e.centralExtra.size()));
        put16(cd, 0);
        put16(cd, 0);
        put16(cd, 0);
        put32(cd, 0);
        put32(cd, e.overrideOffset ? e.centralOffset : offsets[i]);
        cd.insert(cd.end(), e.name.begin(), e.name.end());
        cd.insert(cd.end(), e.centralExtra.begin(), e.centralExtra.end());
    }
    if (options.truncateDirectoryTo < cd.size()) cd.resize(options.truncateDirectoryTo);
    out.insert(out.end(), cd.begin(), cd.end());
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    const uint32_t count = options.entryCount < 0 ? uint32_t(entries.size()) : uint32_t(options.entryCount);
    put16(out, count);
    put16(out, count);
    put32(out, uint32_t(cd.size()));
    put32(out, options.directoryOffset < 0 ? uint32_t(directory) : uint32_t(options.directoryOffset));
    put16(out, uint32_t(options.comment.size()));
    out.insert(out.end(), options.comment.begin(), options.comment.end());
    return out;
}

}  // namespace archivetest
