/*
 * Ranks the bins of one spectrum in a text report and hands that report back, prints it, or adds
 * it to a study text owned by the caller. studyBody does the work: one pass finds the range, one
 * argsort serves both the highest and the lowest list, and a second argsort over neighbour
 * differences gives the jumps. The heading is built apart from the body because the console gets a
 * cleaned file name while the study text keeps the name as given. startFrequencyStudy overwrites
 * the caller's text, so it must come before the printFrequencyStudy calls whose studies are to be
 * kept.
 */
#include "condenser/datafiles/frequency_study.h"

#include <cmath>

#include "runtime/sorting.h"
#include "runtime/text.h"

namespace qvmerk {

namespace {

constexpr int64_t kHighestListed = 20;
constexpr int64_t kLowestListed = 5;
constexpr int64_t kChangesListed = 5;
// High bins below this percent of the range are marked.
constexpr double kMarkBelowPercent = 95.0;
// Percent divisor of a spectrum whose range is zero.
constexpr double kFlatDivisor = 1e-30;
constexpr int kBannerRuleWidth = 76;

String headerLine(std::string_view dataFileName, std::string_view title) {
    return "\n  " + String(dataFileName) + "  " + String(title) + "\n";
}

String listedLine(int64_t i, int64_t bin, std::string_view valueName, const char* valueSuffix, double value,
                  double percent) {
    return qv::formatString(" i = %lld       FreqBin = %lld       ", (long long)i, (long long)bin) +
           String(valueName) + valueSuffix + qv::formatFloatRepr(value) + "       " +
           qv::formatFloatRepr(percent) + " %";
}

String suggestion(std::string_view hideOption, int64_t bin, bool first, bool newline) {
    const String option(hideOption);
    return qv::formatString(first ? "                 Maybe try arguments like    %s %lld"
                                  : "                                             %s %lld",
                            option.c_str(), (long long)bin) +
           (newline ? "\n" : "");
}

// Everything after the first line.
String studyBody(std::span<const double> values, const FrequencyStudyNames& names) {
    const int64_t n = int64_t(values.size());
    const String signal(names.signalName);
    String text;
    double mn = INFINITY, mx = -INFINITY;
    for (double v : values) {
        // One NaN anywhere turns both limits into NaN for good, so the percentages become NaN
        // instead of describing only the readable bins.
        if (std::isnan(v) || std::isnan(mn)) {
            mn = mx = NAN;
            continue;
        }
        if (v < mn) mn = v;
        if (v > mx) mx = v;
    }
    if (n == 0) mn = mx = NAN;
    // A hundredth of the range, so that dividing by it yields percent directly: limits 2 and 6
    // give 0.04, and the value 5 gives (5 - 2) / 0.04 = 75.
    const double delta = (mx - mn) / 100.0;
    if (delta == 0.0 && names.flatCheck) return "\n The frequency of " + signal + " did not change.";
    // For a flat spectrum v - mn is 0, so the tiny divisor gives 0 percent where a division by
    // zero would give NaN.
    const double p = delta == 0.0 ? kFlatDivisor : delta;
    auto percent = [&](double v) { return (v - mn) / p; };

    const qv::Int64Array order = qv::argsortValues(values.data(), n);
    text += "\n FreqBin indexes of 20 highest-values of " + signal + ":\n";
    const int64_t highest = std::min(n, kHighestListed);
    for (int64_t i = 0; i < highest; ++i) {
        // The order is ascending, so rank i from the top stands at n - 1 - i; with 100 bins rank 0
        // is order[99].
        const int64_t b = order[size_t(n - 1 - i)];
        const double pct = percent(values[size_t(b)]);
        text += listedLine(i, b, names.valueName, " = ", values[size_t(b)], pct);
        // A NaN percentage fails this comparison and leaves the line unmarked.
        text += pct < kMarkBelowPercent ? "  <=========== < 95%\n" : "\n";
    }
    for (int64_t i = 0; i < highest; ++i) text += suggestion(names.hideOption, order[size_t(n - 1 - i)], i == 0, true);

    text += "\n FreqBin indexes of 5 lowest-values of " + signal + ":\n";
    const int64_t lowest = std::min(n, kLowestListed);
    for (int64_t i = 0; i < lowest; ++i) {
        const int64_t b = order[size_t(i)];
        text += listedLine(i, b, names.valueName, " = ", values[size_t(b)], percent(values[size_t(b)])) + "\n";
    }
    if (n >= 1) text += suggestion(names.hideOption, order[0], true, true);

    text += "\n FreqBin indexes of 5 largest change values of " + signal + ":\n";
    // A single bin has no neighbour, and the last lines below would index changeOrder at -1.
    if (n < 2) return text;
    qv::DoubleArray changes(size_t(n - 1));
    // Sizes without sign, so that a steep drop ranks equal to a steep rise; the listing takes the
    // signed step from the values again.
    for (int64_t j = 0; j + 1 < n; ++j) changes[size_t(j)] = std::fabs(values[size_t(j + 1)] - values[size_t(j)]);
    const qv::Int64Array changeOrder = qv::argsortValues(changes.data(), n - 1);
    const int64_t listed = std::min(n - 1, kChangesListed);
    for (int64_t i = 0; i < listed; ++i) {
        const int64_t j = changeOrder[size_t(n - 2 - i)];
        const double step = values[size_t(j + 1)] - values[size_t(j)];
        // A jump between bins j and j + 1 is listed under the upper one, and the suggestion at the
        // end adds the same 1.
        text += listedLine(i, j + 1, names.valueName, "Delta = ", step, step / p) + "\n";
    }
    text += suggestion(names.hideOption, changeOrder[size_t(n - 2)] + 1, true, false);
    return text;
}

}  // namespace

String frequencyStudy(std::string_view dataFileName, std::span<const double> values,
                      const FrequencyStudyNames& names) {
    return headerLine(dataFileName, names.title) + studyBody(values, names);
}

void printFrequencyStudy(std::string_view dataFileName, std::span<const double> values,
                         const FrequencyStudyNames& names, String& studyText) {
    const String body = studyBody(values, names);
    qv::printText(headerLine(qv::echoWord(dataFileName), names.title) + body + "\n");
    studyText += "\n\n\n\n" + headerLine(dataFileName, names.title) + body;
}

void startFrequencyStudy(std::string_view dataFileName, std::span<const double> values,
                         const FrequencyStudyNames& names, String& studyText) {
    const String body = studyBody(values, names);
    qv::printText(headerLine(qv::echoWord(dataFileName), names.title) + body + "\n");
    studyText = frequencyStudyBanner() + headerLine(dataFileName, names.title) + body;
}

String frequencyStudyBanner() {
    const String rule = String(size_t(kBannerRuleWidth), '=') + "\n";
    return "\n\n\n\n" + rule + rule + rule + "\n\n\n";
}

}  // namespace qvmerk
