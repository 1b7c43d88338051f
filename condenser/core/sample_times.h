// The times and numbers of the condenser's samples as the plots and the data
// files show them: "HH:MM" clock texts, calendar texts of a Modified Julian
// Day, the time stamp of every Ant sample and the raw sample number shown for
// a sample.
//
// The time of Ant sample k is that of its raw sample antRawIndex[k], and its
// raw sample number is rawSampleNumber[antRawIndex[k]].
#pragma once

#include <cstdint>
#include <span>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "runtime/containers.h"

namespace qvmerk {

using qv::String;

// The text of a time that has no clock reading (index outside the list,
// non-finite seconds).
inline constexpr const char kUnknownTimeText[] = "??:??";

// "HH:MM" of one time stamp, from its milliseconds of the day rounded to the
// nearest millisecond; "??:??" when the seconds are not finite or their
// millisecond count is not a 64-bit integer.
String sampleClockText(const SampleTime& time);

// "HH:MM" of entry index of the list; a negative index counts from the end
// once (-1 is the last entry); "??:??" when it still lies outside the list.
String sampleTimeLabel(std::span<const SampleTime> times, int64_t index);

// "YYYY-MM-DD   HH:MM:SS.mmm" of a Modified Julian Day number (day plus
// fraction of the UTC day), the proleptic Gregorian date; "nan" for a time
// that is not finite or lies too far out to have a date here.
String mjdDateTimeText(double mjd);
// "HH:MM" of a Modified Julian Day number, the clock that mjdDateTimeText
// shows (the minute after the millisecond rounding); "??:??" where that text
// is "nan".
String mjdClockText(double mjd);

// The time stamp of every current Ant sample, in Ant sample order (antLen
// entries). A sample without a raw sample of its own has no clock reading.
SampleTimeList antSampleTimes(const CondenserState& state);

// The raw sample number shown for raw sample rawIndex: rawSampleNumber when
// it holds that entry, else the index plus the first value of
// -qvMerkRawSamplesUseL.
int64_t rawSampleNumberOf(const Settings& settings, const CondenserState& state, int64_t rawIndex);

// The raw sample number of Ant sample antIndex; the raw index when
// antRawIndex has no entry for it.
int64_t antSampleRawNumber(const Settings& settings, const CondenserState& state, int64_t antIndex);

// The whole rows of a matrix: its row count, lowered to what its values hold
// (0 for a negative count or row length).
int64_t wholeMatrixRows(const qv::SpectraMatrix& matrix);

}  // namespace qvmerk
