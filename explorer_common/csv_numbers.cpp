#include "explorer_common/csv_numbers.h"

#include <charconv>
#include <cmath>

namespace qv {

namespace {

// Decimals of a CSV number in exponent form, and room for its text
// ("-d." + 18 decimals + "e-308").
constexpr int kCsvDecimals = 18;
constexpr size_t kCsvNumberRoom = 32;

}  // namespace

void appendCsvNumber(String& text, double value) {
    if (std::isnan(value)) {
        text += "nan";
        return;
    }
    if (std::isinf(value)) {
        text += value > 0 ? "inf" : "-inf";
        return;
    }
    // The text of printf's "%.18e": to_chars with a precision gives the same digits.
    char digits[kCsvNumberRoom];
    const std::to_chars_result r =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific, kCsvDecimals);
    text.append(digits, r.ptr);
}

void appendCsvRow(String& text, std::span<const double> fields) {
    for (size_t k = 0; k < fields.size(); ++k) {
        if (k > 0) text += ',';
        appendCsvNumber(text, fields[k]);
    }
    text += '\n';
}

void writeCsvRow(OutputFile& out, std::span<const double> fields) {
    String row;
    appendCsvRow(row, fields);
    writeOutput(out, row);
}

}  // namespace qv
