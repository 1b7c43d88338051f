// The lenient UTF-8 decoder: well-formed text against Python's strict
// decoder, malformed bytes by the decoder's own rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "runtime/utf8.h"
#include "tests/oracle.h"

namespace {

// The UTF-8 bytes of a code point (a scalar value).
std::string encode(uint32_t c) {
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

TEST(Utf8, WellFormedTextDecodesAsPythonDoes) {
    std::vector<std::string> texts;
    // Every boundary of the encoding lengths and of the surrogate gap.
    for (uint32_t c : {0x01u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFDu, 0xFFFFu, 0x10000u, 0x10FFFFu})
        texts.push_back(encode(c));
    texts.push_back("1e\xE2\x88\x92" "5 45\xC2\xB0 Ant");
    std::mt19937 random(7);
    for (int t = 0; t < 3000; ++t) {
        std::string text;
        const int length = 1 + int(random() % 12);
        for (int k = 0; k < length; ++k) {
            uint32_t c = 1 + random() % 0x10FFFF;
            if (c >= 0xD800 && c <= 0xDFFF) c = 'x';
            if (k % 3 == 0) c = 1 + c % 0x7FF;  // plenty of one- and two-byte forms
            text += encode(c);
        }
        texts.push_back(text);
    }
    const char* path = "utf8_cases.txt";
    FILE* f = std::fopen(path, "w");
    ASSERT_NE(f, nullptr);
    for (const std::string& text : texts) {
        for (unsigned char b : text) std::fprintf(f, "%02x", b);
        std::fputc('\t', f);
        for (uint32_t c : qv::decodeUtf8Lenient(text)) std::fprintf(f, "%x ", c);
        std::fputc('\n', f);
    }
    ASSERT_EQ(std::fclose(f), 0);
    EXPECT_EQ(qvtest::runPythonOracle("tests/runtime/utf8_oracle.py", {path}), 0);
}

TEST(Utf8, MalformedBytesDecodeLeniently) {
    struct Case {
        std::string text;
        std::vector<uint32_t> points;
    } cases[] = {
        {"", {}},
        {"Ant", {'A', 'n', 't'}},
        {"\xC3\xA9", {0xE9}},
        {"\xA9", {0xA9}},                                 // a stray byte stands for itself
        {"\xE2\x88\x92", {0x2212}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC3(", {0xE8}},                                // any following byte's low 6 bits
        {std::string("a\xE2\x88\0z", 5), {'a', 0x88}},    // a NUL ends the text
        {std::string("ab\0c", 4), {'a', 'b'}},
        {"\xF4\x90\x80\x80", {0xFFFD}},                   // above U+10FFFF
        {"\xED\xA0\x80", {0xFFFD}},                       // a surrogate
        {"\xFF\xBF\xBF\xBF", {0xFFFD}},
    };
    for (const Case& c : cases) EXPECT_EQ(qv::decodeUtf8Lenient(c.text), c.points) << c.text;
}

}  // namespace
