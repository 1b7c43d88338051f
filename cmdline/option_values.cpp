/*
 * Converts option words to numbers; a result of zero can also mean that nothing was converted.
 */
#include "cmdline/option_values.h"

#include <cstdlib>

#include "runtime/text.h"

namespace qv {

// When parseNumber returns 0, whatever it left in value is ignored.
double optionNumber(const String& word) {
    double value = 0.0;
    if (parseNumber(word.c_str(), &value) == 0) return 0.0;
    return value;
}

int64_t optionInteger(const String& word) { return int64_t(std::strtoll(word.c_str(), nullptr, 10)); }

}  // namespace qv
