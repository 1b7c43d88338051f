// ZIP container reading for NPZ archives.
#include "explorer_common/npz_reader.h"

#include <algorithm>

#include "explorer_common/inflate.h"
#include "plot/png.h"
#include "runtime/bytes.h"
#include "runtime/files.h"

namespace qv {

namespace {

constexpr uint32_t kEndRecordSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
// Fixed parts only; names, extra fields and comments follow them and are not counted here.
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
    // Needs at least kEndRecordSize bytes, or the unsigned subtraction wraps; the caller checks
    // this. The decrement happens inside the test, so a 22-byte file starts with p = 1 and
    // examines position 0 once.
    for (uint64_t p = file.size() - kEndRecordSize + 1; p-- > 0;) {
        // The signature is stored low byte first, so this one-byte test skips most positions
        // without a full read.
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
    // Walks the records, each a 2-byte id and a 2-byte size followed by its data. Fewer than 4
    // bytes left over at the end are ignored, and records with other ids are stepped over.
    while (rangeInside(extra.size(), q, 4)) {
        uint16_t id = 0, size = 0;
        readU16LE(extra, q, &id);
        readU16LE(extra, q + 2, &size);
        if (!rangeInside(extra.size(), q + 4, size)) return false;
        if (id == kZip64ExtraId) {
            std::span<const uint8_t> data = extra.subspan(size_t(q + 4), size);
            uint64_t at = 0;
            // A ZIP64 record holds 8-byte values only for the escaped fields, in this fixed order,
            // so the position moves on only when one is taken. With uncompressed32 and local32
            // escaped but compressed32 not, the uncompressed size is at byte 0 and the offset at
            // byte 8.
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

// Decodes one member's data into bytes: exactly `uncompressed` bytes whose
// CRC-32 is crc.
bool memberBytes(std::span<const uint8_t> data, uint16_t method, uint64_t uncompressed, uint32_t crc,
                 ByteArray& bytes) {
    if (method == 0) {
        if (data.size() != uncompressed) return false;
        bytes.assign(data.begin(), data.end());
    } else {
        // The declared size is not yet proven, so the reservation is also capped by what the input
        // could expand to: 100 compressed bytes reserve at most 103200, whatever the header
        // claims.
        bytes.reserve(size_t(std::min<uint64_t>(uncompressed, uint64_t(data.size()) * kMaxInflateRatio)));
        if (!inflateRaw(data.data(), int64_t(data.size()), bytes, uncompressed)) return false;
        if (bytes.size() != uncompressed) return false;
    }
    return crc32Of(bytes.data(), int64_t(bytes.size())) == crc;
}

}  // namespace

bool readNpzMembersFromBytes(std::span<const uint8_t> file, std::vector<NpzMember>& members, uint64_t maxTotal) {
    const uint64_t n = file.size();
    // Also the precondition of findEndRecord.
    if (n < kEndRecordSize) return false;
    const int64_t end = findEndRecord(file);
    if (end < 0) return false;
    uint16_t total = 0;
    uint32_t directory = 0;
    if (!readU16LE(file, uint64_t(end) + 10, &total) || !readU32LE(file, uint64_t(end) + 16, &directory))
        return false;
    if (total == 0) return true;

    // From here produced never exceeds budget, because each member passes the size test below
    // before it is added.
    const uint64_t budget = std::min(maxTotal, kNpzMaxOutput);
    uint64_t produced = 0;
    uint64_t pos = directory;
    for (uint32_t k = 0; k < total; ++k) {
        uint32_t signature = 0;
        if (!rangeInside(n, pos, kCentralSize) || !readU32LE(file, pos, &signature) ||
            signature != kCentralSignature)
            return false;
        uint16_t flags = 0, method = 0, nameLength = 0, extraLength = 0, commentLength = 0;
        uint32_t crc = 0, compressed32 = 0, uncompressed32 = 0, local32 = 0;
        // The results of these reads can be ignored: the range test above covers all 46 bytes, and
        // the last field ends at 42 + 4 = 46.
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

        // The 32-bit values stand unless a ZIP64 record replaces them. An escape value with no
        // such record stays 4294967295 as a plain number and must pass the same range tests as any
        // other.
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
        // The local header has its own name and extra lengths, which may differ from those in the
        // central directory, so the data start has to be computed from these.
        const uint64_t dataStart = sizes.localOffset + kLocalSize + localName + localExtra;
        if (!rangeInside(n, dataStart, sizes.compressed)) return false;
        // Written as a subtraction because a 64-bit declared size could overflow a sum. With a
        // budget of 100 and 60 produced, a member of 50 fails against the remaining 40. Testing
        // before decoding also means an oversized member costs no work.
        if (sizes.uncompressed > budget - produced) return false;

        NpzMember member;
        member.name.assign(reinterpret_cast<const char*>(file.data() + pos + kCentralSize), nameLength);
        if (!memberBytes(file.subspan(size_t(dataStart), size_t(sizes.compressed)), method, sizes.uncompressed, crc,
                         member.data))
            return false;
        // The declared size equals the bytes held, as memberBytes has just confirmed.
        produced += sizes.uncompressed;
        members.push_back(std::move(member));
        // Steps over the fixed part and the three variable fields to the next entry. If the count
        // promises more entries than exist, the range or signature test at the top of the loop
        // fails.
        pos += kCentralSize + variable;
    }
    return true;
}

bool readNpzMembers(const String& path, std::vector<NpzMember>& members) {
    String file;
    if (!readWholeFile(path, file)) return false;
    // The span only borrows file, but the members own copies of their names and data, so they
    // outlive this buffer.
    return readNpzMembersFromBytes(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(file.data()), file.size()), members);
}

}  // namespace qv
