/*
 * Turns numbers into text for messages and files, cleans words for display, and reads numbers back
 * from text. Formatting with a format string runs through formatStringV, and the list of doubles
 * uses the same round-trip text as a single double. Reading works by spans: parseNumber takes the
 * sign off, tries the special words, then measures a decimal number by hand and converts just that
 * span. The functions keep no state between calls, so they need no order.
 */
#include "runtime/text.h"
#include "runtime/ascii.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qv {

String formatStringV(const char* format, va_list args) {
    char small[512];
    va_list again;
    va_copy(again, args);  // the second pass needs its own copy
    int length = vsnprintf(small, sizeof small, format, args);
    String out;
    if (length < 0) {
        va_end(again);
        return out;
    }
    // The returned length leaves out the terminator, so 511 bytes still fit in the 512-byte
    // buffer, while 512 would have been cut and needs the second pass.
    if (length < int(sizeof small)) {
        out.assign(small, size_t(length));
    } else {
        // One byte more than the text, because vsnprintf also writes a terminator; the resize
        // after it drops that byte again.
        out.resize(size_t(length) + 1);
        vsnprintf(out.data(), out.size(), format, again);
        out.resize(size_t(length));
    }
    va_end(again);
    return out;
}

String formatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    String out = formatStringV(format, args);
    va_end(args);
    return out;
}

void printOut(const char* format, ...) {
    va_list args;
    va_start(args, format);
    String text = formatStringV(format, args);
    va_end(args);
    if (!text.empty()) fwrite(text.data(), 1, text.size(), stdout);
    fflush(stdout);
}

void printText(std::string_view text) {
    if (!text.empty()) fwrite(text.data(), 1, text.size(), stdout);
    fflush(stdout);
}

String formatFloatRepr(double x) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    // Both zeros compare equal to 0.0, so the sign bit is what tells them apart.
    if (x == 0.0) return std::signbit(x) ? "-0.0" : "0.0";

    // Shortest "%.*e" text that reads back exactly: the first precision p
    // whose correctly rounded text reads back. The shortest round-trip text
    // has n digits, so p is at least n - 1; when the correctly rounded text
    // at n - 1 is that shortest text, p = n - 1 and the text is known without
    // the format-and-read rounds below.
    char buf[64];
    bool found = false;
    // to_chars writes no terminator; the byte held back from its range leaves room for the zero
    // stored once the text is accepted.
    const auto shortest = std::to_chars(buf, buf + sizeof buf - 1, x, std::chars_format::scientific);
    if (shortest.ec == std::errc()) {
        const char* mantissaEnd = std::find(buf, shortest.ptr, 'e');
        // Counts digits without sign or point: 1.5 gives "1.5e+00", so 2 digits and precision 1
        // for the second conversion.
        const int digitCount = int(std::count_if(static_cast<const char*>(buf), mantissaEnd, isAsciiDigit));
        char rounded[64];
        const auto fixed =
            std::to_chars(rounded, rounded + sizeof rounded - 1, x, std::chars_format::scientific, digitCount - 1);
        if (fixed.ec == std::errc() && std::string_view(buf, size_t(shortest.ptr - buf)) ==
                                           std::string_view(rounded, size_t(fixed.ptr - rounded))) {
            *shortest.ptr = 0;
            found = true;
        }
    }
    // Precision 16 means 17 significant digits, enough for any finite double to read back exactly,
    // so buf holds a usable text when the loop ends.
    for (int p = 0; p <= 16 && !found; ++p) {
        snprintf(buf, sizeof buf, "%.*e", p, x);
        if (strtod(buf, nullptr) == x) break;
    }
    const char* s = buf;
    bool negative = false;
    if (*s == '-') {
        negative = true;
        ++s;
    }
    // From here the value is its digits with a point after the first, times ten to the power e:
    // 1234.5 becomes "12345" with e = 3.
    String digits;
    while (*s && *s != 'e') {
        if (*s != '.') digits.push_back(*s);
        ++s;
    }
    int e = (*s == 'e') ? atoi(s + 1) : 0;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int n = int(digits.size());

    String out;
    if (negative) out.push_back('-');
    // Exponents -4 to 15 are written in plain notation. Outside that range 1e16 gives "1e+16" with
    // no point, as it has a single digit, and the exponent has at least two digits.
    if (e < -4 || e > 15) {
        out.push_back(digits[0]);
        if (n >= 2) {
            out.push_back('.');
            out.append(digits, 1, String::npos);
        }
        char exp[16];
        snprintf(exp, sizeof exp, "e%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
        out.append(exp);
    } else if (e >= 0) {
        // Places beyond the known digits are filled with zeros: 100.0 has digits "1" and e = 2,
        // which gives "100" and then ".0".
        for (int i = 0; i <= e; ++i) out.push_back(i < n ? digits[size_t(i)] : '0');
        out.push_back('.');
        if (n > e + 1)
            out.append(digits, size_t(e + 1), String::npos);
        else
            out.push_back('0');
    } else {
        // For 0.00012 the digits are "12" and e = -4, so three zeros go between the point and the
        // digits.
        out.append("0.");
        out.append(size_t(-e - 1), '0');
        out.append(digits);
    }
    return out;
}

String formatThousands(int64_t value) {
    // Negate through uint64 so INT64_MIN prints whole.
    uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    char digits[32];
    int n = snprintf(digits, sizeof digits, "%llu", (unsigned long long)magnitude);
    String out;
    if (value < 0) out.push_back('-');
    for (int i = 0; i < n; ++i) {
        out.push_back(digits[i]);
        // Digits still to come after this one; a comma goes where they form whole groups of three.
        // For 1234567 that is after the 1 (6 left) and the 4 (3 left), and never after the last
        // digit.
        int remaining = n - 1 - i;
        if (remaining > 0 && remaining % 3 == 0) out.push_back(',');
    }
    return out;
}

String formatIntList(const Int64Array& list) {
    String out = "[";
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out.append(", ");
        out.append(std::to_string((long long)list[i]));
    }
    out.push_back(']');
    return out;
}

String formatDoubleList(const DoubleArray& list) {
    String out = "[";
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out.append(", ");
        out.append(formatFloatRepr(list[i]));
    }
    out.push_back(']');
    return out;
}

int64_t truncToInt64(double x) {
    constexpr double kTwo63 = 9223372036854775808.0;
    // Converting a double outside the int64 range is undefined behaviour, so the limits are tested
    // before the cast. 2^63 is exact as a double, whereas INT64_MAX is not.
    if (std::isnan(x) || x >= kTwo63 || x <= -kTwo63) return INT64_MIN;
    return int64_t(x);
}

String echoWord(std::string_view word) {
    const bool cut = word.size() > kEchoWordMaxBytes;
    if (cut) word = word.substr(0, kEchoWordMaxBytes);
    String out;
    out.reserve(word.size() + 3);
    for (char c : word) {
        const unsigned char u = static_cast<unsigned char>(c);
        // The comparison uses the unsigned value: where char is signed, bytes from 0x80 up would
        // be negative and pass for control bytes, which would spoil UTF-8 text.
        out.push_back((u < 0x20 && u != '\t') || u == 0x7F ? '?' : c);
    }
    if (cut) out.append("...");
    return out;
}

double cleanNan(double x) { return std::isnan(x) ? std::fabs(x) : x; }

namespace {

// Does the zero-terminated text s start with word, ignoring ASCII case? Reads
// no further than the first differing byte, so never past the terminator.
bool startsWithNoCase(const char* s, const char* word) {
    for (; *word; ++s, ++word)
        if (asciiLower(*s) != asciiLower(*word)) return false;
    return true;
}

// Length of the decimal number text at s (after the sign), 0 if none.
size_t decimalSpan(const char* s) {
    size_t i = 0, mantissaDigits = 0;
    while (isAsciiDigit(s[i])) ++i, ++mantissaDigits;
    if (s[i] == '.') {
        ++i;
        while (isAsciiDigit(s[i])) ++i, ++mantissaDigits;
    }
    // At least one digit is needed on either side of the point: "5." and ".5" are numbers, "." and
    // "e5" are not.
    if (mantissaDigits == 0) return 0;
    if (s[i] == 'e' || s[i] == 'E') {
        size_t j = i + 1;
        if (s[j] == '+' || s[j] == '-') ++j;
        // An exponent counts only when it has a digit; otherwise the number ends before the "e",
        // so "2em" and "2e+" both give a span of 1.
        if (isAsciiDigit(s[j])) {
            while (isAsciiDigit(s[j])) ++j;
            i = j;
        }
    }
    return i;
}

// "inf", "infinity", "nan" or "nan(chars)" at s, any case; 0 if none.
size_t specialSpan(const char* s, double* value) {
    // The longer word is tried first, since "inf" would also match here and leave "inity" unread.
    if (startsWithNoCase(s, "infinity")) {
        *value = HUGE_VAL;
        return 8;
    }
    if (startsWithNoCase(s, "inf")) {
        *value = HUGE_VAL;
        return 3;
    }
    if (startsWithNoCase(s, "nan")) {
        *value = NAN;
        size_t i = 3;
        if (s[i] == '(') {
            size_t j = i + 1;
            while (isAsciiDigit(s[j]) || isAsciiAlpha(s[j]) || s[j] == '_') ++j;
            // Without the closing parenthesis the span stays at the three letters of "nan".
            if (s[j] == ')') i = j + 1;
        }
        return i;
    }
    return 0;
}

}  // namespace

size_t parseNumber(const char* text, double* out) {
    const char* s = text;
    while (isAsciiBlank(*s)) ++s;
    bool negative = false;
    const char* body = s;
    if (*body == '+' || *body == '-') {
        negative = *body == '-';
        ++body;
    }
    double value = 0.0;
    size_t span = specialSpan(body, &value);
    if (span == 0) {
        span = decimalSpan(body);
        if (span == 0) return 0;
        // from_chars accepts no leading plus, which is why the sign was taken off before and is
        // applied to the result afterwards; "-0" thus gives negative zero.
        auto result = std::from_chars(body, body + span, value, std::chars_format::general);
        if (result.ec != std::errc()) {
            // Out of range: strtod's overflow and underflow values.
            String copy(body, span);
            // strtod needs terminated text, and the copy also keeps it from reading past the
            // measured span. "1e999" becomes infinity here.
            value = strtod(copy.c_str(), nullptr);
        }
    }
    *out = negative ? -value : value;
    // The count includes the leading blanks and the sign: " -1.5x" gives 2 + 3 = 5.
    return size_t(body - text) + span;
}

bool parseWholeNumber(const String& text, double* out) {
    size_t used = parseNumber(text.c_str(), out);
    // Trailing blanks make this false, as in "1.5 ". The value has already been stored by then, so
    // a caller must check the result and not *out.
    return used > 0 && used == strlen(text.c_str());
}

String fileNamePart(std::string_view text) {
    String part(text);
    // Works byte by byte, so the length is kept and a two-byte UTF-8 letter becomes two
    // underscores.
    for (char& c : part)
        if (!(isAsciiAlpha(c) || isAsciiDigit(c) || c == '_' || c == '.' || c == '+' || c == '-')) c = '_';
    return part;
}

}  // namespace qv
