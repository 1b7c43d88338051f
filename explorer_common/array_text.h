// Numbers of an array printed in one common layout: every value gets the same
// number of decimals and the same field width, in fixed-point form or, when
// the magnitudes call for it, in exponent form. The galaxy explorer's report
// rows and the sky mapper's ball lines both print their numbers this way.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/containers.h"

namespace qv {

// The field text of every value, in order, all of one width. NaN prints as
// "nan", +inf as "inf" and -inf as "-inf", right-aligned in the field; an
// infinity always selects the exponent form.
StringList alignedNumberTexts(const double* values, int64_t count);
// The field texts joined by separator, without brackets (a ball line joins
// four values by one blank).
String alignedNumberRow(const double* values, int64_t count, std::string_view separator);

// "[" + the field texts joined by "," + "]"; a count below 1 gives "[]".
String formatArrayValues(const double* values, int32_t count);
// formatArrayValues of the whole array; above 1000 values only the first three
// and the last three are formatted (their widths alone decide the layout) and
// "..." stands between them.
String arrayText(const DoubleArray& array);

}  // namespace qv
