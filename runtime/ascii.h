// ASCII byte classes and case folding. Text in the suite is UTF-8; these tests
// look at single bytes and never treat a byte above 0x7F as a letter, digit or
// blank, so they are independent of any locale.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// Blank as the word splitters and number reader see it: space and bytes 9..13.
constexpr bool isAsciiBlank(char c) { return c == ' ' || (c >= 9 && c <= 13); }
constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Value 0..15 of a hexadecimal digit of either case; -1 for any other byte.
constexpr int asciiHexValue(char c) {
    if (isAsciiDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
constexpr char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// A copy of the text with A..Z turned into a..z; other bytes unchanged.
inline std::string lowerAsciiCopy(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = asciiLower(c);
    return out;
}

// Equal when the texts differ at most in the case of ASCII letters.
constexpr bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}
// True when text ends with suffix, ignoring the case of ASCII letters
// (".txt", ".qvb" and ".npz" endings of file names).
constexpr bool endsWithIgnoreAsciiCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && equalsIgnoreAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}
// True when text starts with prefix, ignoring the case of ASCII letters.
constexpr bool startsWithIgnoreAsciiCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace qv

