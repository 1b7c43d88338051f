// NPZ archives: a ZIP file of NPY member images, each compressed with one
// fixed-Huffman deflate block. The condenser's galactic-crossing archives and
// the test-data generator write them; the explorers read them back.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "codec/npy.h"
#include "runtime/containers.h"

namespace qv {

// What the ZIP records say of one member: its stored name length (with
// ".npy"), the length of its .npy image and of the deflated image.
struct NpzStoredSize {
    uint64_t nameBytes = 0;
    uint64_t imageBytes = 0;
    uint64_t packedBytes = 0;
};

// True when every field of the archive holds its value whole: each size, each
// local header offset, the central directory's size and offset below 2^32,
// each name length and the member count below 2^16. Fields that would need
// more would be cut to their low bits and give an archive no reader can use.
bool npzLayoutFits(std::span<const NpzStoredSize> members);

// The whole archive into out: for each member in order a local header, its
// name (member name + ".npy") and its deflated image; then the central
// directory and the end record. Version 20, no flags, method 8, time 0, date
// 0x5C21, no extra fields or comments. False, with out empty, when the
// archive does not fit its 32-bit sizes and offsets (npzLayoutFits).
bool npzArchiveBytes(const std::vector<NpzMember>& members, ByteArray& out);

// Writes npzArchiveBytes to path through one checked output file (the old
// file of that name is replaced only by a complete new one). False when the
// archive does not fit, the file can not be created or a write fails, and
// then nothing is written; nothing is printed.
bool writeNpzArchive(const String& path, const std::vector<NpzMember>& members);

}  // namespace qv
