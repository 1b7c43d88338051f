#include "explorer_common/array_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "runtime/text.h"

namespace qv {

namespace {

// Magnitudes that select the exponent form.
constexpr double kLargeMagnitude = 1e8;
constexpr double kSmallMagnitude = 1e-4;
constexpr double kMagnitudeRatio = 1000.0;
// Decimals tried for the shortest text that reads back; the last is taken
// without the read-back test.
constexpr int kMaxTriedPrecision = 7;
constexpr int kFallbackPrecision = 8;
// Magnitudes whose shortest text has an exponent of two digits, with room for
// a rounding to the next power of ten.
constexpr double kBoundSafeSmallest = 1e-90;
constexpr double kBoundSafeLargest = 1e90;
// Characters of the widest text printed: a sign, 309 integer digits, a point
// and the decimals.
constexpr size_t kPrintedRoom = 400;
// Arrays longer than this are summarised by their ends.
constexpr size_t kSummaryThreshold = 1000;
constexpr size_t kSummaryEnds = 3;

// "nan", "inf" or "-inf" for a value without digits, else empty.
std::string_view specialText(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return {};
}

// The parts of one value's shortest text.
struct NumberParts {
    String integer;   // sign included
    String fraction;  // without the point
    String exponent;  // sign and digits, exponent form only
};

// The text of printf's "%.*e" (scientific) or "%.*f" at the precision:
// to_chars with a precision gives the same correctly rounded digits.
String printed(bool scientific, int precision, double v) {
    char text[kPrintedRoom];
    const std::to_chars_result r = std::to_chars(
        text, text + sizeof text, v, scientific ? std::chars_format::scientific : std::chars_format::fixed, precision);
    return String(text, r.ptr);
}

// The first precision that can give a text reading back as v. The shortest
// text that reads back has D significant digits, the last one in decimal
// place 10^-q; a text with fewer digits (scientific: fewer than D, fixed:
// fewer than q decimals) would be a shorter one, so no smaller precision can
// read back. Near the ends of the exponent range, where the exponent's own
// width could break that argument, every precision is tried from 0.
int firstPossiblePrecision(bool scientific, double v) {
    const double m = std::fabs(v);
    if (m == 0.0 || m < kBoundSafeSmallest || m > kBoundSafeLargest) return 0;
    char text[kPrintedRoom];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, m, std::chars_format::scientific);
    const char* e = std::find(text, r.ptr, 'e');
    int digits = 0;
    for (const char* c = text; c != e; ++c) digits += *c != '.';
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exponent);
    return std::max(0, scientific ? digits - 1 : digits - 1 - exponent);
}

NumberParts shortestParts(bool scientific, double v) {
    String text;
    bool exact = false;
    for (int p = firstPossiblePrecision(scientific, v); p <= kMaxTriedPrecision && !exact; ++p) {
        text = printed(scientific, p, v);
        double back = 0.0;
        exact = parseNumber(text.c_str(), &back) == text.size() && back == v;
    }
    if (!exact) text = printed(scientific, kFallbackPrecision, v);

    NumberParts parts;
    String mantissa = text;
    if (scientific) {
        const size_t e = text.find('e');
        if (e != String::npos) {
            mantissa = text.substr(0, e);
            parts.exponent = text.substr(e + 1);
        }
    }
    const size_t point = mantissa.find('.');
    parts.integer = mantissa.substr(0, point);
    if (point != String::npos) parts.fraction = mantissa.substr(point + 1);
    if (!scientific) {
        while (!parts.fraction.empty() && parts.fraction.back() == '0') parts.fraction.pop_back();
    }
    return parts;
}

String blanks(int64_t n) { return String(size_t(std::max<int64_t>(n, 0)), ' '); }

}  // namespace

StringList alignedNumberTexts(const double* values, int64_t count) {
    StringList out;
    if (count < 1) return out;
    const size_t n = size_t(count);

    // Form: exponent when the non-zero magnitudes span too wide a range.
    double smallest = 1e300;
    double largest = 0.0;
    bool anyNonZero = false;
    for (size_t k = 0; k < n; ++k) {
        const double m = std::fabs(values[k]);
        if (std::isnan(m) || m == 0.0) continue;
        anyNonZero = true;
        smallest = std::min(smallest, m);
        largest = std::max(largest, m);
    }
    const bool scientific = anyNonZero && (largest >= kLargeMagnitude || smallest < kSmallMagnitude ||
                                           largest / smallest > kMagnitudeRatio);

    // Common widths over the values with digits.
    std::vector<NumberParts> parts(n);
    int64_t padLeft = 0;
    int64_t maxFraction = 0;
    int64_t exponentDigits = 0;
    for (size_t k = 0; k < n; ++k) {
        if (!specialText(values[k]).empty()) continue;
        parts[k] = shortestParts(scientific, values[k]);
        padLeft = std::max(padLeft, int64_t(parts[k].integer.size()));
        maxFraction = std::max(maxFraction, int64_t(parts[k].fraction.size()));
        exponentDigits = std::max(exponentDigits, int64_t(parts[k].exponent.size()) - 1);
    }
    const int64_t padRight = scientific ? maxFraction + exponentDigits + 2 : maxFraction;
    // A "nan", "inf" or "-inf" must fit the field too.
    for (size_t k = 0; k < n; ++k) {
        const std::string_view special = specialText(values[k]);
        if (!special.empty()) padLeft = std::max(padLeft, int64_t(special.size()) - 1 - padRight);
    }
    const int64_t width = padLeft + 1 + padRight;

    out.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        const std::string_view special = specialText(values[k]);
        if (!special.empty()) {
            out.push_back(blanks(width - int64_t(special.size())) + String(special));
            continue;
        }
        const NumberParts& p = parts[k];
        if (!scientific) {
            out.push_back(blanks(padLeft - int64_t(p.integer.size())) + p.integer + "." + p.fraction +
                          blanks(maxFraction - int64_t(p.fraction.size())));
            continue;
        }
        // Every mantissa gets maxFraction decimals; the exponent digits are
        // padded to the common count, never shorter than two.
        // A value whose own text has maxFraction decimals already is that text.
        String mantissa, exponent;
        if (int64_t(p.fraction.size()) == maxFraction) {
            mantissa = maxFraction > 0 ? p.integer + "." + p.fraction : p.integer;
            exponent = p.exponent;
        } else {
            const String text = printed(true, int(maxFraction), values[k]);
            const size_t e = text.find('e');
            mantissa = text.substr(0, e);
            exponent = e == String::npos ? String() : text.substr(e + 1);
        }
        const String sign = exponent.substr(0, 1);
        String digits = exponent.size() > 1 ? exponent.substr(1) : String();
        if (int64_t(digits.size()) < exponentDigits) digits.insert(0, size_t(exponentDigits) - digits.size(), '0');
        const size_t keep = size_t(std::max<int64_t>(2, exponentDigits));
        while (digits.size() > keep && digits[0] == '0') digits.erase(0, 1);
        const size_t point = mantissa.find('.');
        const int64_t before = int64_t(point == String::npos ? mantissa.size() : point);
        out.push_back(blanks(padLeft - before) + mantissa + "e" + sign + digits);
    }
    return out;
}

String alignedNumberRow(const double* values, int64_t count, std::string_view separator) {
    String row;
    const StringList texts = alignedNumberTexts(values, count);
    for (size_t k = 0; k < texts.size(); ++k) {
        if (k > 0) row.append(separator);
        row += texts[k];
    }
    return row;
}

String formatArrayValues(const double* values, int32_t count) {
    return "[" + alignedNumberRow(values, count, ",") + "]";
}

String arrayText(const DoubleArray& array) {
    if (array.size() <= kSummaryThreshold) return formatArrayValues(array.data(), int32_t(array.size()));
    double ends[2 * kSummaryEnds];
    std::copy_n(array.begin(), kSummaryEnds, ends);
    std::copy_n(array.end() - kSummaryEnds, kSummaryEnds, ends + kSummaryEnds);
    const String text = formatArrayValues(ends, int32_t(2 * kSummaryEnds));
    // "..." goes after the third value's comma.
    size_t comma = String::npos;
    for (size_t k = 0, from = 0; k < kSummaryEnds; ++k, from = comma + 1) {
        comma = text.find(',', from);
        if (comma == String::npos) return text;
    }
    return text.substr(0, comma + 1) + "...," + text.substr(comma + 1);
}

}  // namespace qv
