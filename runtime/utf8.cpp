/*
 * Decodes a text in one forward pass: the lead byte sets how many bytes follow, each of those adds
 * six bits, and the finished value goes through checkedCodePoint before it is stored.
 */
#include "runtime/utf8.h"

namespace qv {

namespace {

constexpr uint32_t kLastCodePoint = 0x10FFFF;
constexpr uint32_t kFirstSurrogate = 0xD800;
constexpr uint32_t kLastSurrogate = 0xDFFF;

uint32_t checkedCodePoint(uint32_t value) {
    const bool surrogate = value >= kFirstSurrogate && value <= kLastSurrogate;
    return (value > kLastCodePoint || surrogate) ? kReplacementCharacter : value;
}

}  // namespace

std::vector<uint32_t> decodeUtf8Lenient(std::string_view text) {
    std::vector<uint32_t> points;
    size_t i = 0;
    const size_t n = text.size();
    // Goes through unsigned char because a signed char of 0x80 or more would turn into a huge
    // uint32_t and break the lead byte tests.
    auto byteAt = [&](size_t k) { return uint32_t(static_cast<unsigned char>(text[k])); };
    while (i < n && byteAt(i) != 0) {
        const uint32_t lead = byteAt(i++);
        int following = 0;
        uint32_t value = lead;
        if (lead >= 0xF0) {
            following = 3;
            value = lead & 0x07;
        } else if (lead >= 0xE0) {
            following = 2;
            value = lead & 0x0F;
        } else if (lead >= 0xC0) {
            following = 1;
            value = lead & 0x1F;
        }
        bool ended = false;
        for (int k = 0; k < following; ++k) {
            if (i >= n || byteAt(i) == 0) {
                ended = true;
                break;
            }
            // For C3 A9 this gives (0x03 << 6) | 0x29 = 0xE9.
            value = (value << 6) | (byteAt(i++) & 0x3F);
        }
        points.push_back(checkedCodePoint(value));
        if (ended) break;
    }
    return points;
}

}  // namespace qv
