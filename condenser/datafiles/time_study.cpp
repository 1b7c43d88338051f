#include "condenser/datafiles/time_study.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "condenser/core/sample_times.h"
#include "runtime/files.h"
#include "runtime/text.h"

namespace qvmerk {

namespace {

constexpr int64_t kListLength = 20;
constexpr double kFlatScale = 1e-30;  // the percent scale of a column without range
constexpr double kHighMark = 95.0;
constexpr double kLowMark = 5.0;
constexpr int64_t kFinalSignalColumnPair = kColAntXTVTAvg;  // columns 18 and 19
constexpr char kSuggestionFirst[] = "                 Maybe try arguments like    -%s %lld\n";
constexpr char kSuggestionMore[] = "                                             -%s %lld\n";

// Lists read in blocks of five: one more newline after rows 4, 9 and 14.
void blockBreak(String& text, int64_t i) {
    if (i == 4 || i == 9 || i == 14) text += "\n";
}

String rowStart(const SpectraMatrix& table, int64_t samples, int64_t i, int64_t sample) {
    return qv::formatString(" i = %lld      sample %lld   ", (long long)i, (long long)sample) +
           studySampleTime(table, samples, sample) + "   ";
}

}  // namespace

String studySampleTime(const SpectraMatrix& table, int64_t samples, int64_t sample) {
    if (sample < 0 || sample >= samples || sample >= table.rows || table.rowLength <= kColTimeUtcMjd)
        return String(5, ' ');
    return mjdClockText(table.at(sample, kColTimeUtcMjd));
}

String timeStudy(std::string_view dataFileName, const SpectraMatrix& table, int64_t samples, int64_t column,
                 std::string_view name) {
    const int64_t n = std::max<int64_t>(std::min(samples, table.rows), 0);
    DoubleArray v(size_t(n), 0.0);
    if (column >= 0 && column < table.rowLength)
        for (int64_t r = 0; r < n; ++r) v[size_t(r)] = table.at(r, column);
    const String option = (column & ~int64_t(1)) == kFinalSignalColumnPair ? "qvMerkAntXTVTPluck" : "qvMerkAntPluck";
    const String word(name);

    const String digit = qv::formatString("%lld", (long long)(column - 10));
    String text = "\n  " + String(dataFileName) + "  ================================== " + digit + digit + digit +
                  digit + digit + " Time study of " + word + "\n";

    // One pass each; a NaN ends it and becomes the result.
    double max = -std::numeric_limits<double>::infinity(), min = std::numeric_limits<double>::infinity();
    for (double x : v) {
        if (std::isnan(x)) {
            max = x;
            break;
        }
        max = std::max(max, x);
    }
    for (double x : v) {
        if (std::isnan(x)) {
            min = x;
            break;
        }
        min = std::min(min, x);
    }
    const double mean = qv::pairwiseSum(v.data(), n) / double(n);
    const String indent(25, ' ');
    text += indent + word + "Max = " + qv::formatFloatRepr(max) + "\n";
    text += indent + word + "Avg = " + qv::formatFloatRepr(mean) + "\n";
    text += indent + word + "Min = " + qv::formatFloatRepr(min) + "\n";

    double scale = (max - min) / 100.0;
    if (scale == 0.0) scale = kFlatScale;
    const int64_t k = std::min(n, kListLength);

    // Highest values, the highest first (of equal values the later sample).
    const Int64Array highest = qv::argsortEnd(v.data(), n, kListLength, true);
    text += "\n Sample numbers of 20 highest-values of " + word + ":\n";
    for (int64_t i = 0; i < k; ++i) {
        const int64_t s = highest[size_t(i)];
        const double p = (v[size_t(s)] - min) / scale;
        text += rowStart(table, samples, i, s) + word + " = " + qv::formatFloatRepr(v[size_t(s)]) + "   " +
                qv::formatFloatRepr(p) + " %" + (p < kHighMark ? "  <=========== < 95%\n" : "\n");
        blockBreak(text, i);
    }
    if (k > 0) {
        text += qv::formatString(kSuggestionFirst, option.c_str(), (long long)highest[0]);
        for (int64_t i = 1; i < k; ++i)
            text += qv::formatString(kSuggestionMore, option.c_str(), (long long)highest[size_t(i)]);
    }

    // Lowest values, the lowest first (of equal values the earlier sample).
    const Int64Array lowest = qv::argsortEnd(v.data(), n, kListLength, false);
    text += "\n Sample numbers of 20 lowest-values of " + word + ":\n";
    for (int64_t i = 0; i < k; ++i) {
        const int64_t s = lowest[size_t(i)];
        const double p = (v[size_t(s)] - min) / scale;
        text += rowStart(table, samples, i, s) + word + " = " + qv::formatFloatRepr(v[size_t(s)]) + "   " +
                qv::formatFloatRepr(p) + " %" + (p > kLowMark ? "  <=========== > 5%\n" : "\n");
        blockBreak(text, i);
    }
    if (k > 0) text += qv::formatString(kSuggestionFirst, option.c_str(), (long long)lowest[0]);

    // Largest jumps, named by the sample after the jump (of equal jumps the later one first).
    text += "\n Sample numbers of 20 largest change values of " + word + ":\n";
    const int64_t m = n >= 2 ? n - 1 : 0;
    DoubleArray jumps(static_cast<size_t>(m), 0.0);
    for (int64_t j = 0; j < m; ++j) jumps[size_t(j)] = std::fabs(v[size_t(j + 1)] - v[size_t(j)]);
    const Int64Array largest = qv::argsortEnd(jumps.data(), m, kListLength, true);
    const int64_t kj = std::min(m, kListLength);
    for (int64_t i = 0; i < kj; ++i) {
        const int64_t s = largest[size_t(i)] + 1;
        const double d = v[size_t(s)] - v[size_t(s - 1)];
        text += rowStart(table, samples, i, s) + word + "Delta = " + qv::formatFloatRepr(d) + "   " +
                qv::formatFloatRepr(d / scale) + " %\n";
        blockBreak(text, i);
    }
    if (m > 0) text += qv::formatString(kSuggestionFirst, option.c_str(), (long long)(largest[0] + 1));
    return text;
}

}  // namespace qvmerk
