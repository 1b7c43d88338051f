#include <gtest/gtest.h>

#include "runtime/entry.h"

using namespace qv;

TEST(SplitCommandLine, WindowsQuotingRules) {
    struct Case {
        std::u16string line;
        StringList words;
    } cases[] = {
        {u"", {}},
        {u" \t ", {}},
        {u"p a \"b c\" d", {"p", "a", "b c", "d"}},
        {u"\"C:\\Program Files\\qv\\qvMerk.exe\" x", {"C:\\Program Files\\qv\\qvMerk.exe", "x"}},
        {u"p \\\"x", {"p", "\"x"}},              // one backslash: literal quote
        {u"p \\\\\"a b\"", {"p", "\\a b"}},       // two: one backslash, quote toggles
        {u"p \\\\\\\"x", {"p", "\\\"x"}},         // three: backslash and literal quote
        {u"p \\\\x", {"p", "\\\\x"}},             // not before a quote: kept
        {u"p \"a\"\"b\"", {"p", "a\"b"}},         // doubled quote inside quotes
        {u"\"a\"\"b\" q", {"ab", "q"}},           // ... but not in the first word
        {u"p \"\" q", {"p", "", "q"}},            // empty word
        {u"p \"a b", {"p", "a b"}},               // unclosed quote runs to the end
        {u"p \u00e9\u00b0", {"p", "\xc3\xa9\xc2\xb0"}},
        {u"p \U0001F600", {"p", "\xf0\x9f\x98\x80"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitCommandLine(c.line), c.words);
}

TEST(WideToUtf8, LoneSurrogateIsReplaced) {
    EXPECT_EQ(wideToUtf8(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
    EXPECT_EQ(wideToUtf8(std::u16string(u"ab\0cd", 5)), "ab");
}

namespace {
StringList seenArgs;
String seenName;
int calls = 0;
void driver(const StringList& args, const String& name) {
    seenArgs = args;
    seenName = name;
    ++calls;
}
}  // namespace

TEST(ProgramEntry, HandsTheWordsAndTheProgramNameToTheDriver) {
    char a0[] = "/x/qvMerk", a1[] = "-h", a2[] = "";
    char* argv[] = {a0, a1, a2, nullptr};
    EXPECT_EQ(programEntry(3, argv, "qvMerk", driver), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenName, "/x/qvMerk");
    EXPECT_EQ(seenArgs, (StringList{"-h", ""}));
    char* none[] = {nullptr};
    programEntry(0, none, "qvMerk", driver);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seenName, "qvMerk");  // no argv[0]: the built-in name
    EXPECT_TRUE(seenArgs.empty());
}
