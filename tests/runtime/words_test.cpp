/*
 * Checks which bytes separate words: vertical tab and form feed do, backspace and UTF-8 bytes do
 * not.
 */
#include <gtest/gtest.h>

#include "runtime/words.h"

using namespace qv;

TEST(SplitWords, SeparatorsAndEnd) {
    EXPECT_EQ(splitWords("  a\tb\r\n"), (StringList{"a", "b"}));
    EXPECT_EQ(splitWords("x\by \v\fz"), (StringList{"x\by", "z"}));
    EXPECT_EQ(splitWords(" \t\r\n"), StringList{});
    EXPECT_EQ(splitWords(""), StringList{});
    // The explicit length keeps the bytes after the NUL in the string.
    String withNul("a b\0c d", 7);
    EXPECT_EQ(splitWords(withNul), (StringList{"a", "b"}));  // a NUL ends the text
    EXPECT_EQ(splitWords("\xc3\xa9t\xc3\xa9 ok"), (StringList{"\xc3\xa9t\xc3\xa9", "ok"}));
}
