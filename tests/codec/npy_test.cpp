// NPY member images, read back with numpy, and the little-endian appenders.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "codec/npy.h"
#include "png_test_util.h"

namespace {

using qv::ByteArray;
using namespace pngtest;

// Each member goes to a file of its own and is queued with the descr, shape and values expected of
// it, written as Python text. The verdict for all of them comes from the single run() at the end.
TEST(Npy, MembersLoadWithNumpy) {
    std::string dir = testDir();
    Oracle oracle(dir);
    const double grid[12] = {0.5, -1, 2e300, 4, 5, 6, 7, 8, 9, 10, 11, -0.0};
    // The two ends of the int64_t range show that counts don't pass through a double, which can't
    // hold the maximum exactly.
    const int64_t counts[5] = {0, 1, -7, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
    // The width after <U counts characters, not UTF-8 bytes: "accent" takes 9 bytes but has 6
    // characters. Empty text still gets width 1, and a null pointer is accepted with a count of
    // zero.
    struct Case {
        qv::NpzMember member;
        std::string descr, shape, values;
    } cases[] = {
        {qv::npzEntryF8("scalar", -2.5), "<f8", "()", "-2.5"},
        {qv::npzEntryF8("nan", std::nan("")), "<f8", "()", "nan"},
        {qv::npzEntryF8x2("grid", grid, 3, 4), "<f8", "(3, 4)",
         "[[0.5, -1, 2e300, 4], [5, 6, 7, 8], [9, 10, 11, -0.0]]"},
        {qv::npzEntryF8x2("empty", nullptr, 0, 361), "<f8", "(0, 361)", "[]"},
        {qv::npzEntryI8x1("counts", counts, 5), "<i8", "(5,)",
         "[0, 1, -7, -9223372036854775808, 9223372036854775807]"},
        {qv::npzEntryI8x1("none", nullptr, 0), "<i8", "(0,)", "[]"},
        {qv::npzEntryStr("name", "AntRBTVT"), "<U8", "()", "'AntRBTVT'"},
        {qv::npzEntryStr("blank", ""), "<U1", "()", "''"},
        {qv::npzEntryStr("accent", "caf\xC3\xA9 \xE2\x88\x92"), "<U6", "()", "'caf\\u00e9 \\u2212'"},
    };
    int i = 0;
    for (const Case& c : cases) {
        std::string path = dir + "/m" + std::to_string(i++) + ".npy";
        writeBytes(path, c.member.data);
        oracle.add({"npy", path, c.descr, c.shape, c.values});
    }
    EXPECT_TRUE(oracle.run());
}

TEST(Npy, LayoutOfMembers) {
    qv::NpzMember scalar = qv::npzEntryF8("antXTVTName", 1.0);
    EXPECT_EQ(scalar.name, "antXTVTName");
    ASSERT_EQ(scalar.data.size(), 136u);  // 128 bytes before the value
    // Magic, version 1.0 and the length 118, low byte first. These 10 bytes plus 118 put the value
    // at offset 128.
    EXPECT_EQ(ByteArray(scalar.data.begin(), scalar.data.begin() + 10),
              (ByteArray{0x93, 'N', 'U', 'M', 'P', 'Y', 1, 0, 118, 0}));
    EXPECT_EQ(scalar.data[127], '\n');

    qv::NpzMember blank = qv::npzEntryStr("s", "");
    // Empty text is stored as one zero code point of four bytes.
    ASSERT_EQ(blank.data.size(), 132u);
    EXPECT_EQ(ByteArray(blank.data.end() - 4, blank.data.end()), ByteArray(4, 0));

    qv::NpzMember name = qv::npzEntryStr("s", "AntRBTVT");
    // Eight characters at four bytes each, in little-endian UTF-32.
    ASSERT_EQ(name.data.size(), 128u + 32u);
    EXPECT_EQ(ByteArray(name.data.begin() + 128, name.data.begin() + 132), (ByteArray{'A', 0, 0, 0}));
}

// The header pads to a multiple of 64 bytes: a 53-character dictionary needs
// no blanks, a 54-character one 63.
TEST(Npy, HeaderPadding) {
    const uint8_t payload[2] = {7, 9};
    struct Case {
        // An empty shape leaves 53 characters, and the newline makes 54; with the 10 bytes in
        // front that is exactly 64. One more character moves the total to 128, so the length
        // becomes 118.
        const char* shape;
        size_t headerLength;
    } cases[] = {{"", 54}, {"(", 118}, {"()", 118}};
    for (const Case& c : cases) {
        ByteArray image = qv::npyBytes("<f8", c.shape, payload, 2);
        size_t hl = image[8] | size_t(image[9]) << 8;
        EXPECT_EQ(hl, c.headerLength) << c.shape;
        ASSERT_EQ(image.size(), 10 + hl + 2);
        EXPECT_EQ(image[9 + hl], '\n');
        EXPECT_EQ(image[10 + hl], 7);
    }
}

// Values follow each other low byte first, without alignment between them.
TEST(LittleEndian, Appenders) {
    ByteArray out;
    qv::appendU32LE(out, 0x04034B50u);
    qv::appendU16LE(out, 0x5C21);
    qv::appendU32LE(out, 0xFFFFFFFFu);
    EXPECT_EQ(out, (ByteArray{0x50, 0x4B, 0x03, 0x04, 0x21, 0x5C, 0xFF, 0xFF, 0xFF, 0xFF}));
}

}  // namespace
