// Reading the members of a ZIP archive (the NPZ archives of the condenser and
// the sky mapper's mask files). Every size, offset and length in the archive is
// checked against the file with overflow-safe arithmetic; each member must be
// unencrypted, stored or deflated, exactly its declared size and pass its
// CRC-32. Nothing is printed: a false result lets the caller print its own
// "Can not read ..." message.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "plot/npy.h"
#include "runtime/containers.h"

namespace qv {

// The largest member, and the largest sum of all members of one archive, that
// the reader will produce.
constexpr uint64_t kNpzMaxOutput = 4294967295u;

// Splits the archive image into its members, in central-directory order, each
// with its name exactly as stored and its uncompressed bytes. False for any
// structural fault; members then holds what was read so far and is to be
// discarded. An archive whose end record counts no entries gives true and no
// members. maxTotal lowers the per-archive output cap (for tests and fuzzing).
bool readNpzMembersFromBytes(std::span<const uint8_t> file, std::vector<NpzMember>& members,
                             uint64_t maxTotal = kNpzMaxOutput);

// Reads the whole file at path (a regular file) and splits it as above.
bool readNpzMembers(const String& path, std::vector<NpzMember>& members);

}  // namespace qv
