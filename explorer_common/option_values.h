// The option-table rows of the galaxy and longitude explorers.
#pragma once

#include <cstdint>
#include <span>

#include "cmdline/option_values.h"
#include "runtime/containers.h"

namespace qv {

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
