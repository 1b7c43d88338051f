// The table of crafted ZIP archives, each with whether the member reader
// must accept it: shared by the archive reader's tests and by every reader
// built on it (the sky mapper's mask files), so each is checked against the
// same hostile inputs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "archive_builders.h"
#include "codec/checksums.h"
#include "codec/npz_reader.h"

namespace archivetest {

// A member holding data stored as is, with its CRC.
inline ZipEntry storedEntry(const std::string& name, const Bytes& data) {
    ZipEntry e;
    e.name = name;
    e.data = data;
    // The CRC is taken over the plain data, so deflatedEntry can keep it when it replaces the data
    // by a compressed stream.
    e.crc = qv::crc32Of(data.data(), int64_t(data.size()));
    e.uncompressed = uint32_t(data.size());
    return e;
}

// A member deflated as stored DEFLATE blocks of at most 65,535 bytes (method 8).
inline ZipEntry deflatedEntry(const std::string& name, const Bytes& data) {
    ZipEntry e = storedEntry(name, data);
    archivetest::BitWriter w;
    size_t at = 0;
    // The body runs at least once, so empty data still yields one final block of length 0.
    do {
        const size_t n = std::min<size_t>(65535, data.size() - at);
        w.stored(at + n == data.size(), Bytes(data.begin() + long(at), data.begin() + long(at + n)));
        at += n;
    } while (at < data.size());
    e.data = w.bytes;
    e.method = 8;
    return e;
}

inline Bytes someBytes(size_t n, uint8_t seed) {
    Bytes b(n);
    // The i / 7 term breaks the period of 256 that i * 31 has alone: byte 256 is 36 above byte 0,
    // so data read from a wrong place is likely to show.
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 31 + i / 7);
    return b;
}

// Builds a ZIP64 extra record: id 1, the size, then the 64-bit values. A declaredSize of 0 or more
// replaces only the size field, so a record can claim more than it holds; two values otherwise
// declare 16.
inline Bytes zip64Record(std::initializer_list<uint64_t> values, int declaredSize = -1) {
    Bytes r;
    archivetest::put16(r, 1);
    archivetest::put16(r, declaredSize < 0 ? uint32_t(values.size() * 8) : uint32_t(declaredSize));
    for (uint64_t v : values) archivetest::put64(r, v);
    return r;
}

// The two members every case is built from (the first stored, the second
// deflated); a reader that looks for one member name can put its own names
// and contents here.
struct ZipCaseMembers {
    std::string nameA = "a.npy";
    Bytes a = someBytes(600, 1);
    std::string nameB = "b";
    Bytes b = someBytes(700, 2);
};

// For a refused archive, members stays 0. maxTotal is the cap on the summed output that the reader
// is to be given for this case.
struct ZipCase {
    const char* what;
    Bytes archive;
    bool ok;
    size_t members = 0;
    uint64_t maxTotal = qv::kNpzMaxOutput;
};

// Cases in one block share an entry or options object, so a field set for one case stays set for
// the next unless it is assigned again. Own members must total more than 1000 and at most 1300
// bytes, or the two cap cases at the end no longer hold.
inline std::vector<ZipCase> zipCases(const ZipCaseMembers& m = {}) {
    std::vector<ZipCase> cases;
    const Bytes& a = m.a;
    const Bytes& b = m.b;
    const ZipEntry sa = storedEntry(m.nameA, a), db = deflatedEntry(m.nameB, b);
    cases.push_back({"stored and deflated members", archivetest::zipArchive({sa, db}), true, 2});
    cases.push_back({"end record without entries", archivetest::zipArchive({}), true, 0});
    {
        ZipOptions o;
        // This is 4464 characters, so the end record lies well before the last 22 bytes of the
        // archive.
        o.comment = std::string(70000 % 65536, 'c');
        cases.push_back({"long archive comment", archivetest::zipArchive({sa}, o), true, 1});
    }
    {
        Bytes z = archivetest::zipArchive({sa});
        // An end record without a comment takes 22 bytes: the first case keeps one byte too few,
        // the second removes exactly that record.
        cases.push_back({"shorter than an end record", Bytes(z.end() - 21, z.end()), false});
        cases.push_back({"no end record", Bytes(z.begin(), z.end() - 22), false});
    }
    {
        ZipOptions o;
        // Cuts the directory 3 bytes into the first entry's name, after the 46 fixed bytes, while
        // the count still promises two entries.
        o.truncateDirectoryTo = 46 + 3;
        o.entryCount = 2;
        cases.push_back({"truncated central directory", archivetest::zipArchive({sa, db}, o), false});
    }
    {
        ZipOptions o;
        o.entryCount = 65535;
        cases.push_back({"entry count far above the directory", archivetest::zipArchive({sa, db}, o), false});
    }
    {
        ZipOptions o;
        o.directoryOffset = 0x7FFFFFF0;
        cases.push_back({"directory offset past the end", archivetest::zipArchive({sa}, o), false});
        o.directoryOffset = 0xFFFFFFFF;
        cases.push_back({"directory offset at the 32-bit limit", archivetest::zipArchive({sa}, o), false});
    }
    {
        ZipEntry e = sa;
        e.overrideOffset = true;
        e.centralOffset = 0xFFFFFFF0;
        cases.push_back({"local header offset past the end", archivetest::zipArchive({e}), false});
        // Offset 10 is inside the archive but in the middle of the first local header, so no
        // signature starts there.
        e.centralOffset = 10;
        cases.push_back({"local header offset without a signature", archivetest::zipArchive({e}), false});
    }
    {
        ZipEntry e = sa;
        e.name = std::string(200, 'n');
        Bytes z = archivetest::zipArchive({e});
        // The name in the directory claims more bytes than remain before the end record.
        const size_t cd = z.size() - 22 - 46 - 200;
        // Bytes 28 and 29 of a directory entry hold the name length; both set to 0xFF claim 65,535
        // bytes where 200 are present.
        z[cd + 28] = 0xFF;
        z[cd + 29] = 0xFF;
        cases.push_back({"name length past the end", z, false});
    }
    {
        ZipEntry e = sa;
        e.overrideSizes = true;
        // All ones in a 32-bit size sends the reader to the ZIP64 record, which holds the
        // uncompressed size first and the compressed size second. These overrides stay in force
        // for the six cases of this block; only the record changes.
        e.centralCompressed = 0xFFFFFFFF;
        e.centralUncompressed = 0xFFFFFFFF;
        e.centralExtra = zip64Record({a.size(), a.size()});
        cases.push_back({"ZIP64 sizes", archivetest::zipArchive({e}), true, 1});
        // Adding 2^64 - 1 to an offset wraps round to one less than the offset, so a bounds check
        // on the sum alone would pass.
        e.centralExtra = zip64Record({a.size(), ~uint64_t(0)});
        cases.push_back({"ZIP64 compressed size that overflows", archivetest::zipArchive({e}), false});
        e.centralExtra = zip64Record({~uint64_t(0) - 5, a.size()});
        cases.push_back({"ZIP64 uncompressed size that overflows", archivetest::zipArchive({e}), false});
        e.centralExtra = zip64Record({a.size(), a.size()}, 4000);
        cases.push_back({"ZIP64 record longer than the extra field", archivetest::zipArchive({e}), false});
        // Both sizes are escaped but the record has room for only the first.
        e.centralExtra = zip64Record({a.size()});
        cases.push_back({"ZIP64 record too short for its values", archivetest::zipArchive({e}), false});
        e.centralExtra.clear();
        cases.push_back({"escaped sizes without a ZIP64 record", archivetest::zipArchive({e}), false});
    }
    {
        ZipEntry e = sa;
        e.overrideOffset = true;
        e.centralOffset = 0xFFFFFFFF;
        // The offset is 2^64 - 11; adding the 30 bytes of a local header wraps to 19, which looks
        // like a place inside the archive.
        e.centralExtra = zip64Record({~uint64_t(0) - 10});
        cases.push_back({"ZIP64 local offset that overflows", archivetest::zipArchive({e}), false});
        // The counterpart that must be accepted: the record gives the member's true offset, 0.
        e.centralExtra = zip64Record({0});
        cases.push_back({"ZIP64 local offset", archivetest::zipArchive({e}), true, 1});
    }
    {
        ZipEntry e = db;
        e.flags = 1;
        cases.push_back({"encrypted member", archivetest::zipArchive({e}), false});
        // Starting again from an unchanged member keeps each case to one defect.
        e = sa;
        e.method = 12;
        cases.push_back({"unknown method", archivetest::zipArchive({e}), false});
        e = sa;
        // A stored member's two sizes must agree, here 600 against 601.
        e.uncompressed = uint32_t(a.size() + 1);
        cases.push_back({"stored member with another uncompressed size", archivetest::zipArchive({e}), false});
        e = db;
        e.uncompressed = uint32_t(b.size() + 1);
        cases.push_back({"deflated member shorter than declared", archivetest::zipArchive({e}), false});
        e = db;
        e.crc ^= 1;
        cases.push_back({"wrong CRC-32", archivetest::zipArchive({e}), false});
        e = db;
        e.data.resize(e.data.size() - 1);
        cases.push_back({"deflate stream cut short", archivetest::zipArchive({e}), false});
        e = sa;
        e.data.push_back(0);
        e.overrideSizes = true;
        e.centralCompressed = 0x7FFFFFFF;
        e.centralUncompressed = 0x7FFFFFFF;
        cases.push_back({"data past the end", archivetest::zipArchive({e}), false});
    }
    {
        // A small member that inflates to 100 MB while declaring 1 KB.
        archivetest::BitWriter w;
        // One literal and 400,000 copies of 258 bytes at distance 1 give 103,200,001 bytes from a
        // single fixed-code block, against 1024 declared.
        w.header(true, 1);
        w.fixedSymbol(0);
        for (int i = 0; i < 400000; ++i) w.fixedCopy(258, 1);
        w.fixedSymbol(256);
        ZipEntry e;
        e.name = "bomb.npy";
        e.data = w.bytes;
        e.method = 8;
        e.uncompressed = 1024;
        cases.push_back({"member inflating far past its declared size", archivetest::zipArchive({e}), false});
    }
    // The default members hold 600 + 700 = 1300 bytes: a cap of 1000 refuses the second one, and a
    // cap of exactly 1300 must still accept both.
    cases.push_back({"members past the archive cap", archivetest::zipArchive({sa, db}), false, 0, 1000});
    cases.push_back({"members within the archive cap", archivetest::zipArchive({sa, db}), true, 2, 1300});
    return cases;
}

}  // namespace archivetest
