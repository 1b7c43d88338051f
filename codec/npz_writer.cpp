/*
 * Builds a ZIP archive in memory and writes it out in one go. Every image is deflated first,
 * because the layout check and the headers need the packed sizes before any byte is placed. A
 * second pass then appends local headers and data to the output while it collects the matching
 * central records in a separate buffer, which follows the last member and is closed by the end
 * record.
 */
#include "codec/npz_writer.h"

#include "codec/checksums.h"
#include "codec/deflate.h"
#include "runtime/bytes.h"
#include "runtime/files.h"

namespace qv {

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr uint32_t kEndRecordSignature = 0x06054B50;
constexpr uint16_t kZipVersion = 20;
constexpr uint16_t kMethodDeflate = 8;
constexpr uint16_t kDosDate = 0x5C21;  // 1 January, year field 46
constexpr int32_t kArchiveDeflateEffort = 2;

constexpr uint64_t kLocalHeaderBytes = 30;
constexpr uint64_t kCentralHeaderBytes = 46;
constexpr uint64_t kField32 = uint64_t(1) << 32;  // first value a 32-bit field can not hold
constexpr uint64_t kField16 = uint64_t(1) << 16;

// total += add when the result stays below kField32; false otherwise. Both
// are below kField32 on entry, so the sum can not wrap.
bool addBelow32(uint64_t& total, uint64_t add) {
    if (add >= kField32 || total + add >= kField32) return false;
    total += add;
    return true;
}

}  // namespace

bool npzLayoutFits(std::span<const NpzStoredSize> members) {
    // The end record counts members in 16 bits, so 65535 is the largest count accepted.
    if (members.size() >= kField16) return false;
    uint64_t offset = 0;     // of the next local header, then of the central directory
    uint64_t directory = 0;  // size of the central directory
    for (const NpzStoredSize& member : members) {
        if (member.nameBytes >= kField16 || member.imageBytes >= kField32 || member.packedBytes >= kField32)
            return false;
        // This member's local header starts at offset, which is below 2^32 here.
        if (!addBelow32(offset, kLocalHeaderBytes) || !addBelow32(offset, member.nameBytes) ||
            !addBelow32(offset, member.packedBytes))
            return false;
        // The name is stored a second time in the central record. A 9-byte name with 100 packed
        // bytes adds 30 + 9 + 100 = 139 to offset and 46 + 9 = 55 to directory.
        if (!addBelow32(directory, kCentralHeaderBytes) || !addBelow32(directory, member.nameBytes)) return false;
    }
    // After the last member offset is where the central directory starts, so that field has been
    // checked too.
    return true;
}

bool npzArchiveBytes(const std::vector<NpzMember>& members, ByteArray& out) {
    out.clear();
    // All packed images are held until the archive is assembled, so peak memory covers them as
    // well as the output.
    std::vector<ByteArray> packedImages(members.size());
    std::vector<NpzStoredSize> sizes(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        const ByteArray& image = members[i].data;
        deflateFixed(image.data(), int64_t(image.size()), packedImages[i], kArchiveDeflateEffort);
        // The 4 stands for ".npy" and must agree with the name built in the second pass, or the
        // check would measure another layout.
        sizes[i] = {uint64_t(members[i].name.size()) + 4, uint64_t(image.size()), uint64_t(packedImages[i].size())};
    }
    // This has to come before the second pass, whose casts to 32 and 16 bits rely on it.
    if (!npzLayoutFits(sizes)) return false;
    ByteArray directory;
    for (size_t i = 0; i < members.size(); ++i) {
        const NpzMember& member = members[i];
        const ByteArray& packed = packedImages[i];
        const String name = member.name + ".npy";
        // The checksum covers the image before deflation, which is what streamMember compares
        // after inflating.
        const uint32_t crc = crc32Of(member.data.data(), int64_t(member.data.size()));
        // Taken before the header is appended, so it points at the header's signature; the central
        // record repeats it below.
        const uint32_t offset = uint32_t(out.size());

        appendU32LE(out, kLocalHeaderSignature);
        appendU16LE(out, kZipVersion);
        appendU16LE(out, 0);
        appendU16LE(out, kMethodDeflate);
        appendU16LE(out, 0);
        appendU16LE(out, kDosDate);
        appendU32LE(out, crc);
        appendU32LE(out, uint32_t(packed.size()));
        appendU32LE(out, uint32_t(member.data.size()));
        appendU16LE(out, uint16_t(name.size()));
        appendU16LE(out, 0);
        appendBytes(out, reinterpret_cast<const uint8_t*>(name.data()), name.size());
        appendBytes(out, packed.data(), packed.size());

        appendU32LE(directory, kCentralHeaderSignature);
        appendU16LE(directory, kZipVersion);
        appendU16LE(directory, kZipVersion);
        appendU16LE(directory, 0);
        appendU16LE(directory, kMethodDeflate);
        appendU16LE(directory, 0);
        appendU16LE(directory, kDosDate);
        appendU32LE(directory, crc);
        appendU32LE(directory, uint32_t(packed.size()));
        appendU32LE(directory, uint32_t(member.data.size()));
        appendU16LE(directory, uint16_t(name.size()));
        appendU16LE(directory, 0);  // extra field
        appendU16LE(directory, 0);  // comment
        appendU16LE(directory, 0);  // disk
        appendU16LE(directory, 0);  // internal attributes
        appendU32LE(directory, 0);  // external attributes
        appendU32LE(directory, offset);
        appendBytes(directory, reinterpret_cast<const uint8_t*>(name.data()), name.size());
    }
    // Must be read before the directory is appended, since it marks the directory's first byte.
    const uint32_t directoryOffset = uint32_t(out.size());
    appendBytes(out, directory.data(), directory.size());
    appendU32LE(out, kEndRecordSignature);
    appendU16LE(out, 0);
    appendU16LE(out, 0);
    // The count appears twice, for this disk and for the whole archive, which are the same in a
    // single-file archive.
    appendU16LE(out, uint16_t(members.size()));
    appendU16LE(out, uint16_t(members.size()));
    appendU32LE(out, uint32_t(directory.size()));
    appendU32LE(out, directoryOffset);
    // A zero comment length makes the end record the last 22 bytes, the first place findEndRecord
    // looks.
    appendU16LE(out, 0);
    return true;
}

bool writeNpzArchive(const String& path, const std::vector<NpzMember>& members) {
    ByteArray bytes;
    // The archive is complete in memory before the file is opened, so one that does not fit leaves
    // path untouched.
    if (!npzArchiveBytes(members, bytes)) return false;
    OutputFile out;
    if (!openOutputFile(out, path)) return false;
    writeOutput(out, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return finishOutputFile(out);
}

}  // namespace qv
