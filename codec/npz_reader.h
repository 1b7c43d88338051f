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
#include <string_view>
#include <vector>

#include "codec/npy.h"
#include "codec/npy_reader.h"
#include "runtime/containers.h"

namespace qv {

// The largest member, and the largest sum of all members of one archive, that
// the reader will produce.
constexpr uint64_t kNpzMaxOutput = 4294967295u;

// One array a program reads: the member named name + ".npy" or name itself
// (the first such member in directory order), decoded under rule.
struct NpzRequest {
    std::string_view name;
    NpyRule rule;
};

enum class NpzArrayStatus {
    Absent,       // no member of that name
    Read,         // decoded: array holds it
    Undecodable,  // not an NPY image this reader decodes (damaged header, data too short)
    Refused,      // its header's shape fails the rule; array holds the descr and shape only
};

struct NpzArray {
    NpzArrayStatus status = NpzArrayStatus::Absent;
    NpyArray array;
};

// Reads the requested arrays of an archive image; arrays[k] answers
// requests[k]. Only requested members are inflated, as a stream: each
// member's header is checked against its rule as soon as it is whole, a
// refused or undecodable member is not inflated further, and of the rest only
// what the rule lets the program use is kept, so memory follows what the
// program accepts, never what the archive declares. Every entry of the
// directory gets the structural checks. False for a structural fault, for a
// requested member that is damaged (inflation, size, CRC-32, the caps), and
// when memory runs out.
bool readNpzArraysFromBytes(std::span<const uint8_t> file, std::span<const NpzRequest> requests,
                            std::vector<NpzArray>& arrays, uint64_t maxTotal = kNpzMaxOutput);

// Reads the whole file at path (a regular file) and reads it as above.
bool readNpzArrays(const String& path, std::span<const NpzRequest> requests, std::vector<NpzArray>& arrays);

// Splits the archive image into all of its members (tests and tools), in central-directory order, each
// with its name exactly as stored and its uncompressed bytes. False for any
// structural fault; members then holds what was read so far and is to be
// discarded. An archive whose end record counts no entries gives true and no
// members. maxTotal lowers the per-archive output cap (for tests and fuzzing).
bool readNpzMembersFromBytes(std::span<const uint8_t> file, std::vector<NpzMember>& members,
                             uint64_t maxTotal = kNpzMaxOutput);

// Reads the whole file at path (a regular file) and splits it as above.
bool readNpzMembers(const String& path, std::vector<NpzMember>& members);

}  // namespace qv
