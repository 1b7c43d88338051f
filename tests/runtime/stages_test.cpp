// The stage runner: table order, the records every stage is handed, and the
// stage-time lines that only QV_STAGE_TIMES asks for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "runtime/stages.h"

using namespace qv;

namespace {

struct Limits {
    int step = 0;
};
// The stages write here in turn, so the order of the strings is the order of the calls.
struct Trace {
    StringList seen;
};

// Writing the step into the text proves that the stage was handed the caller's Limits and not a
// default one, whose step is 0.
void first(const Limits& limits, Trace& trace) { trace.seen.push_back("first " + std::to_string(limits.step)); }
void second(const Limits&, Trace& trace) { trace.seen.push_back("second"); }
void third(const Limits& limits, Trace& trace) { trace.seen.push_back("third " + std::to_string(limits.step)); }

const Stage<const Limits, Trace> kTable[] = {
    {"first stage", first},
    {"second stage", second},
    {"third stage", third},
};

// Runs the table with QV_STAGE_TIMES set or unset; returns standard error.
String runTable(bool timed, Trace& trace) {
    // Both settings are used within one process, so these tests pass only if the variable is read
    // afresh on each run.
    if (timed)
        setenv("QV_STAGE_TIMES", "1", 1);
    else
        unsetenv("QV_STAGE_TIMES");
    const Limits limits{7};
    testing::internal::CaptureStderr();
    runStages(kTable, limits, trace);
    const String err = testing::internal::GetCapturedStderr();
    // Cleared again so that the setting does not leak into later tests.
    unsetenv("QV_STAGE_TIMES");
    return err;
}

}  // namespace

TEST(RunStages, EveryStageRunsOnceInTableOrderWithTheRecords) {
    // Timing must not change what runs: the same trace is expected with and without it.
    for (bool timed : {false, true}) {
        Trace trace;
        runTable(timed, trace);
        EXPECT_EQ(trace.seen, (StringList{"first 7", "second", "third 7"})) << "timed " << timed;
    }
}

TEST(RunStages, StageTimeLinesOnlyWhenAskedOneAStageInOrder) {
    Trace trace;
    EXPECT_EQ(runTable(false, trace), "");
    const String err = runTable(true, trace);
    // Times and peaks vary from run to run, so the pattern fixes just their form, along with the
    // stage names and their order.
    const std::regex lines("stage +[0-9]+\\.[0-9]{3} s  peak +[0-9]+ MB  first stage\n"
                           "stage +[0-9]+\\.[0-9]{3} s  peak +[0-9]+ MB  second stage\n"
                           "stage +[0-9]+\\.[0-9]{3} s  peak +[0-9]+ MB  third stage\n");
    // A full match, so extra output before, between or after the three lines fails as well.
    EXPECT_TRUE(std::regex_match(err, lines)) << err;
}

TEST(RunStages, StageTimeLineLayout) {
    // The benchmark scripts read these columns.
    struct Case {
        double seconds;
        int64_t peakBytes;
        const char* line;
    } cases[] = {
        {1.5, 12'345'678, "stage    1.500 s  peak      12 MB  readDataDir\n"},
        {0.0004, 0, "stage    0.000 s  peak       0 MB  readDataDir\n"},
        {12345.6789, 9'876'543'210'000, "stage 12345.679 s  peak 9876543 MB  readDataDir\n"},
    };
    // MB means a million bytes: 9'876'543'210'000 bytes print as 9876543. Seconds are padded to
    // eight characters, and 12345.679, with nine, widens the line instead of being cut.
    for (const Case& c : cases) EXPECT_EQ(stageTimeLine("readDataDir", c.seconds, c.peakBytes), c.line);
}
