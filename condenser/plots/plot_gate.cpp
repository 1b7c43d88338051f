/*
 * Looks plot numbers up in the requested list by linear search and prints the progress line with
 * the current countdown.
 */
#include "condenser/plots/plot_gate.h"

#include "runtime/text.h"
#include "runtime/words.h"

namespace qvmerk {

bool plotRequested(const CondenserState& state, int64_t plotNumber) {
    for (int64_t requested : state.qvMerkPlotRequestedL)
        if (requested == plotNumber) return true;
    return false;
}

bool plotGate(CondenserState& state, int64_t plotNumber) {
    // Lowered before the lookup, so skipped plots count too: from 10, a skipped plot then a drawn
    // one prints 8.
    state.plotCountdown -= 1;
    return plotRequested(state, plotNumber);
}

void printPlottingLine(const CondenserState& state, const String& fileName) {
    qv::printOut("\n  %s  %lld plotting %s ================================\n",
                 qv::echoWord(state.dataFileName).c_str(), (long long)state.plotCountdown, fileName.c_str());
}

}  // namespace qvmerk
