// The local time as the programs print it in their start and closing lines.
#pragma once

#include <ctime>

#include "runtime/containers.h"

namespace qv {

// "Thu Dec 17 21:34:09 2026": English day and month names from a fixed table
// (the locale is never consulted), the day of the month two wide.
String localTimeText(std::time_t when);
// The same for the current moment.
String localTimeNowText();

}  // namespace qv
