// NPZ archives: a ZIP file of NPY member images, each compressed with one
// fixed-Huffman deflate block. The condenser's galactic-crossing archives and
// the test-data generator write them; the explorers read them back.
#pragma once

#include <vector>

#include "plot/npy.h"
#include "runtime/containers.h"

namespace qv {

// The whole archive: for each member in order a local header, its name
// (member name + ".npy") and its deflated image; then the central directory
// and the end record. Version 20, no flags, method 8, time 0, date 0x5C21, no
// extra fields or comments; sizes, offsets and counts keep their low 32 or
// 16 bits.
ByteArray npzArchiveBytes(const std::vector<NpzMember>& members);

// Writes npzArchiveBytes to path through one checked output file (the old
// file of that name is replaced only by a complete new one). False when the
// file can not be created or a write fails; nothing is printed.
bool writeNpzArchive(const String& path, const std::vector<NpzMember>& members);

}  // namespace qv
