// Sample-number x axes and the time texts of the condenser's plots.
//
// Two x axes are shared by the per-sample plots: one over raw sample numbers
// (plots 200, 201A, 201G) and one over Ant sample numbers (plotBySample and
// plot 191). Every tick label shows the sample number with comma thousands
// separators and the sample's UTC "HH:MM"; the axis label names the last
// sample number and the last time. The Ant axis is computed once and kept in
// the state (antAxisTicks, antAxisLabels, antAxisXLabel) while
// antSampleTicksValid is set; rawPlotPrep and every pluck clear that flag.
//
// The time of Ant sample k is that of its raw sample antRawIndex[k], and its
// raw sample number is rawSampleNumber[antRawIndex[k]].
#pragma once

#include <cstdint>
#include <span>

#include "condenser/input/settings.h"
#include "condenser/pipeline/state.h"
#include "plot/figure.h"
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

// X axis over the raw sample numbers 0 .. rawLen - 1: ticks, labels, the x
// label that starts with signalWord ("Raw", "RawRaw"), and fixed x limits
// 0 .. max(rawLen - 1, 1).
void rawSampleAxisTicks(const Settings& settings, const CondenserState& state, qv::Axes& axes,
                        const char* signalWord);

// X axis over the Ant sample numbers 0 .. antLen - 1 from the cache, computed
// first when antSampleTicksValid is 0. Sets no x limits: the data
// limits of the plot give the range the ticks were chosen for.
void antSampleAxisTicks(const Settings& settings, CondenserState& state, qv::Axes& axes);

// True when the label of the last tick (moved onto the last sample) would
// crowd the one before it: the tick before it lies beyond 0.975 of the last
// sample number. The crowded last tick keeps its place with an empty label.
bool lastTickCrowded(std::span<const double> ticks, int64_t last);

// The whole rows of a matrix: its row count, lowered to what its values hold
// (0 for a negative count or row length).
int64_t wholeMatrixRows(const qv::SpectraMatrix& matrix);

}  // namespace qvmerk
