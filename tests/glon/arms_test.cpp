// Kinematic distances against a Python oracle and known rounded
// examples, and the arm points and map of a thin ring of gas at 10 kpc,
// which must lie on the ring within the distance one velocity bin spans.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "../oracle.h"
#include "glon/arms.h"
#include "glon/driver.h"
#include "glon/reader.h"
#include "lumi_fixtures.h"
#include "tools/galgen/galgen.h"

namespace {

// A data set of one centre with the given velocities and nothing else.
qvlumi::GLonDataSet velocitiesAt(double gLon, const qv::DoubleArray& velocities) {
    qvlumi::GLonDataSet data;
    data.gLonCenter = gLon;
    data.fileFreqBinQty = int64_t(velocities.size());
    data.velocityAxis = velocities;
    return data;
}

TEST(LumiKinematicDistance, AgreesWithThePythonOracle) {
    qv::DoubleArray velocities;
    for (int k = -300; k <= 300; ++k) velocities.push_back(k * 0.97);
    velocities.push_back(0.0);
    const qvtest::ScratchDir scratch;
    const std::filesystem::path dir = scratch.path;
    const std::string path = (dir / "distances.txt").string();
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    for (double gLon : {-170.0, -90.0, -45.0, 0.0, 12.5, 30.0, 70.0, 90.0, 135.0, 180.0, 250.0, 359.0}) {
        const qvlumi::GLonDataSet data = velocitiesAt(gLon, velocities);
        for (int32_t farNear : {1, -1, 0})
            for (double cut : {0.0, 4.0, 1.5})
                for (bool inKpc : {false, true}) {
                    const qv::DoubleArray d = qvlumi::kinematicDistance(data, farNear, cut, inKpc);
                    ASSERT_EQ(d.size(), velocities.size());
                    for (size_t j = 0; j < d.size(); ++j)
                        std::fprintf(file, "%.17g %d %.17g %d %.17g %.17g\n", gLon, farNear, cut, int(inKpc),
                                     velocities[j], d[j]);
                }
    }
    std::fclose(file);
    EXPECT_EQ(qvtest::runPythonOracle("tests/glon/kinematic_oracle.py", {path}), 0);
}

TEST(LumiKinematicDistance, RoundedExamples) {
    const qvlumi::GLonDataSet at70 = velocitiesAt(70.0, {0.0, -50.0, 50.0});
    const qv::DoubleArray far = qvlumi::kinematicDistance(at70, 1, 0.0, false);
    const qv::DoubleArray near = qvlumi::kinematicDistance(at70, -1, 0.0, false);
    EXPECT_NEAR(far[0], 1.682e17, 0.001e17);  // 2 R0 cos 70
    EXPECT_NEAR(far[1], 3.118e17, 0.001e17);
    EXPECT_TRUE(std::isnan(near[1]));  // negative
    EXPECT_TRUE(std::isnan(far[2]) && std::isnan(near[2]));  // beyond the tangent point

    // At longitude 0 every radius is 0 (NaN at velocity 0) and every distance R0.
    const qvlumi::GLonDataSet at0 = velocitiesAt(0.0, {-100.0, 0.0, 100.0});
    const qv::DoubleArray d0 = qvlumi::kinematicDistance(at0, 1, 0.0, false);
    EXPECT_DOUBLE_EQ(d0[0], 2.4596e17);
    EXPECT_TRUE(std::isnan(d0[1]));
    EXPECT_DOUBLE_EQ(d0[2], 2.4596e17);

    // The radius cut: at 70 degrees a velocity just above -220 sin 70 gives a
    // huge radius, kept without a cut and dropped beyond 4 R0.
    const qvlumi::GLonDataSet outer = velocitiesAt(70.0, {-200.0});
    EXPECT_FALSE(std::isnan(qvlumi::kinematicDistance(outer, 1, 0.0, true)[0]));
    EXPECT_TRUE(std::isnan(qvlumi::kinematicDistance(outer, 1, 4.0, true)[0]));
}

// The model's thin ring of gas read through the explorer's reader and plot
// preparation, for one centre.
qvlumi::GLonDataSet ringDataSet(double gLon) {
    qvgalgen::ModelOptions options;
    options.ringRadiusKpc = 10.0;
    options.profile = qvgalgen::LineProfile::Box;
    options.widthKmS = 2.0;
    options.peak = 200.0;
    const qvtest::ScratchDir scratch;
    const std::filesystem::path dir = scratch.path;
    lumitest::writeArchive(dir / "ringGLon.npz", qvgalgen::glonArchiveMembers(options, gLon));
    qvlumi::Settings settings;
    qvlumi::RunState run;
    run.inputNames = {dir.string()};
    qvlumi::GLonDataSet data;
    data.gLonCenter = gLon;
    qvlumi::readDataDir(settings, run, data);
    qvlumi::plotPrep(data);
    return data;
}

TEST(LumiArmMaps, RingOfGasLiesOnTheRing) {
    const double R0kpc = 2.4596e17 * 3.24078e-17;
    for (double gLon : {30.0, 60.0, 150.0}) {
        const qvlumi::GLonDataSet data = ringDataSet(gLon);
        const double s = std::sin(gLon * 0.01745329251), c = std::cos(gLon * 0.01745329251);
        const double ringDistance = R0kpc * c + std::sqrt(100.0 - R0kpc * R0kpc * s * s);
        const qv::DoubleArray far = qvlumi::kinematicDistance(data, 1, 4.0, true);
        // The distance one velocity bin spans at the ring.
        double binSpan = 0.0;
        for (size_t j = 1; j < far.size(); ++j)
            if (!std::isnan(far[j]) && !std::isnan(far[j - 1]) &&
                std::fabs(far[j] - ringDistance) < 1.0)
                binSpan = std::max(binSpan, std::fabs(far[j] - far[j - 1]));
        ASSERT_GT(binSpan, 0.0) << gLon;

        // Arm points of the plane brighter than half the peak.
        qvlumi::ArmPointSet points;
        qvlumi::pushArmPoints(data, points, far, 0, 0, 1.0);
        double peak = 0.0;
        for (double v : points.value) peak = std::max(peak, v);
        ASSERT_GT(peak, 2.0) << gLon;
        int bright = 0;
        for (size_t k = 0; k < points.value.size(); ++k) {
            if (points.value[k] < 0.5 * (peak + 1.0)) continue;
            ++bright;
            EXPECT_NEAR(points.y[k], ringDistance, binSpan) << gLon;
            EXPECT_DOUBLE_EQ(points.x[k], 0.0);
        }
        EXPECT_GE(bright, 1);

        // The map's brightest cell of the plane row lies there too.
        const qv::DoubleArray zi = qvlumi::armMapGrid(data, 580);
        ASSERT_EQ(zi.size(), 401u * 401u);
        int64_t best = -1;
        for (int64_t k = 0; k < 401; ++k) {
            const double v = zi[size_t(200 * 401 + k)];
            if (!std::isnan(v) && (best < 0 || v > zi[size_t(200 * 401 + best)])) best = k;
        }
        ASSERT_GE(best, 0);
        EXPECT_NEAR(20.0 - double(best) / 10.0, ringDistance, binSpan + 0.1) << gLon;
    }
}

// The grids computed together on helper threads, here or in the background
// while the caller goes on, hold the bytes of each grid computed alone, and
// only the maps the plot range draws are computed.
TEST(LumiArmMaps, GridsComputedTogetherMatchEachComputedAlone) {
    qvlumi::GLonDataSet data = ringDataSet(60.0);
    qvlumi::Settings settings;
    for (bool background : {false, true}) {
        data.armMapGrids[0] = data.armMapGrids[1] = data.armMapGrids[2] = qv::DoubleArray{};
        if (background) {
            qvlumi::ArmMapGridsTask task;
            qvlumi::startArmMapGrids(task, settings, data);
            qvlumi::finishArmMapGrids(task);
            EXPECT_FALSE(task.pending);
            qvlumi::finishArmMapGrids(task);  // nothing pending: returns at once
        } else {
            qvlumi::computeArmMapGrids(settings, data);
        }
        for (int32_t plot : {580, 581, 582}) {
            const qv::DoubleArray alone = qvlumi::armMapGrid(data, plot);
            const qv::DoubleArray& together = data.armMapGrids[size_t(plot - 580)];
            ASSERT_EQ(together.size(), alone.size()) << plot << " " << background;
            EXPECT_EQ(std::memcmp(together.data(), alone.data(), alone.size() * sizeof(double)), 0) << plot;
        }
    }
    settings.qvLumiPlotRangeL[0] = settings.qvLumiPlotRangeL[1] = 581;
    qvlumi::computeArmMapGrids(settings, data);
    EXPECT_TRUE(data.armMapGrids[0].empty());
    EXPECT_EQ(data.armMapGrids[1].size(), 401u * 401u);
    EXPECT_TRUE(data.armMapGrids[2].empty());
}

TEST(LumiArmMaps, NoDistanceGivesTheFallbackFan) {
    // Every velocity beyond the tangent point at 70 degrees: no bin has a
    // distance, so the map is a 37 kpc fan at the data minimum.
    qvlumi::GLonDataSet data = velocitiesAt(70.0, {100.0, 150.0, 200.0});
    data.velGLatP90.assign(3 * 181, 3.0);
    data.velGLatP90[5] = 2.5;
    data.velGLatP90Count.assign(181, 0);
    data.velGLatP90Count[90] = 1;
    const qv::DoubleArray zi = qvlumi::armMapGrid(data, 580);
    int64_t filled = 0;
    for (double v : zi)
        if (!std::isnan(v)) {
            ++filled;
            EXPECT_NEAR(v, 2.5, 1e-12);
        }
    EXPECT_GT(filled, 20000);
    // A half disc on the far side of the Sun (columns 0 to 200), none behind it.
    EXPECT_FALSE(std::isnan(zi[size_t(200 * 401 + 200)]));
    EXPECT_FALSE(std::isnan(zi[size_t(200 * 401 + 0)]));
    EXPECT_FALSE(std::isnan(zi[size_t(50 * 401 + 150)]));
    EXPECT_TRUE(std::isnan(zi[size_t(200 * 401 + 250)]));
}

}  // namespace
