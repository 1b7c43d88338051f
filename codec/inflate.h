// Raw DEFLATE decoding (RFC 1951, no zlib or gzip framing) for the built-in
// sky picture and the members of NPZ archives. The decoder trusts nothing in
// its input: every malformed or truncated stream, and every stream whose
// output would grow past the caller's cap, ends in a false result.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <span>

#include "runtime/containers.h"

namespace qv {

// A canonical Huffman code: count[len] codes of each bit length (count[0] is
// always 0) and the coded symbols ordered by length, then by symbol value.
// 288 entries hold the largest alphabet (literal/length); the distance and
// code-length alphabets use the first 32 and 19.
struct HuffmanTable {
    uint16_t count[16];
    uint16_t symbol[288];
};

// Fills table from n code lengths (0 = the symbol has no code, else 1..15);
// n is at most 288. Over-subscribed and incomplete codes are kept as they are:
// the decoder's canonical walk gives them a defined meaning. Lengths above 15
// are ignored.
void buildHuffmanTable(HuffmanTable& table, const uint8_t* lengths, uint32_t n);

// Decodes the raw DEFLATE stream in[0 .. inLength) and appends the bytes to
// out (callers pass an empty array). True once a block marked final has been
// decoded without needing a bit past inLength; bytes after it are ignored.
// False on any malformed or truncated stream, and as soon as more than
// maxOutput bytes would be appended; out may then hold part of the output,
// which the caller discards. There is no 32 KiB window limit: a distance may
// reach back to the first byte this call produced.
bool inflateRaw(const uint8_t* in, int64_t inLength, ByteArray& out,
                uint64_t maxOutput = std::numeric_limits<uint64_t>::max());

// Takes the output of inflateRawTo piece by piece, in order; false stops the
// decoding, which then fails.
using InflateSink = std::function<bool(std::span<const uint8_t>)>;

// As inflateRaw, but the output goes to sink in pieces of about a megabyte
// instead of into one array: only the last 32 KiB (the farthest a distance
// reaches back) and the piece being filled are held, whatever the stream's
// length. On success the sink has seen exactly the bytes inflateRaw would
// append; on failure at most a part of them.
bool inflateRawTo(const uint8_t* in, int64_t inLength, const InflateSink& sink,
                  uint64_t maxOutput = std::numeric_limits<uint64_t>::max());

}  // namespace qv
