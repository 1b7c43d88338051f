// The time study of one per-sample column of qvMerkOut: its largest, mean and
// smallest value and the samples that stand out (the 20 highest, the 20
// lowest, the 20 largest jumps between neighbours), each with its UTC clock
// time and its place in the column's range in percent, with ready-made pluck
// options for the next run. The study file holds ten of them.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/containers.h"

namespace qvmerk {

using qv::SpectraMatrix;
using qv::String;

// The study of column `column` over the first `samples` rows of the table
// (row number = Ant sample number, column 0 the UTC time as a Modified Julian
// Day). Columns 18 and 19 suggest -qvMerkAntXTVTPluck, the others
// -qvMerkAntPluck.
String timeStudy(std::string_view dataFileName, const SpectraMatrix& table, int64_t samples, int64_t column,
                 std::string_view name);

// "HH:MM" of the UTC time of sample `sample`; five blanks past the last
// sample; "??:??" for a time without a clock reading.
String studySampleTime(const SpectraMatrix& table, int64_t samples, int64_t sample);

}  // namespace qvmerk
