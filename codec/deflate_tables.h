// The length and distance codes of a DEFLATE stream (RFC 1951, 3.2.5) and
// the code lengths of its fixed-code block (3.2.6): the encoder and the
// decoder read the same tables.
#pragma once

#include <cstdint>

namespace qv {

inline constexpr int kDeflateEndOfBlock = 256;
inline constexpr int kDeflateFirstLengthSymbol = 257;
inline constexpr int kDeflateLengthCodes = 29;  // symbols 257 .. 285
inline constexpr int kDeflateDistanceCodes = 30;
inline constexpr int kDeflateLiteralSymbols = 288;  // the fixed code's alphabet, 286 and 287 unused

// Match length of each length code without its extra bits, and the extra bits.
inline constexpr uint16_t kDeflateLengthBase[kDeflateLengthCodes] = {
    3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
inline constexpr uint8_t kDeflateLengthExtra[kDeflateLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                                     2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

// Distance of each distance code without its extra bits, and the extra bits.
inline constexpr uint16_t kDeflateDistanceBase[kDeflateDistanceCodes] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
inline constexpr uint8_t kDeflateDistanceExtra[kDeflateDistanceCodes] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,
                                                                         4, 4, 5, 5, 6, 6, 7,  7,  8,  8,
                                                                         9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The fixed code: literal/length symbols 0-143 take 8 bits, 144-255 9 bits,
// 256-279 7 bits and 280-287 8 bits; every distance code takes 5 bits.
constexpr uint8_t deflateFixedLiteralLength(int symbol) {
    if (symbol < 144) return 8;
    if (symbol < 256) return 9;
    if (symbol < 280) return 7;
    return 8;
}
inline constexpr uint8_t kDeflateFixedDistanceLength = 5;

}  // namespace qv
