// Automatic tick positions and tick label texts.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/containers.h"

namespace qv {

// The common format of the labels of one axis.
struct TickFormat {
    double offset = 0.0;   // subtracted from every tick before printing; 0 = none
    int32_t power = 0;     // ticks divided by 10^power before printing; 0 = none
    int32_t decimals = 0;  // digits after the point in every label
};

// Most ticks one axis gets: more would be of no use and could exhaust memory.
constexpr int64_t kMaxTickCount = 1000;

// The multiples of step from the last at or below a to the first at or above
// b, both ends taken within 1e-10 of a step, into ticks. False (ticks empty)
// when g, the first multiple, is not finite or more than kMaxTickCount ticks
// would result. niceTicks chooses the step so that about ten result; this
// guard keeps a far-off step from filling memory.
bool tickMultiples(double a, double b, double step, DoubleArray& ticks);

// Tick values covering [a, b]; they may reach one step beyond either end (the
// caller keeps those inside its range). The single value a when a < b does
// not hold, when b - a is not finite, when the step underflows or when more
// than kMaxTickCount ticks would result.
DoubleArray niceTicks(double a, double b);

// Offset, power of ten and decimals for the labels of these ticks on the axis
// range a..b; 0, 0, 0 when a, b or a tick is not finite.
TickFormat tickOffsetAndPower(const DoubleArray& ticks, double a, double b);

// One label, with U+2212 minus signs.
String formatTickLabel(double value, const TickFormat& format);

// The corner text of an axis ("1e6", "+1e3", "1e6+2e9"); empty when offset
// and power are both 0.
String formatTickOffsetLabel(const TickFormat& format);

// A copy with every "-" replaced by the minus sign U+2212 (E2 88 92).
String useMinusSign(std::string_view text);

}  // namespace qv
