/*
 * Formats sample times and maps Ant samples back to raw ones. The time texts share one path: round
 * to whole milliseconds, let carryMilliseconds move any overflow into the day, then split the rest
 * into clock fields. Rounding before splitting keeps a time just short of midnight from showing an
 * hour of 24. The lookups check each index against the list it reads and fall back to a default.
 */
#include "condenser/core/sample_times.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "runtime/calendar.h"
#include "runtime/text.h"

namespace qvmerk {

namespace {

constexpr int64_t kMsPerHour = 3600000;
constexpr int64_t kMsPerMinute = 60000;
constexpr int64_t kMsPerSecond = 1000;
constexpr double kSecondsPerDay = 86400.0;

// Days beyond this many from MJD 0 get no calendar date (keeps the date
// arithmetic far from the 64-bit limits).
constexpr double kMaxDateDays = 4611686018427387904.0;  // 2^62

// Milliseconds of a count of days' fraction, rounded to the nearest; false
// when it is not a 64-bit integer.
bool roundedMs(double ms, int64_t& out) {
    // Halves round upward: 2.5 becomes 3 and -2.5 becomes -2. INT64_MIN serves as the mark for a
    // value that does not fit.
    out = qv::truncToInt64(std::floor(ms + 0.5));
    return out != INT64_MIN;
}

// Expects milliseconds within one day, as the hours are not wrapped at 24. Seconds are cut off,
// not rounded, so 12:34:59.999 shows as 12:34.
String clockText(int64_t ms) {
    return qv::formatString("%02lld:%02lld", (long long)(ms / kMsPerHour), (long long)(ms / kMsPerMinute % 60));
}

}  // namespace

String sampleClockText(const SampleTime& time) {
    int64_t ms = 0;
    if (!std::isfinite(time.seconds) || !roundedMs(time.seconds * 1000.0, ms)) return kUnknownTimeText;
    return clockText(qv::carryMilliseconds(time.day, ms).ms);
}

String sampleTimeLabel(std::span<const SampleTime> times, int64_t index) {
    const int64_t length = int64_t(times.size());
    if (index < 0) index += length;
    if (index < 0 || index >= length) return kUnknownTimeText;
    return sampleClockText(times[size_t(index)]);
}

String mjdClockText(double mjd) {
    if (!std::isfinite(mjd) || std::fabs(mjd) >= kMaxDateDays) return kUnknownTimeText;
    // Floor, unlike truncation, keeps the fraction from going negative before MJD 0: -0.25 splits
    // into day -1 and 0.75, which is 18:00.
    const double dayFloor = std::floor(mjd);
    int64_t ms = 0;
    if (!roundedMs((mjd - dayFloor) * kSecondsPerDay * 1000.0, ms)) return kUnknownTimeText;
    return clockText(qv::carryMilliseconds(0, ms).ms);
}

String mjdDateTimeText(double mjd) {
    if (!std::isfinite(mjd) || std::fabs(mjd) >= kMaxDateDays) return "nan";
    const double dayFloor = std::floor(mjd);
    int64_t ms = 0;
    if (!roundedMs((mjd - dayFloor) * kSecondsPerDay * 1000.0, ms)) return "nan";
    // The carry can change the date: 51543.999999999 rounds to 86400000 ms, so it becomes day
    // 51544 at 00:00:00.000, which is 2000-01-01.
    const qv::DayMs when = qv::carryMilliseconds(qv::truncToInt64(dayFloor), ms);
    const qv::CivilDate date = qv::civilFromMjd(when.day);
    return qv::formatString("%04lld-%02lld-%02lld   %02lld:%02lld:%02lld.%03lld", (long long)date.year,
                            (long long)date.month, (long long)date.day, (long long)(when.ms / kMsPerHour),
                            (long long)(when.ms / kMsPerMinute % 60), (long long)(when.ms / kMsPerSecond % 60),
                            (long long)(when.ms % kMsPerSecond));
}

SampleTimeList antSampleTimes(const CondenserState& state) {
    const int64_t n = state.antLen > 0 ? state.antLen : 0;
    // The NaN seconds stay for samples without a valid raw index, and sampleClockText turns them
    // into the unknown-time text.
    SampleTimeList times(size_t(n), SampleTime{0, NAN});
    const int64_t known = std::min<int64_t>(n, int64_t(state.antRawIndex.size()));
    for (int64_t k = 0; k < known; ++k) {
        const int64_t raw = state.antRawIndex[size_t(k)];
        if (raw >= 0 && raw < int64_t(state.rawSampleTime.size())) times[size_t(k)] = state.rawSampleTime[size_t(raw)];
    }
    return times;
}

int64_t rawSampleNumberOf(const Settings& settings, const CondenserState& state, int64_t rawIndex) {
    if (rawIndex >= 0 && rawIndex < int64_t(state.rawSampleNumber.size()))
        return state.rawSampleNumber[size_t(rawIndex)];
    const int64_t offset = settings.qvMerkRawSamplesUseL.empty() ? 0 : settings.qvMerkRawSamplesUseL[0];
    return offset + rawIndex;
}

int64_t antSampleRawNumber(const Settings& settings, const CondenserState& state, int64_t antIndex) {
    int64_t raw = antIndex;
    // Without an entry the Ant index itself serves as raw index, and it still goes through
    // rawSampleNumberOf, which may add the offset.
    if (antIndex >= 0 && antIndex < int64_t(state.antRawIndex.size())) raw = state.antRawIndex[size_t(antIndex)];
    return rawSampleNumberOf(settings, state, raw);
}

int64_t wholeMatrixRows(const qv::SpectraMatrix& matrix) {
    if (matrix.rows <= 0 || matrix.rowLength < 0) return 0;
    // Handled before the division below, which a row length of 0 would break. With 10 values, a
    // row length of 4 and 3 rows claimed, that division finds 2 whole rows.
    if (matrix.rowLength == 0) return matrix.rows;
    const int64_t held = int64_t(matrix.values.size()) / matrix.rowLength;
    return matrix.rows < held ? matrix.rows : held;
}

}  // namespace qvmerk
