/*
 * Formats and writes the timing line of a stage, reading the peak memory at the moment of the
 * report.
 */
#include "runtime/stages.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/text.h"

namespace qv {

// Only the variable's presence counts, so a value of 0 also turns the times on.
bool stageTimesWanted() { return std::getenv("QV_STAGE_TIMES") != nullptr; }

String stageTimeLine(const char* name, double seconds, int64_t peakBytes) {
    // bench/condenser_bench.sh reads these lines: keep the layout.
    return formatString("stage %8.3f s  peak %7.0f MB  %s\n", seconds, double(peakBytes) / 1e6, name);
}

void reportStageTime(const char* name, double seconds) {
    const String line = stageTimeLine(name, seconds, peakResidentBytes());
    std::fputs(line.c_str(), stderr);
}

}  // namespace qv
