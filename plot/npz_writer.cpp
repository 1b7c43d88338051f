/*
 * Builds a ZIP archive of NPY images wholly in memory and then writes it to disk in one go. A
 * single pass over the members fills two buffers side by side: the archive itself and the central
 * directory, whose entries repeat the header values and add each member's offset. The directory is
 * appended once the last member is in, because its own offset and size are known only then.
 */
#include "plot/npz_writer.h"

#include "plot/png.h"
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

void appendBytes(ByteArray& out, const uint8_t* bytes, size_t count) { out.insert(out.end(), bytes, bytes + count); }

}  // namespace

ByteArray npzArchiveBytes(const std::vector<NpzMember>& members) {
    initCrc32();
    ByteArray out;
    ByteArray directory;
    for (const NpzMember& member : members) {
        const String name = member.name + ".npy";
        // ZIP wants the checksum of the uncompressed bytes, so it is taken from the image and not
        // from packed.
        const uint32_t crc = crc32Of(member.data.data(), int64_t(member.data.size()));
        ByteArray packed;
        // Compression comes before the header is written, because the header carries the packed
        // size ahead of the data.
        deflateFixed(member.data.data(), int64_t(member.data.size()), packed, kArchiveDeflateEffort);
        // Taken before the header is appended, so it points at the signature. With a 5-character
        // name and 100 packed bytes, the first member starts at 0 and the second at 30 + 5 + 100 =
        // 135.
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

        // These values must agree with the local header above, since readers usually find members
        // through the directory.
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
    // Must be read before the directory is appended, or it would point past it.
    const uint32_t directoryOffset = uint32_t(out.size());
    appendBytes(out, directory.data(), directory.size());
    appendU32LE(out, kEndRecordSignature);
    appendU16LE(out, 0);
    appendU16LE(out, 0);
    // Entries on this disk, then entries in total; a single-part archive has them equal. With no
    // members the archive is just this 22-byte record.
    appendU16LE(out, uint16_t(members.size()));
    appendU16LE(out, uint16_t(members.size()));
    appendU32LE(out, uint32_t(directory.size()));
    appendU32LE(out, directoryOffset);
    appendU16LE(out, 0);
    return out;
}

bool writeNpzArchive(const String& path, const std::vector<NpzMember>& members) {
    const ByteArray bytes = npzArchiveBytes(members);
    OutputFile out;
    if (!openOutputFile(out, path)) return false;
    writeOutput(out, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The result is finishOutputFile's alone, so it has to be called after the write.
    return finishOutputFile(out);
}

}  // namespace qv
