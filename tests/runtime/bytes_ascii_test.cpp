// Byte images, ASCII classes and echoed words.
#include <gtest/gtest.h>

#include <string>

#include "runtime/ascii.h"
#include "runtime/bytes.h"
#include "runtime/text.h"

namespace {

// Pins the runtime's byte-order helpers, ASCII character checks and word echoing to literal
// expected values. The byte tests compare the raw bytes before reading them back, so matching
// mistakes in a writer and its reader can not cancel out. The other tests probe range ends, bytes
// outside ASCII and word lengths around the cut.
TEST(Bytes, AppendersAndStoresWriteInTheirByteOrderAndReadersReadBack) {
    qv::ByteArray out;
    qv::appendU16LE(out, 0xBEEF);
    qv::appendU32LE(out, 0x04034B50u);
    qv::appendU64LE(out, 0x0102030405060708ull);
    // The fields are packed without padding: 2, 4 and 8 bytes, so they start at offsets 0, 2 and
    // 6, where the reads below pick them up.
    const qv::ByteArray expected = {0xEF, 0xBE, 0x50, 0x4B, 0x03, 0x04, 8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_EQ(out, expected);
    uint16_t a = 0;
    uint32_t b = 0;
    uint64_t c = 0;
    ASSERT_TRUE(qv::readU16LE(out, 0, &a));
    ASSERT_TRUE(qv::readU32LE(out, 2, &b));
    ASSERT_TRUE(qv::readU64LE(out, 6, &c));
    EXPECT_EQ(a, 0xBEEF);
    EXPECT_EQ(b, 0x04034B50u);
    EXPECT_EQ(c, 0x0102030405060708ull);

    // Big-endian (PNG chunks) and the fixed-size stores.
    qv::ByteArray big;
    qv::appendU32BE(big, 0x89504E47u);
    EXPECT_EQ(big, (qv::ByteArray{0x89, 0x50, 0x4E, 0x47}));
    uint8_t stored[8] = {};
    qv::storeU32LE(stored, 0x04034B50u);
    qv::storeU32BE(stored + 4, 0x04034B50u);
    EXPECT_EQ(qv::ByteArray(stored, stored + 8), (qv::ByteArray{0x50, 0x4B, 0x03, 0x04, 0x04, 0x03, 0x4B, 0x50}));
}

TEST(Bytes, ReadersRefuseEveryRangePastTheEndAndLeaveTheValue) {
    const qv::ByteArray data(6, 0xFF);
    // The huge offsets catch a check that adds before comparing: UINT64_MAX + 2 wraps to 1, which
    // would pass as inside 6 bytes.
    struct Case {
        uint64_t offset;
        int size;
        bool ok;
    } cases[] = {{4, 2, true}, {5, 2, false}, {2, 4, true}, {3, 4, false}, {0, 8, false},
                 {6, 2, false}, {UINT64_MAX, 2, false}, {UINT64_MAX - 1, 4, false}};
    for (const Case& k : cases) {
        // The data is all 0xFF, so a refused read that stored even one byte would change the 7.
        uint64_t v = 7;
        bool ok = false;
        if (k.size == 2) {
            uint16_t w = 7;
            ok = qv::readU16LE(data, k.offset, &w);
            v = w;
        } else if (k.size == 4) {
            uint32_t w = 7;
            ok = qv::readU32LE(data, k.offset, &w);
            v = w;
        } else {
            ok = qv::readU64LE(data, k.offset, &v);
        }
        EXPECT_EQ(ok, k.ok) << k.offset << " " << k.size;
        if (!k.ok) {
            EXPECT_EQ(v, 7u);
        }
    }
    EXPECT_TRUE(qv::rangeInside(10, 10, 0));
    EXPECT_FALSE(qv::rangeInside(10, 11, 0));
    // 1 + UINT64_MAX wraps to 0, so comparing the sum with 10 would wrongly accept this.
    EXPECT_FALSE(qv::rangeInside(10, 1, UINT64_MAX));
}

TEST(Ascii, ClassesLookAtAsciiOnly) {
    EXPECT_TRUE(qv::isAsciiBlank(' ') && qv::isAsciiBlank('\t') && qv::isAsciiBlank('\r'));
    EXPECT_FALSE(qv::isAsciiBlank('\0') || qv::isAsciiBlank(char(0xA0)));
    EXPECT_TRUE(qv::isAsciiDigit('0') && qv::isAsciiDigit('9') && !qv::isAsciiDigit('a'));
    // 0xC4 is a capital letter in Latin-1; a locale-aware lowering could change it and damage
    // UTF-8 text.
    EXPECT_EQ(qv::asciiLower(char(0xC4)), char(0xC4));
    EXPECT_TRUE(qv::endsWithIgnoreAsciiCase("a.TxT", ".txt"));
    // The text is shorter than the suffix, so the length has to be compared first.
    EXPECT_FALSE(qv::endsWithIgnoreAsciiCase("txt", ".txt"));
    EXPECT_TRUE(qv::startsWithIgnoreAsciiCase("INFinity", "inf"));
    EXPECT_FALSE(qv::equalsIgnoreAsciiCase("Gal.npz", "gal.npzz"));
    EXPECT_EQ(qv::lowerAsciiCopy("AzDeg \xC4\xD6 RAH"), "azdeg \xC4\xD6 rah");  // bytes above 0x7F kept
    // After the valid digits come the direct neighbours of the three ranges, such as '/' before
    // '0' and 'G' after 'F', to catch bounds off by one.
    const std::string hex = "09afAFg/:@G`";
    const int values[] = {0, 9, 10, 15, 10, 15, -1, -1, -1, -1, -1, -1};
    for (size_t i = 0; i < hex.size(); ++i) EXPECT_EQ(qv::asciiHexValue(hex[i]), values[i]) << hex[i];
}

TEST(EchoWord, CutsLongWordsAndShowsControlBytesAsQuestionMarks) {
    // The control-byte input passes its length, 8, because it holds a NUL. At 201 bytes the echo
    // is 203 long: 200 kept plus the dots.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"tab\tkept", "tab\tkept"},
        {std::string("a\0b\x1b[2J\x7f", 8), "a?b?[2J?"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {std::string(200, 'x'), std::string(200, 'x')},
        {std::string(201, 'x'), std::string(200, 'x') + "..."},
        {std::string(8'000'000, '9'), std::string(200, '9') + "..."},
    };
    for (const Case& k : cases) EXPECT_EQ(qv::echoWord(k.in), k.out);
}

}  // namespace
