/*
 * Decides whether a plot candidate is drawn and words the line that announces it; both work on the
 * countdown in the run record.
 */
#include "galaxy/plot_gate.h"

#include "runtime/text.h"

namespace qvbrin {

const char kRuleLong[] = " ================================";
const char kRuleShort[] = " ============";

bool plotGate(const Settings& settings, const GalDataSet& data, RunState& run, int64_t number) {
    // Lowered before the tests, so a candidate that is turned down counts as well.
    run.plotCountdown -= 1;
    return settings.qvBrinPlotRangeL[0] <= number && number <= settings.qvBrinPlotRangeL[1] &&
           data.velGLonP180CountSum != 0;
}

void printPlottingLine(const RunState& run, const String& fileName, const char* rule) {
    qv::printOut("\n  %lld plotting %s%s\n", (long long)run.plotCountdown, fileName.c_str(), rule);
}

}  // namespace qvbrin
