// Lenient UTF-8 decoding: every byte sequence gives code points, none is
// refused, so a text from any file can be drawn or stored.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qv {

constexpr uint32_t kReplacementCharacter = 0xFFFD;

// The code points of a UTF-8 text up to its first NUL (or its end):
// - a byte below 0xC0 stands for itself (ASCII, or a stray continuation byte);
// - a lead byte 0xC0..0xDF takes 1 following byte, 0xE0..0xEF 2, 0xF0..0xFF 3;
//   the low 6 bits of each following byte are added whatever its high bits;
// - a NUL or the end among the following bytes ends the text, after storing
//   the code point built so far;
// - a value above U+10FFFF or in U+D800..U+DFFF becomes U+FFFD.
// Well-formed UTF-8 decodes exactly as a strict decoder would.
std::vector<uint32_t> decodeUtf8Lenient(std::string_view text);

}  // namespace qv
