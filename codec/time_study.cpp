/*
 * Builds the study as one growing string: heading, largest, mean and smallest value, then the
 * highest and lowest lists in a shared loop and the changes in a second one. All three lists
 * divide by the same scale, a hundredth of the column's range, so the range comes first. The lists
 * are index orders from argsortEnd, through which the input is read. The form's callbacks supply
 * the text that differs between programs.
 */
#include "codec/time_study.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/sorting.h"
#include "runtime/sums.h"
#include "runtime/text.h"

namespace qv {

namespace {

constexpr double kHighMark = 95.0;
constexpr double kLowMark = 5.0;

// Lists read in blocks of five: one more newline after rows 4, 9 and 14.
void blockBreak(String& text, int64_t i) {
    if (i == 4 || i == 9 || i == 14) text += "\n";
}

String rowStart(const StudiedColumn& studied, const TimeStudyForm& form, int64_t i, int64_t sample) {
    return formatString(" i = %lld      sample %lld", (long long)i, (long long)sample) + form.sampleNote(sample) +
           String(studied.name);
}

// The largest and smallest value; a NaN makes both NaN.
void valueRange(std::span<const double> v, double& max, double& min) {
    // An empty column keeps these infinities and the study prints them; no list has rows then, so
    // the scale divides nothing.
    max = -std::numeric_limits<double>::infinity();
    min = std::numeric_limits<double>::infinity();
    for (double x : v) {
        // std::max and std::min would pass over a NaN here, since comparisons with it are false,
        // so it needs its own test.
        if (std::isnan(x)) {
            max = min = x;
            return;
        }
        max = std::max(max, x);
        min = std::min(min, x);
    }
}

}  // namespace

String timeStudyText(std::span<const double> v, const StudiedColumn& studied, const TimeStudyForm& form) {
    const int64_t n = int64_t(v.size());
    const String word(studied.name);
    const String gap(form.valueGap);
    const String digit = formatString("%lld", (long long)(studied.column - 10));
    String text = "\n  " + String(studied.fileName) + "  ================================== " + digit + digit +
                  digit + digit + digit + " Time study of " + word + "\n";

    double max = 0.0, min = 0.0;
    valueRange(v, max, min);
    const double mean = n > 0 ? pairwiseSum(v.data(), n) / double(n) : NAN;
    const String indent(25, ' ');
    text += indent + word + "Max = " + formatFloatRepr(max) + "\n";
    text += indent + word + "Avg = " + formatFloatRepr(mean) + "\n";
    text += indent + word + "Min = " + formatFloatRepr(min) + "\n";

    double scale = (max - min) / 100.0;
    // Equal values would otherwise divide by zero. A NaN range passes this test unchanged: its
    // percentages are NaN and, as both mark comparisons are then false, its rows carry no mark.
    if (scale == 0.0) scale = form.flatScale;
    const int64_t k = std::min(n, kStudyListLength);

    for (const StudyList list : {StudyList::Highest, StudyList::Lowest}) {
        const bool highest = list == StudyList::Highest;
        const Int64Array order = argsortEnd(v.data(), n, kStudyListLength, highest);
        text += String("\n Sample numbers of 20 ") + (highest ? "highest" : "lowest") + "-values of " + word + ":\n";
        for (int64_t i = 0; i < k; ++i) {
            const int64_t s = order[size_t(i)];
            const double p = (v[size_t(s)] - min) / scale;
            const char* mark = highest ? (p < kHighMark ? "  <=========== < 95%\n" : "\n")
                                       : (p > kLowMark ? "  <=========== > 5%\n" : "\n");
            text += rowStart(studied, form, i, s) + " = " + formatFloatRepr(v[size_t(s)]) + gap + formatFloatRepr(p) +
                    " %" + mark;
            blockBreak(text, i);
        }
        if (k > 0) text += form.hints(list, std::span(order.data(), size_t(k)));
    }

    // Each jump is named by the sample after it.
    text += "\n Sample numbers of 20 largest change values of " + word + ":\n";
    // Below two values there is no jump; n - 1 alone would be -1 for an empty column and ask for a
    // huge array.
    const int64_t m = n >= 2 ? n - 1 : 0;
    DoubleArray jumps(size_t(m), 0.0);
    for (int64_t j = 0; j < m; ++j) jumps[size_t(j)] = std::fabs(v[size_t(j + 1)] - v[size_t(j)]);
    const Int64Array largest = argsortEnd(jumps.data(), m, kStudyListLength, true);
    const int64_t kj = std::min(m, kStudyListLength);
    Int64Array after(static_cast<size_t>(kj));
    for (int64_t i = 0; i < kj; ++i) {
        const int64_t s = largest[size_t(i)] + 1;
        after[size_t(i)] = s;
        // The ranking used the absolute jump, but the row shows the signed one, so a fall prints
        // negative. Being a difference, it needs no min subtracted: from 5 down to 3 at a scale of
        // 0.04 gives -50 %.
        const double d = v[size_t(s)] - v[size_t(s - 1)];
        text += rowStart(studied, form, i, s) + "Delta = " + formatFloatRepr(d) + gap + formatFloatRepr(d / scale) +
                " %\n";
        blockBreak(text, i);
    }
    if (kj > 0) text += form.hints(StudyList::Changes, after);
    return text;
}

}  // namespace qv
