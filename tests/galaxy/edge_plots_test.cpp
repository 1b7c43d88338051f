// The numbers behind the rotation, planet, mass, longitude and arm plots:
// rotation curve and enclosed mass from upper edges, the planets' speeds,
// the maxima the reports print, the gate of the edge plots, the average and
// maximum stems, and the kinematic distances of the arm maps on a ring of gas.
#include <gtest/gtest.h>

#include <cmath>

#include "galaxy/arm_maps.h"
#include "galaxy/edge_plots.h"
#include "galaxy/longitude_plots.h"
#include "galaxy_fixtures.h"

namespace {

TEST(RotationCurve, WorkedExampleAndTheLongitudeZeroCases) {
    qv::DoubleArray upper(361, NAN);
    upper[180 + 30] = 100.0;
    upper[180] = 12.0;
    qvbrin::RotationCurve curve = qvbrin::galacticRotation(upper);
    ASSERT_EQ(curve.speedKmS.size(), 91u);
    // l = 30, U = 100: V = 210 km/s, R = 0.5 x 5.41112e19 / 210 km, M = V^2 R / G.
    EXPECT_NEAR(curve.speedKmS[30], 210.0, 1e-12);
    EXPECT_NEAR(curve.radiusKpc[30], 4.17527, 5e-6);
    EXPECT_NEAR(curve.massSolar[30], 4.2994e10, 0.0001e10);
    // l = 0: radius and mass 0 for an edge other than 0; NaN edges stay NaN.
    EXPECT_EQ(curve.radiusKpc[0], 0.0);
    EXPECT_EQ(curve.massSolar[0], 0.0);
    EXPECT_TRUE(std::isnan(curve.radiusKpc[45]));
    EXPECT_TRUE(std::isnan(curve.massSolar[45]));
    // An edge of exactly 0 at l = 0 gives 0 / 0.
    upper[180] = 0.0;
    curve = qvbrin::galacticRotation(upper);
    EXPECT_TRUE(std::isnan(curve.radiusKpc[0]));
    EXPECT_TRUE(std::isnan(curve.massSolar[0]));
}

TEST(RotationCurve, FirstMaximumSkipsNanAndTakesTheFirstIndex) {
    const struct {
        qv::DoubleArray values;
        double value;
        int64_t index;
    } cases[] = {
        {{NAN, 3.0, 7.0, 7.0, NAN}, 7.0, 2},
        {{NAN, NAN}, -1e300, 0},  // none: the starting value and index 0
        {{}, -1e300, 0},
        {{-5.0}, -5.0, 0},
    };
    for (const auto& c : cases) {
        const qvbrin::FirstMaximum m = qvbrin::firstMaximum(c.values);
        EXPECT_EQ(m.value, c.value);
        EXPECT_EQ(m.index, c.index);
    }
}

TEST(PlanetRotation, TableGivesTheKeplerianSpeeds) {
    const struct {
        const char* name;
        double speed;
    } expected[] = {{"Mercury", 48.401}, {"Venus", 34.589}, {"Earth", 29.785},  {"Mars", 24.082}, {"Jupiter", 13.059},
                    {"Saturn", 9.649},   {"Uranus", 6.803}, {"Neptune", 5.435}, {"Pluto", 4.736}};
    ASSERT_EQ(qvbrin::planetOrbitTable.size(), 9u);
    for (size_t k = 0; k < 9; ++k) {
        EXPECT_STREQ(qvbrin::planetOrbitTable[k].name, expected[k].name);
        EXPECT_NEAR(qvbrin::planetSpeedKmS(qvbrin::planetOrbitTable[k]), expected[k].speed, 0.0005) << expected[k].name;
    }
    EXPECT_EQ(qvbrin::planetOrbitTable[4].radiusAu, 5.2);
    EXPECT_EQ(qvbrin::planetOrbitTable[8].periodYears, 247.9);
}

TEST(EdgePlots, EdgesHaveValuesUnlessAllExactlyZero) {
    qvbrin::VelGLonEdges edges;
    edges.upper.assign(361, 0.0);
    EXPECT_FALSE(qvbrin::edgesHaveValues(edges));  // not ready
    edges.ready = true;
    EXPECT_FALSE(qvbrin::edgesHaveValues(edges));  // all 0.0
    edges.upper[7] = -0.0;
    EXPECT_FALSE(qvbrin::edgesHaveValues(edges));
    edges.upper[7] = NAN;
    EXPECT_TRUE(qvbrin::edgesHaveValues(edges));  // NaN counts as a value
    edges.upper.clear();
    EXPECT_FALSE(qvbrin::edgesHaveValues(edges));
}

TEST(LongitudePlots, AverageAndMaximumDropTheSmallestValues) {
    qvbrin::GalDataSet data = galtest::emptyDataSet(4, 100.0);
    galtest::setColumn(data, -20, 1, {{0, 3.0}, {1, 5.0}});  // sum 1 + 1 + 3 + 5 = 10
    galtest::setColumn(data, 30, 1, {{2, 9.0}});             // sum 12
    galtest::setColumn(data, 40, 1, {});                     // at the floor, like no data
    double smallest = 0.0;
    const qv::DoubleArray avg = qvbrin::velGLonAvgMaxValues(data, false, smallest);
    EXPECT_EQ(smallest, 1.0);
    EXPECT_EQ(avg[160], 10.0 / 4.0);
    EXPECT_EQ(avg[210], 12.0 / 4.0);
    EXPECT_TRUE(std::isnan(avg[220]));
    EXPECT_TRUE(std::isnan(avg[0]));
    const qv::DoubleArray top = qvbrin::velGLonAvgMaxValues(data, true, smallest);
    EXPECT_EQ(top[160], 5.0);
    EXPECT_EQ(top[210], 9.0);
    EXPECT_TRUE(std::isnan(top[220]));
    // Every longitude the same: no stem at all.
    for (double v : qvbrin::velGLonAvgMaxValues(galtest::emptyDataSet(4, 100.0), true, smallest))
        EXPECT_TRUE(std::isnan(v));
}

// A ring of gas at 10 kpc around the galactic centre: one bright bin at the
// ring's velocity V0 (R0 / R - 1) sin l at every longitude 10..170 from the
// centre direction or its opposite (nearer to 0 and 180 a kinematic distance
// says nothing); the other longitudes have spectra at the floor.
constexpr double kRingKpc = 10.0;
constexpr qv::SineSquareOrder kOrder = qv::SineSquareOrder::ScaleTwice;  // the galaxy explorer's

double ringVelocity(double lonDeg) {
    const double ringKm = kRingKpc / qv::kKpcPerKm;
    return qv::kCircularVelocityKmS * (qv::kSunRadiusKm / ringKm - 1.0) * std::sin(lonDeg * qv::kArmRadiansPerDegree);
}

qvbrin::GalDataSet ringMap(int64_t bins) {
    qvbrin::GalDataSet data = galtest::emptyDataSet(bins, 120.0);
    const double step = data.velocityAxis[1] - data.velocityAxis[0];
    for (int lon = -180; lon <= 180; ++lon) {
        const bool seen = std::abs(lon) >= 10 && std::abs(lon) <= 170;
        const int64_t row = std::llround((ringVelocity(lon) + 120.0) / step);
        galtest::setColumn(data, lon, 5, {{row, seen ? 50.0 : 1.0}});
    }
    return data;
}

// How far the galactocentric radius moves over one velocity bin next to the
// ring's velocity at longitude g (km): the tolerance of a point.
double oneBinSpanKm(double g, double step) {
    const double v = ringVelocity(g);
    const double here = qv::kinematicDistances(qv::sightLine(g, kOrder), v).radius;
    const double below = qv::kinematicDistances(qv::sightLine(g, kOrder), v - step).radius;
    const double above = qv::kinematicDistances(qv::sightLine(g, kOrder), v + step).radius;
    return std::max(std::fabs(here - below), std::fabs(above - here));
}

TEST(ArmMaps, RingOfGasLandsOnItsCircleInBothMaps) {
    const qvbrin::GalDataSet data = ringMap(401);
    const double step = data.velocityAxis[1] - data.velocityAxis[0];
    const double ringKm = kRingKpc / qv::kKpcPerKm;
    // Longitudes of the walk with the bright bin: 10..170 and 190..240.
    const int64_t seen = 161 + 51;

    // Seen from the Sun (570): the bright points, turned into galactocentric radii.
    const std::vector<qv::PolarSeries> series = qvbrin::galArmsSunSeries(data);
    ASSERT_EQ(series.size(), 2u * 241u);  // every longitude 0..240 has spectra
    int64_t bright = 0;
    for (const qv::PolarSeries& s : series) {
        for (size_t k = 0; k < s.radius.size(); ++k) {
            if (s.values[k] < 50.0 || std::isnan(s.radius[k])) continue;
            const double g = s.angle[k] / qv::kArmRadiansPerDegree;
            const double d = s.radius[k];
            const double r0 = qv::kSunRadiusKm;
            const double fromCentre = std::sqrt(d * d + r0 * r0 - 2.0 * d * r0 * std::cos(s.angle[k]));
            EXPECT_NEAR(fromCentre, ringKm, oneBinSpanKm(g, step)) << "longitude " << g;
            ++bright;
        }
    }
    // Outside the Sun's circle only the near distance is positive: one point
    // per longitude.
    EXPECT_EQ(bright, seen);

    // Seen from above the centre (580): every bright point on the ring too.
    const qvbrin::ArmPoints points = qvbrin::galArmsGCPoints(data);
    int64_t onRing = 0;
    for (size_t k = 0; k < points.values.size(); ++k) {
        if (points.values[k] < 50.0) continue;
        const double fromCentreKm = std::hypot(points.x[k], points.y[k]) / qv::kKpcPerKm;
        // Longitude of the point seen from the Sun at (0, -R0).
        double g = std::atan2(-points.x[k], points.y[k] + qv::kSunRadiusKpc) / qv::kArmRadiansPerDegree;
        if (g < 0.0) g += 360.0;
        EXPECT_NEAR(fromCentreKm, ringKm, oneBinSpanKm(std::round(g), step)) << "longitude " << g;
        ++onRing;
    }
    EXPECT_EQ(onRing, seen);

    // The interpolated image: the ring's pixels are bright on both sides of
    // the Sun-centre line, the centre stays at the floor.
    const qv::DoubleArray image = qvbrin::galArmsGCImage(points);
    ASSERT_EQ(image.size(), 401u * 401u);
    // The largest pixel within 0.3 kpc of a place.
    const auto brightest = [&](double xKpc, double yKpc) {
        double best = -1.0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const int64_t row = std::llround((20.0 - yKpc) * 10.0) + dy;
                const int64_t col = std::llround((xKpc + 20.0) * 10.0) + dx;
                best = std::max(best, image[size_t(row * 401 + col)]);
            }
        return best;
    };
    EXPECT_GT(brightest(-10.0, 0.0), 25.0);   // first quadrant, longitude about 51
    EXPECT_GT(brightest(-1.855, -9.826), 25.0);  // second quadrant, longitude 135
    EXPECT_GT(brightest(1.134, -9.936), 25.0);   // third quadrant, longitude 210
    EXPECT_NEAR(brightest(-3.0, 0.0), 1.0, 1e-9);  // inside the ring
    EXPECT_NEAR(brightest(-13.0, 0.0), 1.0, 1e-9);  // outside
}

TEST(ArmMaps, BoundaryRaysColumnsAndTheSunMapColourBar) {
    qvbrin::GalDataSet data = galtest::emptyDataSet(16, 100.0);
    galtest::setColumn(data, -150, 2, {{10, 4.0}});  // walked as longitude 210; +33 km/s
    // Only the two rays of 371 points each, at the smallest map value.
    qvbrin::GalDataSet none = galtest::emptyDataSet(16, 100.0);
    const qvbrin::ArmPoints rays = qvbrin::galArmsGCPoints(none);
    ASSERT_EQ(rays.values.size(), 742u);
    EXPECT_EQ(rays.values[0], 1.0);
    EXPECT_NEAR(rays.y[370], 37.0 * std::cos(-qv::kArmRadiansPerDegree) - qv::kSunRadiusKpc, 1e-12);
    EXPECT_EQ(qvbrin::armColumn(0), 180);
    EXPECT_EQ(qvbrin::armColumn(179), 359);
    EXPECT_EQ(qvbrin::armColumn(180), 0);
    EXPECT_EQ(qvbrin::armColumn(240), 60);

    // 570: longitude 210 (third quadrant, cos < 0): the far distance is never
    // positive, so its series is all NaN; the bar shows the last series.
    std::vector<qv::PolarSeries> series = qvbrin::galArmsSunSeries(data);
    ASSERT_EQ(series.size(), 2u);
    for (double r : series[1].radius) EXPECT_TRUE(std::isnan(r));
    double lo = 0.0, hi = 0.0;
    qvbrin::galArmsSunBarRange(series, lo, hi);
    EXPECT_EQ(lo, -0.1);
    EXPECT_EQ(hi, 0.1);
    series.pop_back();
    qvbrin::galArmsSunBarRange(series, lo, hi);
    EXPECT_EQ(lo, series[0].vMin);
    EXPECT_EQ(hi, series[0].vMax);
    EXPECT_EQ(hi, 4.0);
    // A flat last series widens by a tenth of its value.
    series[0].vMin = series[0].vMax = 2.0;
    qvbrin::galArmsSunBarRange(series, lo, hi);
    EXPECT_EQ(lo, 1.8);
    EXPECT_EQ(hi, 2.2);

    // Longitude 0: every bin with a velocity other than 0 falls on the centre.
    qvbrin::GalDataSet zero = galtest::emptyDataSet(5, 100.0);
    galtest::setColumn(zero, 0, 1, {});
    series = qvbrin::galArmsSunSeries(zero);
    ASSERT_EQ(series.size(), 2u);
    for (size_t k = 0; k < 5; ++k) {
        if (k == 2) {
            EXPECT_TRUE(std::isnan(series[0].radius[k]));  // velocity 0: 0 / 0
            continue;
        }
        EXPECT_EQ(series[0].radius[k], qv::kSunRadiusKm);
        EXPECT_EQ(series[1].radius[k], qv::kSunRadiusKm);
    }
}

}  // namespace
