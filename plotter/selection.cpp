/*
 * Narrows the sample table to the rows the settings ask for. Up to four steps run in a fixed
 * order: the time and sample windows, plucking by the maximum column, plucking by the average
 * column, and plucking by sample number. A step builds a byte mask with one entry per current row
 * and hands it to applyKeepMask, which closes the gaps in place and clears the derived data. Rows
 * are therefore renumbered after a step, and later sample numbers refer to what earlier steps
 * left. The run stops if fewer than two rows remain.
 */
#include "plotter/selection.h"

#include <algorithm>
#include <cstring>

#include "explorer_common/explorer_fatal.h"
#include "runtime/ascii.h"
#include "runtime/calendar.h"
#include "runtime/files.h"
#include "runtime/pluck_masks.h"
#include "runtime/sorting.h"
#include "runtime/text.h"

namespace qvvesk {

namespace {

// Length of "YYYY-MM-DD", the shortest text accepted.
constexpr int64_t kDateLength = 10;
// Length of a date, one separator and "HH:MM"; a text longer than the date must reach at least
// this far.
constexpr int64_t kMinuteLength = 16;
constexpr int64_t kSecondsFirst = 17;
// Index of the last character read as part of the seconds; anything after it is ignored.
constexpr int64_t kSecondsLast = 54;
constexpr double kSecondsPerDay = 86400.0;

// Does no length check, so the caller must know that the text reaches at + count.
bool digitsAt(const char* text, int64_t at, int64_t count) {
    for (int64_t k = 0; k < count; ++k)
        if (!qv::isAsciiDigit(text[at + k])) return false;
    return true;
}

// Expects characters already passed by digitsAt; anything else would add a wrong amount to the
// value.
int64_t digitsValue(const char* text, int64_t at, int64_t count) {
    int64_t value = 0;
    for (int64_t k = 0; k < count; ++k) value = value * 10 + (text[at + k] - '0');
    return value;
}

int64_t keptCount(const ByteArray& mask) {
    int64_t kept = 0;
    for (uint8_t byte : mask) kept += byte != 0 ? 1 : 0;
    return kept;
}

// The column's value of every sample.
DoubleArray columnValues(const SampleTable& table, int64_t column) {
    DoubleArray v(size_t(table.antLen));
    for (int64_t s = 0; s < table.antLen; ++s) v[size_t(s)] = table.at(s, column);
    return v;
}

// Turns the two time texts into day numbers and masks out rows outside them. Needs at least two
// list entries, which qvVeskUseDo checks before calling.
void timeWindow(const PlotterSettings& settings, PlotterState& state) {
    TimePair first, last;
    const String& a = settings.qvVeskUseTimesL[0];
    const String& b = settings.qvVeskUseTimesL[1];
    if (!parseIsoTimeMjd(a.data(), int64_t(a.size()), first) || !parseIsoTimeMjd(b.data(), int64_t(b.size()), last))
        qv::explorerFatalError("qvVeskUseTimesL times must be like 2024-07-20T00:00:00");
    // Joins day and seconds into the unit of the table's time column: 2024-07-20T12:00:00 is day
    // 60511 plus 43200 / 86400, so 60511.5.
    const double mjdMin = double(first.mjdDay) + first.seconds / kSecondsPerDay;
    const double mjdMax = double(last.mjdDay) + last.seconds / kSecondsPerDay;
    qv::printOut(" qvVeskUseTimesMjdMin = %s\n qvVeskUseTimesMjdMax = %s\n", qv::formatFloatRepr(mjdMin).c_str(),
                 qv::formatFloatRepr(mjdMax).c_str());
    const SampleTable& table = state.table;
    ByteArray keep(size_t(table.antLen), 1);
    for (int64_t s = 0; s < table.antLen; ++s) {
        const double t = table.at(s, kColTimeUtcMjd);
        // Both ends stay in; a time that is not a number stays too.
        if (mjdMin > t || t > mjdMax) keep[size_t(s)] = 0;
    }
    qv::printOut("   qvVeskUseTimesKeepMask.sum() = %lld\n   len(qvVeskUseTimesKeepMask) = %s\n",
                 (long long)keptCount(keep), qv::formatThousands(table.antLen).c_str());
    applyKeepMask(state, keep);
}

// Reads two entries without a check of its own, so the list must hold that many. The numbers count
// the rows left by the time window when both are set.
void sampleWindow(const PlotterSettings& settings, PlotterState& state) {
    // The first two entries: the first and last sample kept.
    const std::span<const int64_t> window(settings.qvVeskUseSamplesL.data(), 2);
    applyKeepMask(state, qv::samplesUseMask(window, state.table.antLen));
}

}  // namespace

// Accepts a date alone, which means midnight, or a date with hours and minutes and optional
// seconds. On failure out is left untouched, since it is written after the last test.
bool parseIsoTimeMjd(const char* text, int64_t length, TimePair& out) {
    if (length < kDateLength) return false;
    if (!digitsAt(text, 0, 4) || text[4] != '-' || !digitsAt(text, 5, 2) || text[7] != '-' || !digitsAt(text, 8, 2))
        return false;
    int64_t hours = 0, minutes = 0;
    double seconds = 0.0;
    if (length > kDateLength) {
        // Lengths 11 to 15 are refused here, which also keeps the digit tests below inside the
        // text.
        if ((text[10] != 'T' && text[10] != ' ') || length < kMinuteLength) return false;
        if (!digitsAt(text, 11, 2) || text[13] != ':' || !digitsAt(text, 14, 2)) return false;
        hours = digitsValue(text, 11, 2);
        minutes = digitsValue(text, 14, 2);
        if (length > kMinuteLength) {
            // Character 16 itself is not looked at; the seconds start after it.
            const int64_t stop = std::min(length, kSecondsLast + 1);
            // For "2024-07-20T00:00:30.5" the length is 21, so stop is 21 and the text from index
            // 17 is "30.5". A length of 17 leaves nothing after the separator and gives an empty
            // text.
            const String secondsText = stop > kSecondsFirst ? String(text + kSecondsFirst, size_t(stop - kSecondsFirst))
                                                            : String();
            // Seconds that do not begin with a number count as zero instead of failing the whole
            // time.
            if (qv::parseNumber(secondsText.c_str(), &seconds) == 0) seconds = 0.0;
        }
    }
    const int64_t year = digitsValue(text, 0, 4);
    const int64_t month = digitsValue(text, 5, 2);
    const int64_t day = digitsValue(text, 8, 2);
    out.mjdDay = qv::mjdFromCivil(year, month, day);
    // Seconds since the start of the day, with the fraction kept: 01:02:03.5 gives 3720 + 3.5 =
    // 3723.5.
    out.seconds = double(hours * 3600 + minutes * 60) + seconds;
    return true;
}

// Expects a mask with at least antLen entries. Kept rows slide down over dropped ones in their old
// order, so no second table is needed.
void applyKeepMask(PlotterState& state, const ByteArray& mask) {
    SampleTable& table = state.table;
    int64_t kept = 0;
    double* values = table.values.data();
    for (int64_t s = 0; s < table.antLen; ++s) {
        if (mask[size_t(s)] == 0) continue;
        // kept never exceeds s, so a copy cannot overwrite a row still to be examined. With the
        // mask 1, 0, 1, row 2 moves to row 1 and two rows remain.
        if (kept != s)
            std::memmove(values + kept * kQvbColumns, values + s * kQvbColumns, sizeof(double) * kQvbColumns);
        ++kept;
    }
    table.values.resize(size_t(kept * kQvbColumns));
    table.antLen = kept;
    // Becomes -1 when nothing is kept.
    table.lastSample = kept - 1;
    // The derived columns and time order describe the old rows; kept as they were, they would have
    // stale values and row indexes past the new end.
    state.derived = DerivedFromRows{};
    qv::printOut("   antLen = %s\n", qv::formatThousands(kept).c_str());
}

void qvVeskUseDo(const PlotterSettings& settings, PlotterState& state) {
    qv::printOut("\n   qvVeskUseDo ===============\n");
    qv::printOut("   np.shape(qvVeskIn)[0] = %lld\n   np.shape(qvVeskIn)[1] = 20\n   len(antXTVTMax) = %s\n",
                 (long long)state.table.antLen, qv::formatThousands(state.table.antLen).c_str());
    // The time window goes first, so the sample window counts within its result.
    if (settings.qvVeskUseTimesL.size() >= 2) timeWindow(settings, state);
    if (settings.qvVeskUseSamplesL.size() >= 2) sampleWindow(settings, state);
}

// Plucks by the values of one column; name and maskName serve the printed lines alone.
void pluckByQtyVal(PlotterState& state, int64_t column, const Int64Array& qtyList, const DoubleArray& valList,
                   const char* name, const char* maskName) {
    const int64_t n = state.table.antLen;
    qv::printOut("\n   qvVeskAntXTVT%sPluckDo ===============\n   np.shape(qvVeskIn)[0] = %lld\n"
                 "   np.shape(qvVeskIn)[1] = 20\n   len(antXTVT%s) = %s\n",
                 name, (long long)n, name, qv::formatThousands(n).c_str());
    const DoubleArray v = columnValues(state.table, column);
    // Only a list of two entries or more plucks.
    std::span<const int64_t> qty;
    // These spans view the caller's lists without copying, and stay empty for a list that is too
    // short to be used.
    std::span<const double> val;
    if (qtyList.size() >= 2) {
        qv::printOut("   len(antXTVT%sIdxByIncreasing) = %s\n   qvVeskAntXTVT%sPluckQtyL = %s\n", name,
                     qv::formatThousands(n).c_str(), name, qv::formatIntList(qtyList).c_str());
        qty = qtyList;
    }
    if (valList.size() >= 2) {
        qv::printOut("   qvVeskAntXTVT%sPluckValL = %s\n", name, qv::formatDoubleList(valList).c_str());
        val = valList;
    }
    const ByteArray keep = qv::valuePluckMask(v, qty, val);
    qv::printOut("   %s.sum() = %lld\n   len(%s) = %s\n", maskName, (long long)keptCount(keep), maskName,
                 qv::formatThousands(n).c_str());
    applyKeepMask(state, keep);
}

void qvVeskAntXTVTPluckDo(const PlotterSettings& settings, PlotterState& state) {
    const Int64Array& numbers = settings.qvVeskAntXTVTPluckL;
    qv::printOut("\n   qvVeskAntXTVTPluckDo ===============\n");
    qv::printOut("   qvVeskAntXTVTPluckL = %s\n", qv::formatIntList(numbers).c_str());
    const int64_t count = state.table.antLen;
    // A number past the last sample stops the run; a negative one is passed over.
    for (size_t k = 0; k < numbers.size(); ++k) {
        const int64_t m = numbers[k];
        // The limit is the current row count, after any earlier selection: with 100 rows left, 99
        // passes and 100 stops the run.
        if (m >= count)
            qv::explorerFatalError(
                qv::formatString("qvVeskAntXTVTPluckL[%lld] is too large a number.\n"
                                 "                         current length of Ant <= qvVeskAntXTVTPluckL[%lld]\n"
                                 "                         %lld <= %lld",
                                 (long long)k, (long long)k, (long long)count, (long long)m));
    }
    applyKeepMask(state, qv::sampleNumbersMask(numbers, count));
}

// The order matters because rows are renumbered on the way: if a time window drops the first ten
// rows, old sample 10 is sample 0 for the steps after it.
void selectionSteps(const PlotterSettings& s, PlotterState& state) {
    if (!s.qvVeskUseTimesL.empty() || !s.qvVeskUseSamplesL.empty()) qvVeskUseDo(s, state);
    if (!s.qvVeskAntXTVTMaxPluckQtyL.empty() || !s.qvVeskAntXTVTMaxPluckValL.empty())
        pluckByQtyVal(state, kColAntXTVTMax, s.qvVeskAntXTVTMaxPluckQtyL, s.qvVeskAntXTVTMaxPluckValL, "Max",
                      "antXTVTMaxPluckQtyKeepMask");
    if (!s.qvVeskAntXTVTAvgPluckQtyL.empty() || !s.qvVeskAntXTVTAvgPluckValL.empty())
        pluckByQtyVal(state, kColAntXTVTAvg, s.qvVeskAntXTVTAvgPluckQtyL, s.qvVeskAntXTVTAvgPluckValL, "Avg",
                      "antXTVTAvgPluckQtyKeepMask");
    if (!s.qvVeskAntXTVTPluckL.empty()) qvVeskAntXTVTPluckDo(s, state);
}

void selectSamples(const PlotterSettings& settings, PlotterState& state) {
    selectionSteps(settings, state);
    // Tested even when no selection is set, so a table read with a single row stops here too.
    if (state.table.antLen < 2) qv::explorerFatalError("Fewer than 2 samples left to plot.");
}

}  // namespace qvvesk
