/*
 * Decides whether a plot candidate is drawn and numbers the line it prints.
 */
#include "glon/plot_gate.h"

#include "runtime/text.h"

namespace qvlumi {

const char kPlottingRule[] = " ================================";

bool plotGate(const Settings& settings, const GLonDataSet& data, RunState& run, int64_t number) {
    // Lowered before the test, so skipped plots also count and later plots keep their numbers.
    run.plotCountdown -= 1;
    return settings.qvLumiPlotRangeL[0] <= number && number <= settings.qvLumiPlotRangeL[1] &&
           data.velGLatP90CountSum != 0;
}

void printPlottingLine(const RunState& run, const String& fileName) {
    qv::printOut("\n  %lld plotting %s%s\n", (long long)run.plotCountdown, fileName.c_str(), kPlottingRule);
}

}  // namespace qvlumi
