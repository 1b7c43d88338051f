// Console output and the suite's number texts.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string_view>

#include "containers.h"

namespace qv {

// printf-style text to standard output, the whole text, flushed after every call.
void printOut(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes bytes as they are (reports), then flushes.
void printText(std::string_view text);

// printf-style formatting into a new String; a formatting error gives "".
String formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
String formatStringV(const char* format, va_list args);

// Shortest text that reads back to the same double, in the suite's style:
// "nan", "inf", "-inf", "-0.0", "1.0", "0.0001", "1e-05", "1e+16".
String formatFloatRepr(double x);
// 1234567 -> "1,234,567"; INT64_MIN prints whole.
String formatThousands(int64_t value);
// "[1, 2, 3]" and "[0.5, 2.0]".
String formatIntList(const Int64Array& list);
String formatDoubleList(const DoubleArray& list);

// A word taken from an input file or the command line, made safe to echo in a
// message: cut to its first 200 bytes (then "..."), and every control byte
// (0x00..0x1F except tab, and 0x7F) shown as "?", so a hostile or binary word
// can neither flood the console nor drive the terminal. Output files keep
// the word as it was.
String echoWord(std::string_view word);
constexpr size_t kEchoWordMaxBytes = 200;

// A part of an output file name taken from file contents or option values:
// every byte other than A-Z, a-z, 0-9 and "_", ".", "+", "-" becomes "_", so
// the part can neither name another folder nor hold a separator or a control
// byte.
String fileNamePart(std::string_view text);

// The one double -> integer conversion: truncation toward zero;
// NaN, infinities and values beyond 2^63 all map to INT64_MIN, one sentinel.
int64_t truncToInt64(double x);
// A NaN with its sign cleared, so printf prints "nan", never "-nan".
double cleanNan(double x);

// The one number reader for text input, the same on every system and in
// every locale: decimal only, optional sign, digits, point, exponent, or
// inf/infinity/nan in any case. Skips leading blanks and control bytes 9..13
// as strtod does. Returns the number of bytes
// consumed (0 when no number starts at text); the value goes to *out.
// A "0x" prefix reads as the number 0 followed by other text.
size_t parseNumber(const char* text, double* out);
// The whole text must be one number (leading blanks allowed, nothing after it).
bool parseWholeNumber(const String& text, double* out);

}  // namespace qv
