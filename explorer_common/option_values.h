// How the four explorers read an option's value words.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/containers.h"

namespace qv {

// A number value: as much of the word as the suite's number reader takes; a
// word that does not start with a number reads as 0.0, without a message.
double optionNumber(const String& word);

// An integer value as the C library's base-10 conversion reads it: leading
// blanks, a sign, digits; anything after them is ignored, a word without
// digits gives 0, and values beyond the 64-bit range saturate.
int64_t optionInteger(const String& word);

// How an option-table row stores its value words.
enum class OptionStore : uint8_t {
    Text,      // the first value word as it is
    Integers,  // each value word by optionInteger, into integers[0 .. values-1]
    Numbers,   // each value word by optionNumber, into numbers[0 .. values-1]
    Caller,    // nothing: the option routine uses the words itself
};

// One row of an option table (galaxy and longitude explorers).
struct OptionRow {
    const char* word;  // lower case, without its dash
    uint32_t values;   // value words after the option word
    OptionStore store;
    String* text = nullptr;
    int64_t* integers = nullptr;
    double* numbers = nullptr;
};

// The row of optionWord, its value words checked (a missing one stops the
// program as nextOptionValue says) and stored; null when the word is not in
// the table (nothing is checked then).
const OptionRow* storeOptionRow(std::span<const OptionRow> rows, const String& optionWord, const StringList& words,
                                int64_t index);

}  // namespace qv
