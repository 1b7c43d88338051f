// ZIP container reading for NPZ archives.
#include "codec/npz_reader.h"

#include <algorithm>
#include <new>

#include "codec/checksums.h"
#include "codec/inflate.h"
#include "runtime/bytes.h"
#include "runtime/files.h"

namespace qv {

namespace {

constexpr uint32_t kEndRecordSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint64_t kEndRecordSize = 22;
constexpr uint64_t kCentralSize = 46;
constexpr uint64_t kLocalSize = 30;
constexpr uint32_t kEscape32 = 0xFFFFFFFF;
constexpr uint16_t kZip64ExtraId = 1;
// No DEFLATE stream expands more than this many times (258 bytes from two
// one-bit codes), so a hint of compressed size times this never undershoots.
constexpr uint64_t kMaxInflateRatio = 1032;

// The last end-of-central-directory signature in the file (searched backwards
// from the last position a whole record fits); -1 when there is none.
int64_t findEndRecord(std::span<const uint8_t> file) {
    for (uint64_t p = file.size() - kEndRecordSize + 1; p-- > 0;) {
        if (file[p] != 0x50) continue;
        uint32_t signature = 0;
        if (readU32LE(file, p, &signature) && signature == kEndRecordSignature) return int64_t(p);
    }
    return -1;
}

// The sizes and local-header offset of one central-directory entry, replaced
// by their 64-bit forms from a ZIP64 extra record where the 32-bit field holds
// the escape value. False when a record or a value runs past the extra field.
struct EntrySizes {
    uint64_t compressed;
    uint64_t uncompressed;
    uint64_t localOffset;
};

bool applyZip64(std::span<const uint8_t> extra, uint32_t compressed32, uint32_t uncompressed32,
                uint32_t local32, EntrySizes& sizes) {
    uint64_t q = 0;
    while (rangeInside(extra.size(), q, 4)) {
        uint16_t id = 0, size = 0;
        readU16LE(extra, q, &id);
        readU16LE(extra, q + 2, &size);
        if (!rangeInside(extra.size(), q + 4, size)) return false;
        if (id == kZip64ExtraId) {
            std::span<const uint8_t> data = extra.subspan(size_t(q + 4), size);
            uint64_t at = 0;
            const struct {
                uint32_t field;
                uint64_t* target;
            } order[3] = {{uncompressed32, &sizes.uncompressed},
                          {compressed32, &sizes.compressed},
                          {local32, &sizes.localOffset}};
            for (const auto& o : order) {
                if (o.field != kEscape32) continue;
                if (!readU64LE(data, at, o.target)) return false;
                at += 8;
            }
        }
        q += 4 + uint64_t(size);
    }
    return true;
}

// One central-directory entry that passed the structural checks.
struct ZipEntry {
    std::string_view name;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint64_t compressed = 0;
    uint64_t uncompressed = 0;
    uint64_t dataStart = 0;
};

// Checks every central-directory entry against the file (offsets, lengths,
// local headers, encryption, method) without decoding any member, and lists
// them in directory order.
bool listEntries(std::span<const uint8_t> file, std::vector<ZipEntry>& entries) {
    const uint64_t n = file.size();
    if (n < kEndRecordSize) return false;
    const int64_t end = findEndRecord(file);
    if (end < 0) return false;
    uint16_t total = 0;
    uint32_t directory = 0;
    if (!readU16LE(file, uint64_t(end) + 10, &total) || !readU32LE(file, uint64_t(end) + 16, &directory))
        return false;
    uint64_t pos = directory;
    for (uint32_t k = 0; k < total; ++k) {
        uint32_t signature = 0;
        if (!rangeInside(n, pos, kCentralSize) || !readU32LE(file, pos, &signature) ||
            signature != kCentralSignature)
            return false;
        uint16_t flags = 0, method = 0, nameLength = 0, extraLength = 0, commentLength = 0;
        uint32_t crc = 0, compressed32 = 0, uncompressed32 = 0, local32 = 0;
        readU16LE(file, pos + 8, &flags);
        readU16LE(file, pos + 10, &method);
        readU32LE(file, pos + 16, &crc);
        readU32LE(file, pos + 20, &compressed32);
        readU32LE(file, pos + 24, &uncompressed32);
        readU16LE(file, pos + 28, &nameLength);
        readU16LE(file, pos + 30, &extraLength);
        readU16LE(file, pos + 32, &commentLength);
        readU32LE(file, pos + 42, &local32);
        const uint64_t variable = uint64_t(nameLength) + extraLength + commentLength;
        if (!rangeInside(n, pos + kCentralSize, variable)) return false;
        if ((flags & 1) != 0) return false;  // encrypted
        if (method != 0 && method != 8) return false;

        EntrySizes sizes{compressed32, uncompressed32, local32};
        const bool escaped = compressed32 == kEscape32 || uncompressed32 == kEscape32 || local32 == kEscape32;
        if (escaped && extraLength >= 4 &&
            !applyZip64(file.subspan(size_t(pos + kCentralSize + nameLength), extraLength), compressed32,
                        uncompressed32, local32, sizes))
            return false;

        uint16_t localFlags = 0, localName = 0, localExtra = 0;
        if (!rangeInside(n, sizes.localOffset, kLocalSize) || !readU32LE(file, sizes.localOffset, &signature) ||
            signature != kLocalSignature)
            return false;
        readU16LE(file, sizes.localOffset + 6, &localFlags);
        readU16LE(file, sizes.localOffset + 26, &localName);
        readU16LE(file, sizes.localOffset + 28, &localExtra);
        if ((localFlags & 1) != 0) return false;
        const uint64_t dataStart = sizes.localOffset + kLocalSize + localName + localExtra;
        if (!rangeInside(n, dataStart, sizes.compressed)) return false;
        // A stored member holds its bytes as they are.
        if (method == 0 && sizes.compressed != sizes.uncompressed) return false;

        ZipEntry entry;
        entry.name = std::string_view(reinterpret_cast<const char*>(file.data() + pos + kCentralSize), nameLength);
        entry.method = method;
        entry.crc = crc;
        entry.compressed = sizes.compressed;
        entry.uncompressed = sizes.uncompressed;
        entry.dataStart = dataStart;
        entries.push_back(entry);
        pos += kCentralSize + variable;
    }
    return true;
}

// Hands one member's bytes to sink in order. True when the member is exactly
// its declared size and passes its CRC-32; false for a damaged member and
// when the sink stops the decoding (the sink then knows why).
bool streamMember(std::span<const uint8_t> file, const ZipEntry& e, const InflateSink& sink) {
    const std::span<const uint8_t> data = file.subspan(size_t(e.dataStart), size_t(e.compressed));
    uint32_t crc = 0;
    uint64_t produced = 0;
    const InflateSink checked = [&](std::span<const uint8_t> piece) {
        crc = crc32Update(crc, piece.data(), int64_t(piece.size()));
        produced += piece.size();
        return sink(piece);
    };
    if (e.method == 0) {
        if (!data.empty() && !checked(data)) return false;
    } else if (!inflateRawTo(data.data(), int64_t(data.size()), checked, e.uncompressed)) {
        return false;
    }
    return produced == e.uncompressed && crc == e.crc;
}

// The request a member answers: the first one whose name it carries, with or
// without ".npy"; -1 for none.
int64_t requestOf(std::string_view stored, std::span<const NpzRequest> requests) {
    for (size_t k = 0; k < requests.size(); ++k) {
        const std::string_view name = requests[k].name;
        const bool withEnding = stored.size() == name.size() + 4 && stored.substr(0, name.size()) == name &&
                                stored.substr(name.size()) == ".npy";
        if (withEnding || stored == name) return int64_t(k);
    }
    return -1;
}

// Decodes one requested member while it streams: the header is read as soon
// as it is whole and checked against the rule, and of the data only what the
// rule lets the program use is kept.
struct MemberDecoder {
    const NpyRule& rule;
    NpzArray& result;
    ByteArray kept{};
    uint64_t received = 0;
    uint64_t keep = 0;  // bytes kept at most, once the header is read
    uint64_t sizeBound = 0;  // the most bytes the member can inflate to (its declared size, bounded by its ratio)
    bool headerRead = false;
    NpyHeader header{};

    // False stops the member: its header is damaged or refused.
    bool take(std::span<const uint8_t> piece) {
        received += piece.size();
        while (!headerRead) {
            uint64_t needed = 0;
            const NpyHeaderRead read = readNpyHeader(kept, header, needed);
            if (read == NpyHeaderRead::Damaged || (read == NpyHeaderRead::Short && needed <= kept.size()))
                return stop(NpzArrayStatus::Undecodable);
            if (read == NpyHeaderRead::Ok) {
                if (!acceptHeader()) return false;
                break;
            }
            if (piece.empty()) return true;
            const size_t part = size_t(std::min<uint64_t>(needed - kept.size(), piece.size()));
            kept.insert(kept.end(), piece.begin(), piece.begin() + std::ptrdiff_t(part));
            piece = piece.subspan(part);
        }
        // The header ends exactly where kept does, so keep >= kept.size().
        const size_t part = size_t(std::min<uint64_t>(keep - kept.size(), piece.size()));
        kept.insert(kept.end(), piece.begin(), piece.begin() + std::ptrdiff_t(part));
        return true;
    }

    bool acceptHeader() {
        headerRead = true;
        if (rule.fits != nullptr && !rule.fits(header.shape, header.count)) {
            result.array.descr = header.descr;
            result.array.shape = header.shape;
            return stop(NpzArrayStatus::Refused);
        }
        keep = npyBytesUsed(header, rule.maxValues);
        // Room for all that is kept at once, so it is never copied on the way.
        kept.reserve(size_t(std::min(keep, sizeBound)));
        return true;
    }

    bool stop(NpzArrayStatus status) {
        result.status = status;
        return false;
    }

    // After the whole member went through take.
    void finish() {
        if (!headerRead) {  // the member ends inside its header
            result.status = NpzArrayStatus::Undecodable;
            return;
        }
        const std::span<const uint8_t> data = std::span<const uint8_t>(kept).subspan(size_t(header.dataStart));
        result.status = decodeNpyData(header, data, received - header.dataStart, rule.maxValues, result.array)
                            ? NpzArrayStatus::Read
                            : NpzArrayStatus::Undecodable;
    }
};

// Decodes the requested members of the archive into arrays (reset first).
bool readRequested(std::span<const uint8_t> file, std::span<const NpzRequest> requests,
                   std::vector<NpzArray>& arrays, uint64_t maxTotal) {
    arrays.assign(requests.size(), NpzArray{});
    std::vector<ZipEntry> entries;
    if (!listEntries(file, entries)) return false;
    const uint64_t budget = std::min(maxTotal, kNpzMaxOutput);
    uint64_t produced = 0;
    for (const ZipEntry& e : entries) {
        const int64_t k = requestOf(e.name, requests);
        // Members nobody asked for, and later members of a name already met,
        // are never decoded.
        if (k < 0 || arrays[size_t(k)].status != NpzArrayStatus::Absent) continue;
        if (e.uncompressed > budget - produced) return false;
        produced += e.uncompressed;
        NpzArray& result = arrays[size_t(k)];
        MemberDecoder decoder{.rule = requests[size_t(k)].rule,
                              .result = result,
                              .sizeBound = std::min<uint64_t>(e.uncompressed, e.compressed * kMaxInflateRatio)};
        const bool whole = streamMember(file, e, [&](std::span<const uint8_t> piece) { return decoder.take(piece); });
        if (result.status == NpzArrayStatus::Refused || result.status == NpzArrayStatus::Undecodable) continue;
        if (!whole) return false;
        decoder.finish();
    }
    return true;
}

}  // namespace

bool readNpzArraysFromBytes(std::span<const uint8_t> file, std::span<const NpzRequest> requests,
                            std::vector<NpzArray>& arrays, uint64_t maxTotal) {
    try {
        return readRequested(file, requests, arrays, maxTotal);
    } catch (const std::bad_alloc&) {
        arrays.assign(requests.size(), NpzArray{});
        return false;
    }
}

bool readNpzArrays(const String& path, std::span<const NpzRequest> requests, std::vector<NpzArray>& arrays) {
    String file;
    if (!readWholeFile(path, file)) {
        arrays.assign(requests.size(), NpzArray{});
        return false;
    }
    return readNpzArraysFromBytes(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(file.data()), file.size()), requests, arrays);
}

bool readNpzMembersFromBytes(std::span<const uint8_t> file, std::vector<NpzMember>& members, uint64_t maxTotal) {
    std::vector<ZipEntry> entries;
    if (!listEntries(file, entries)) return false;
    const uint64_t budget = std::min(maxTotal, kNpzMaxOutput);
    uint64_t produced = 0;
    for (const ZipEntry& e : entries) {
        if (e.uncompressed > budget - produced) return false;
        produced += e.uncompressed;
        NpzMember member;
        member.name.assign(e.name);
        member.data.reserve(size_t(std::min<uint64_t>(e.uncompressed, e.compressed * kMaxInflateRatio)));
        if (!streamMember(file, e, [&](std::span<const uint8_t> piece) {
                member.data.insert(member.data.end(), piece.begin(), piece.end());
                return true;
            }))
            return false;
        members.push_back(std::move(member));
    }
    return true;
}

bool readNpzMembers(const String& path, std::vector<NpzMember>& members) {
    String file;
    if (!readWholeFile(path, file)) return false;
    return readNpzMembersFromBytes(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(file.data()), file.size()), members);
}

}  // namespace qv
