// The per-sample table stage: row layout of columns 0 to 8 by -qvMerkAstroMath.
// The sky values themselves are checked against astropy end to end.
#include <gtest/gtest.h>

#include <cmath>

#include "condenser/core/settings.h"
#include "condenser/core/state.h"
#include "condenser/input/sample_table.h"
#include "scratch.h"

namespace {


class SampleTable : public readertest::ScratchTest {
protected:
    std::string console;

    // Two raw samples, the second a REF sample; a third at the end of a day.
    void setSamples() {
        state.rawLen = 3;
        state.rawSampleTime = {{60370, 45296.5}, {60370, 45300.0}, {60370, 86399.9996}};
        state.dataAzimuthDeg = {180.0, 10.0, 90.0};
        state.dataElevationDeg = {60.0, 999.9, 30.0};
        state.dataFileName = "obs/night.txt";
        state.observatory.lat = 40.0;
        state.observatory.lon = -100.0;
        state.observatory.amsl = 300.0;
    }

    void run() {
        testing::internal::CaptureStdout();
        qvmerk::createQvMerkOutQvbA(settings, state);
        console = testing::internal::GetCapturedStdout();
    }
};

TEST_F(SampleTable, ModeZeroRowsHoldTimeCountAndPointing) {
    setSamples();
    settings.qvMerkAstroMath = 0;
    settings.qvMerkUseVlsr = 1;  // no effect in mode 0
    run();
    const qv::SpectraMatrix& t = state.qvMerkOut;
    ASSERT_EQ(t.rowLength, 20);
    ASSERT_EQ(t.rows, 3);
    for (int64_t r = 0; r < 3; ++r) {
        const double mjd = double(state.rawSampleTime[r].day) + state.rawSampleTime[r].seconds / 86400.0;
        const qv::DoubleArray expected = {mjd, 0, 0, 0, 0, 0, 1.0, state.dataAzimuthDeg[r],
                                          state.dataElevationDeg[r], 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(qv::DoubleArray(t.row(r), t.row(r) + 20), expected) << r;
    }
    EXPECT_EQ(console,
              "\n   createQvMerkOutQvbA ===============\n                         qvMerkAstroMath = 0\n"
              "   obs/night.txt   Total samples processed for signals     = 3 of 3\n");
}

TEST_F(SampleTable, SkyModesFillColumnsOneToFive) {
    for (int64_t mode : {1, 2}) {
        for (int64_t useVlsr : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " useVlsr " << useVlsr);
            resetRecords();
            setSamples();
            settings.qvMerkAstroMath = mode;
            settings.qvMerkUseVlsr = useVlsr;
            run();
            const qv::SpectraMatrix& t = state.qvMerkOut;
            ASSERT_EQ(t.rows, 3);
            for (int64_t r = 0; r < 3; ++r) {  // the REF row too: finite, meaningless
                for (int c = 1; c <= 4; ++c) EXPECT_TRUE(std::isfinite(t.at(r, c))) << r << " " << c;
                EXPECT_GE(t.at(r, 1), 0.0);
                EXPECT_LT(t.at(r, 1), 24.0);
                EXPECT_GE(t.at(r, 4), -180.0);
                EXPECT_LE(t.at(r, 4), 180.0);
                EXPECT_EQ(t.at(r, 5) == 0.0, useVlsr == 0) << r;
                EXPECT_EQ(t.at(r, 6), 1.0);
                for (int c = 9; c < 20; ++c) EXPECT_EQ(t.at(r, c), 0.0);
            }
            EXPECT_NE(console.find("qvMerkAstroMath = " + std::to_string(mode) + "\n"), std::string::npos);
        }
    }
}

// The compact model takes its sidereal time from the time rounded to
// whole milliseconds, so 86,399.9996 s is 00:00:00.000 of the next day.
TEST_F(SampleTable, CompactModelRoundsIntoTheNextDay) {
    setSamples();
    settings.qvMerkAstroMath = 1;
    state.rawSampleTime[1] = {60371, 0.0};
    state.dataAzimuthDeg[1] = 90.0;
    state.dataElevationDeg[1] = 30.0;
    run();
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(state.qvMerkOut.at(2, c), state.qvMerkOut.at(1, c)) << c;
}

}  // namespace
