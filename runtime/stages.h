// The one stage runner of every program: a driver lists its stages in a table
// and hands the table and its run records to runStages.
#pragma once

#include <span>
#include <type_traits>

#include "runtime/containers.h"
#include "runtime/platform.h"

namespace qv {

// A stage: a name (shown in the stage-time lines) and the routine it runs on
// the program's run records, e.g. the settings (read-only), the working state
// and the plot context. A routine that needs fewer records than the table
// passes gets a short adapter in its driver, so that its own signature shows
// what it reads and writes.
template <typename... Run>
struct Stage {
    const char* name;
    void (*run)(Run&... records);
};

// True when the environment holds QV_STAGE_TIMES (the benchmarks set it).
bool stageTimesWanted();
// "stage <seconds> s  peak <MB> MB  <name>\n": one stage's wall time and the
// peak memory of the process so far (MB being 10^6 bytes).
String stageTimeLine(const char* name, double seconds, int64_t peakBytes);
// Writes the stageTimeLine of a stage that took the given seconds, with the
// peak memory now, to standard error.
void reportStageTime(const char* name, double seconds);

// Runs the stages in table order on the main thread, each with every record.
// With QV_STAGE_TIMES in the environment each stage's stageTimeLine goes to
// standard error after it; otherwise nothing more is printed, so the console
// is the same either way. The records' types come from the arguments: pass
// the settings as a const reference once they are read-only.
template <typename... Run>
void runStages(std::type_identity_t<std::span<const Stage<Run...>>> stages, Run&... records) {
    const bool timed = stageTimesWanted();
    for (const Stage<Run...>& stage : stages) {
        const double start = timed ? monotonicSeconds() : 0.0;
        stage.run(records...);
        if (timed) reportStageTime(stage.name, monotonicSeconds() - start);
    }
}

}  // namespace qv
