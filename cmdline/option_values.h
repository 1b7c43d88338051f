// How the explorers read an option's value words: leniently, as the C
// library's conversions do, without a message for a word that is no number.
#pragma once

#include <cstdint>

#include "runtime/containers.h"

namespace qv {

// A number value: as much of the word as the suite's number reader takes; a
// word that does not start with a number reads as 0.0, without a message.
double optionNumber(const String& word);

// An integer value as the C library's base-10 conversion reads it: leading
// blanks, a sign, digits; anything after them is ignored, a word without
// digits gives 0, and values beyond the 64-bit range saturate.
int64_t optionInteger(const String& word);

}  // namespace qv
