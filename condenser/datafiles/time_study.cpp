/*
 * Feeds one column of the sample table to the shared study formatter and supplies what is
 * particular to this table: the clock note, the pluck option and the suggestion lines. timeStudy
 * copies the column into a dense array and passes it on with a form holding two callbacks. The
 * callbacks capture the table and local variables by reference, so the form must not outlive the
 * call.
 */
#include "condenser/datafiles/time_study.h"

#include <algorithm>

#include "codec/time_study.h"
#include "condenser/core/sample_times.h"
#include "condenser/core/state.h"
#include "runtime/text.h"

namespace qvmerk {

namespace {

constexpr double kFlatScale = 1e-30;  // the percent scale of a column without range
constexpr int64_t kFinalSignalColumnPair = kColAntXTVTAvg;  // columns 18 and 19
constexpr char kSuggestionFirst[] = "                 Maybe try arguments like    -%s %lld\n";
constexpr char kSuggestionMore[] = "                                             -%s %lld\n";

}  // namespace

String studySampleTime(const SpectraMatrix& table, int64_t samples, int64_t sample) {
    if (sample < 0 || sample >= samples || sample >= table.rows || table.rowLength <= kColTimeUtcMjd)
        return String(5, ' ');
    return mjdClockText(table.at(sample, kColTimeUtcMjd));
}

String timeStudy(std::string_view dataFileName, const SpectraMatrix& table, int64_t samples, int64_t column,
                 std::string_view name) {
    // A negative sample count becomes 0, and a count beyond the table is cut to its rows.
    const int64_t n = std::max<int64_t>(std::min(samples, table.rows), 0);
    // A column outside the table is studied as all zeros.
    DoubleArray v(size_t(n), 0.0);
    if (column >= 0 && column < table.rowLength)
        for (int64_t r = 0; r < n; ++r) v[size_t(r)] = table.at(r, column);
    // Clearing the lowest bit folds a pair of columns onto its even member: 18 and 19 both give
    // 18, while 17 gives 16.
    const String option = (column & ~int64_t(1)) == kFinalSignalColumnPair ? "qvMerkAntXTVTPluck" : "qvMerkAntPluck";

    qv::TimeStudyForm form;
    form.flatScale = kFlatScale;
    form.valueGap = "   ";
    // Each sample with its UTC clock time.
    form.sampleNote = [&](int64_t sample) { return "   " + studySampleTime(table, samples, sample) + "   "; };
    // Every sample of the highest list is suggested, the first of the others.
    form.hints = [&option](qv::StudyList list, std::span<const int64_t> listed) {
        // The first entry is read without a test, so a list passed here must not be empty.
        String text = qv::formatString(kSuggestionFirst, option.c_str(), (long long)listed[0]);
        if (list == qv::StudyList::Highest)
            for (size_t i = 1; i < listed.size(); ++i)
                text += qv::formatString(kSuggestionMore, option.c_str(), (long long)listed[i]);
        return text;
    };
    return qv::timeStudyText(v, {dataFileName, name, column}, form);
}

}  // namespace qvmerk
