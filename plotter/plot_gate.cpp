/*
 * Compares a plot's number with the inclusive range, announces the plot when it lies inside, and
 * lowers the caller's countdown whether or not it is drawn.
 */
#include "plotter/plot_gate.h"

#include "runtime/text.h"

namespace qvvesk {

bool plotGate(int64_t& plotCountdown, const PlotRange& range, const String& fileNameLast, int64_t plotNumber,
              const String& fileName) {
    const bool draw = range.low <= plotNumber && plotNumber <= range.high;
    if (draw)
        qv::printOut("\n  %s  %lld plotting %s ================================\n", fileNameLast.c_str(),
                     (long long)plotCountdown, fileName.c_str());
    --plotCountdown;
    return draw;
}

}  // namespace qvvesk
