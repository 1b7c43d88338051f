/*
 * Decides whether a numbered plot is drawn and supplies the small statistics, labels and colours
 * that plots need. The gate changes shared state: the countdown in SkyState falls with every
 * candidate, so each candidate should pass it exactly once per run.
 */
#include "sky/plot_gate.h"

#include <cmath>
#include <limits>

#include "explorer_common/explorer_containers.h"
#include "runtime/text.h"

namespace qvtalv {

bool plotInRange(const SkyMapperSettings& settings, SkyState& state, int64_t plotNumber) {
    state.plotCountdown -= 1;
    return settings.qvTalvPlotRangeL[0] <= plotNumber && plotNumber <= settings.qvTalvPlotRangeL[1];
}

void printPlottingLine(const SkyState& state, const String& fileName) {
    // The countdown has already been lowered here: 12 before the gate prints as 11.
    qv::printOut("\n  %s  %lld plotting %s ================================\n", state.fileNameLast.c_str(),
                 (long long)state.plotCountdown, fileName.c_str());
}

bool plotGate(const SkyMapperSettings& settings, SkyState& state, int64_t plotNumber, const String& fileName) {
    if (!plotInRange(settings, state, plotNumber)) return false;
    printPlottingLine(state, fileName);
    return true;
}

double nanPropagatingMax(const DoubleArray& values) {
    double m = -std::numeric_limits<double>::infinity();
    for (double v : values) {
        // A NaN fails every comparison, so without this test it would be skipped silently. An
        // empty array returns -infinity, and +infinity from the minimum.
        if (std::isnan(v)) return v;
        if (v > m) m = v;
    }
    return m;
}

double nanPropagatingMin(const DoubleArray& values) {
    double m = std::numeric_limits<double>::infinity();
    for (double v : values) {
        if (std::isnan(v)) return v;
        if (v < m) m = v;
    }
    return m;
}

double columnAverage(const DoubleArray& values) {
    if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
    return qv::pairwiseSumContiguous(values.data(), int64_t(values.size())) / double(values.size());
}

String mapLabelOf(const SkyState& state) {
    // The size test keeps the start of substr inside the label; "07Name" gives "Name".
    return state.inputLabel.size() > 2 ? state.inputLabel.substr(2) : String();
}

const char* inputColorName(int64_t column) {
    static const char* const kColors[] = {"green", "green", "green", "green",  "green",  "green",  "green",
                                          "black", "black", "violet", "blue",  "blue",   "violet", "violet",
                                          "red",   "red",   "orange", "orange", "green", "green"};
    // The table has 20 names, so kLastQvbColumn must not exceed 19; a new column needs a new name.
    if (column < 0 || column > kLastQvbColumn) return "black";
    return kColors[column];
}

}  // namespace qvtalv
