// Hand cases of the sky coordinates: identities, round trips, known
// directions, the per-sample columns by -qvMerkAstroMath, and the pointing of
// each sample. The wide comparison with astropy/erfa is astropy_oracle.py.
#include <gtest/gtest.h>

#include <cmath>

#include "condenser/input/astronomy.h"
#include "runtime/units.h"

using namespace qvmerk;

namespace {

// The angle is atan2 of the cross product's length and the dot product. This keeps its precision
// for tiny angles, where an acos of a dot product near 1 would lose digits. Neither vector has to
// be of unit length, since both arguments scale alike.
double angleBetweenDeg(const Vector3& a, const Vector3& b) {
    const Vector3 c = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    return std::atan2(std::sqrt(dot(c, c)), dot(a, b)) * qv::kRadToDeg;
}

// Sky direction of a horizon pointing, for comparisons that must not depend on
// the azimuth near the zenith.
Vector3 horizonVector(double azDeg, double elDeg) {
    // Axes are x towards azimuth 0, y towards azimuth 90, z towards the zenith. Near elevation 90
    // cos(el) goes to 0, so pointings that differ only in azimuth give almost the same vector.
    const double az = azDeg * qv::kDegToRad, el = elDeg * qv::kDegToRad;
    return {std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), std::sin(el)};
}

// Built before main runs, so observatoryFromDegrees must not rely on a global of another source
// file being initialised first. The per-sample and compact functions take the same site as plain
// degrees, which is why 39.8, -98.6 and 560.0 come back in the calls below.
const ObservatoryPosition kLebanon = observatoryFromDegrees(39.8, -98.6, 560.0);

}  // namespace

TEST(Astronomy, PrecessionIsIdentityAtJ2000AndNpIsNutationAlone) {
    // Compared with no tolerance: at the reference epoch the matrix has to come out as exact ones
    // and zeros, not merely close to them.
    const PrecessionNutationMatrix p = precessionMatrix(kMjdJ2000);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(p.m[i], identity[i]) << i;

    // With precession the identity, the combined matrix must reduce to the nutation matrix. The
    // tolerance of 1e-16 is below the spacing of doubles just under 1 (1.1e-16), so elements near
    // 1 have to agree exactly.
    const PrecessionNutation pn = precessionNutation(kMjdJ2000);
    const NutationAngles angles = nutationAngles(kMjdJ2000);
    const PrecessionNutationMatrix n = nutationMatrix(angles);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(pn.np.m[i], n.m[i], 1e-16) << i;
    // The equation of the equinoxes is taken with the true obliquity, that is the mean one plus
    // dEps, and not with the mean one.
    EXPECT_DOUBLE_EQ(pn.trueObliquity, angles.meanObliquity + angles.dEps);
    EXPECT_DOUBLE_EQ(pn.equationOfEquinoxes, angles.dPsi * std::cos(pn.trueObliquity));
    // The nutation at J2000 is about -13.9" in longitude and -5.8" in obliquity.
    EXPECT_NEAR(angles.dPsi / kArcsecToRad, -13.9, 0.5);
    // Dividing by kArcsecToRad turns radians into arcseconds. The window of 0.5 is rough but
    // catches a wrong sign, which would be off by about 11.6.
    EXPECT_NEAR(angles.dEps / kArcsecToRad, -5.8, 0.5);
}

TEST(Astronomy, PrecessionNutationMatrixIsARotation) {
    for (double mjd : {51544.5, 55000.25, 60310.0, 65000.75}) {
        const PrecessionNutationMatrix np = precessionNutation(mjd).np;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                // Dot product of rows i and j: 1 for a row with itself and 0 for two different
                // rows, so the matrix times its transpose is the identity.
                const double rowDot = np.m[i * 3] * np.m[j * 3] + np.m[i * 3 + 1] * np.m[j * 3 + 1] +
                                      np.m[i * 3 + 2] * np.m[j * 3 + 2];
                EXPECT_NEAR(rowDot, i == j ? 1.0 : 0.0, 1e-15) << mjd;
            }
        }
    }
}

TEST(Astronomy, SiderealTimeKnownValues) {
    // 2000-01-01 12:00 UT: GMST 18.697374558 h.
    EXPECT_NEAR(greenwichMeanSiderealHours(51544.5), 18.697374558, 1e-9);
    // The sidereal day is 23h 56m 4.0905s of solar time.
    const double start = 58000.0;
    // About 0.99726957 of a solar day, as modified Julian days count solar time.
    const double oneSiderealDay = 86164.0905 / 86400.0;
    // The two hours are compared without regard to the wrap from 24 to 0. That works because the
    // sidereal time at this start is about 22.9 h; another start near the wrap could differ by
    // almost 24. The tolerance of 1e-6 h is 3.6 ms.
    EXPECT_NEAR(greenwichMeanSiderealHours(start + oneSiderealDay), greenwichMeanSiderealHours(start), 1e-6);
    // Result always in 0..24, before the year 2000 too.
    for (double mjd = 40000.0; mjd < 70000.0; mjd += 1234.567) {
        // The step of 1234.567 days changes the time of day as well as the date. Dates before
        // 51544.5 lie a negative number of days from the epoch, where a plain remainder would come
        // out negative.
        const double g = greenwichMeanSiderealHours(mjd);
        EXPECT_GE(g, 0.0);
        EXPECT_LT(g, 24.0);
    }
    // Longitude adds directly to the local angle.
    EXPECT_DOUBLE_EQ(localApparentSiderealAngle(58000.3, 1e-5, 0.5) - localApparentSiderealAngle(58000.3, 1e-5, 0.0),
                     0.5);
}

TEST(Astronomy, EarthOrbitVectorSpeedThroughTheYear) {
    double fastest = 0.0, fastestMjd = 0.0;
    // 366 daily steps, as 2024 is a leap year.
    for (double mjd = 60310.0; mjd < 60310.0 + 366.0; mjd += 1.0) {  // 2024
        const Vector3 v = earthOrbitVector(mjd);
        const double speed = std::sqrt(dot(v, v));
        // The mean orbital speed is about 29.8 km/s, and the eccentricity of 0.0167 moves it by
        // about 0.5 either way, so these bounds leave little room.
        EXPECT_GT(speed, 29.2) << mjd;
        EXPECT_LT(speed, 30.4) << mjd;
        if (speed > fastest) {
            fastest = speed;
            fastestMjd = mjd;
        }
        // The orbital velocity lies in the ecliptic: perpendicular to its pole.
        const Vector3 eclipticPole = {0.0, -std::sin(0.4090928040284034), std::cos(0.4090928040284034)};
        // The angle 0.40909 rad is the obliquity at J2000, 23.4393 degrees. At 30 km/s the
        // tolerance of 1e-3 km/s allows a tilt of about 0.002 degrees out of the ecliptic.
        EXPECT_NEAR(dot(v, eclipticPole), 0.0, 1e-3) << mjd;
    }
    // Perihelion in early January (2024-01-03 is MJD 60312).
    EXPECT_NEAR(fastestMjd, 60312.0, 5.0);
}

TEST(Astronomy, AzElRoundTripThroughJ2000) {
    // Both hemispheres, a high latitude, and the equator just short of longitude 180, at heights
    // from sea level to 4200 m.
    const ObservatoryPosition sites[] = {kLebanon, observatoryFromDegrees(-33.9, 151.2, 40.0),
                                         observatoryFromDegrees(69.6, 18.9, 0.0),
                                         observatoryFromDegrees(0.0, 179.9, 4200.0)};
    const double mjds[] = {51544.5, 55555.123456, 60310.75, 65923.999};
    // Azimuth and elevation pairs: on the north line, close to the horizon, one degree from the
    // zenith, and below the horizon.
    const double pointings[][2] = {{0.0, 10.0}, {90.0, 45.0}, {183.5, 70.0}, {271.25, 1.0}, {12.0, 89.0}, {300.0, -5.0}};
    for (const ObservatoryPosition& site : sites) {
        for (double mjd : mjds) {
            for (const auto& p : pointings) {
                double theta = 0.0;
                PrecessionNutationMatrix np;
                // Besides the returned direction, the call fills theta and np through the
                // pointers; both are checked at the end of the loop body.
                const Vector3 u = azElToJ2000(site, p[0], p[1], mjd, &theta, &np);
                EXPECT_NEAR(dot(u, u), 1.0, 1e-15);
                const HorizonPointing back = raDecToAzEl(site, u, mjd);
                // The directions are compared, not the azimuths. At elevation 89 a small error on
                // the sky grows about 57 times in azimuth, and azimuth 0 may come back just under
                // 360. The limit of 1e-5 degrees is 0.036 arcseconds.
                EXPECT_LT(angleBetweenDeg(horizonVector(p[0], p[1]), horizonVector(back.azimuthDeg, back.elevationDeg)),
                          1e-5);
                EXPECT_NEAR(back.elevationDeg, p[1], 1e-5);
                EXPECT_GE(back.azimuthDeg, 0.0);
                EXPECT_LT(back.azimuthDeg, 360.0);
                // The optional places hold the time's sidereal angle and matrix.
                const PrecessionNutation pn = precessionNutation(mjd);
                // Exact equality, so azElToJ2000 must get these values by the same calculation
                // from the same arguments; an equivalent formula with other rounding would fail
                // here.
                EXPECT_EQ(theta, localApparentSiderealAngle(mjd, pn.equationOfEquinoxes, site.longitude));
                for (int i = 0; i < 9; ++i) EXPECT_EQ(np.m[i], pn.np.m[i]);
            }
        }
    }
}

TEST(Astronomy, GalacticCentreAndPole) {
    // The latitude comes first and the longitude second, as the pole's arguments (90, 0) show.
    const Vector3 centre = j2000FromGalactic(0.0, 0.0);
    const Vector3 pole = j2000FromGalactic(90.0, 0.0);
    for (int i = 0; i < 3; ++i) {
        // The centre is the unit vector (1, 0, 0) in galactic axes, so turning it back picks the
        // matrix's first row, elements 0 to 2. The pole is (0, 0, 1) and picks the third row,
        // elements 6 to 8. The pole gets a tolerance because the cosine of 90 degrees in doubles
        // is about 6e-17, not 0.
        EXPECT_DOUBLE_EQ(centre[i], kJ2000ToGalactic[i]);
        EXPECT_NEAR(pole[i], kJ2000ToGalactic[6 + i], 1e-16);
    }
    // Through the horizon and back: the centre reads gLon 0, gLat 0; the pole gLat 90.
    const double mjd = 60400.2;
    // Each direction goes from J2000 to the horizon and back to equatorial and galactic
    // coordinates, so the errors of both conversions add up in the results.
    const HorizonPointing c = raDecToAzEl(kLebanon, centre, mjd);
    const SkyCoordinates gc = azElToRaDecGal(kLebanon, c.azimuthDeg, c.elevationDeg, mjd, false);
    EXPECT_NEAR(gc.gLonDeg, 0.0, 1e-5);
    EXPECT_NEAR(gc.gLatDeg, 0.0, 1e-5);
    EXPECT_NEAR(gc.raH, 266.405 / 15.0, 1e-3);  // the galactic centre, 17h 45.6m, -28.94 deg
    EXPECT_NEAR(gc.decDeg, -28.936, 1e-3);
    const HorizonPointing n = raDecToAzEl(kLebanon, pole, mjd);
    const SkyCoordinates gp = azElToRaDecGal(kLebanon, n.azimuthDeg, n.elevationDeg, mjd, false);
    // Only the latitude is checked, because longitude has no meaning at the pole.
    EXPECT_NEAR(gp.gLatDeg, 90.0, 1e-5);
    // Galactic longitude in (-180, 180]: the anticentre direction reads 180, not -180.
    const Vector3 anti = j2000FromGalactic(0.0, 180.0);
    const HorizonPointing a = raDecToAzEl(kLebanon, anti, mjd);
    const SkyCoordinates ga = azElToRaDecGal(kLebanon, a.azimuthDeg, a.elevationDeg, mjd, false);
    // Rounding can leave the result just inside either end of the range, such as 179.999999 or
    // -179.999999. Both are right, so the absolute value is compared; the next two checks exclude
    // exactly -180.
    EXPECT_NEAR(std::fabs(ga.gLonDeg), 180.0, 1e-5);
    EXPECT_LE(ga.gLonDeg, 180.0);
    EXPECT_GT(ga.gLonDeg, -180.0);
}

TEST(Astronomy, VlsrFlagAndReferenceMark) {
    const SkyCoordinates off = azElToRaDecGal(kLebanon, 180.0, 45.0, 60000.5, false);
    const SkyCoordinates on = azElToRaDecGal(kLebanon, 180.0, 45.0, 60000.5, true);
    // With the flag off the velocity is exactly 0.0, while the other coordinates do not depend on
    // the flag.
    EXPECT_EQ(off.vlsr, 0.0);
    EXPECT_NE(on.vlsr, 0.0);
    // Upper bound in km/s: about 20 for the Sun's motion against the local standard of rest, 30.5
    // for the Earth's orbit and 0.5 for its rotation.
    EXPECT_LT(std::fabs(on.vlsr), 20.0 + 30.5 + 0.5);
    EXPECT_EQ(off.raH, on.raH);
    // A REF sample's elevation 999.9 converts like any number.
    const SkyCoordinates ref = azElToRaDecGal(kLebanon, 10.0, kRefElevationMark, 60000.5, true);
    // The compact form takes azimuth, elevation, latitude, longitude, whole day and seconds. Day
    // 60000 with 43200 s is the 60000.5 of the full form above.
    const SkyCoordinates compact = compactSkyCoordinates(10.0, kRefElevationMark, 39.8, -98.6, 60000, 43200.0, true);
    for (double v : {ref.raH, ref.decDeg, ref.gLatDeg, ref.gLonDeg, ref.vlsr, compact.raH, compact.decDeg, compact.gLatDeg,
                     compact.gLonDeg, compact.vlsr}) {
        EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(Astronomy, SampleColumnsByAstroMath) {
    for (int64_t mode : {0, 3, -1}) {
        for (bool withVlsr : {false, true}) {
            double row[20];
            // The filler 7.0 tells columns that were written, even with zero, from columns left
            // alone.
            for (double& v : row) v = 7.0;
            fillSkyColumns(row, mode, withVlsr, 39.8, -98.6, 560.0, 60000, 3600.0, 123.0, 45.5);
            // Column 0 is the time as a modified Julian day, here 60000.041666. Columns 1 to 5
            // stay zero in these modes even when the velocity is asked for, and 7 and 8 repeat the
            // azimuth and elevation given.
            EXPECT_EQ(row[0], 60000.0 + 3600.0 / 86400.0);
            for (int c = 1; c <= 5; ++c) EXPECT_EQ(row[c], 0.0) << mode << " " << c;
            EXPECT_EQ(row[6], 1.0);
            EXPECT_EQ(row[7], 123.0);
            EXPECT_EQ(row[8], 45.5);
            for (int c = 9; c < 20; ++c) EXPECT_EQ(row[c], 7.0);  // later stages' columns untouched
        }
    }
    for (int64_t mode : {1, 2}) {
        double row[20] = {};
        // Modes 1 and 2 do convert the pointing. Column 5 holds the velocity and follows the flag;
        // column 1 must be filled either way.
        fillSkyColumns(row, mode, false, 39.8, -98.6, 560.0, 60000, 3600.0, 123.0, 45.5);
        EXPECT_EQ(row[5], 0.0) << mode;
        EXPECT_NE(row[1], 0.0) << mode;
        fillSkyColumns(row, mode, true, 39.8, -98.6, 560.0, 60000, 3600.0, 123.0, 45.5);
        EXPECT_NE(row[5], 0.0) << mode;
    }
    // Mode 2 is azElToRaDecGal with the observatory in degrees and metres.
    const SkyCoordinates direct =
        azElToRaDecGal(observatoryFromDegrees(39.8, -98.6, 560.0), 123.0, 45.5, sampleMjd(60000, 3600.0), true);
    const SkyCoordinates viaMode = sampleSkyCoordinates(2, true, 39.8, -98.6, 560.0, 60000, 3600.0, 123.0, 45.5);
    EXPECT_EQ(direct.raH, viaMode.raH);
    EXPECT_EQ(direct.vlsr, viaMode.vlsr);
}

TEST(Astronomy, CompactTimeRoundsToWholeMilliseconds) {
    // 86399.9996 s rounds to 0 ms of the next day.
    const SkyCoordinates late = compactSkyCoordinates(200.0, 30.0, 39.8, -98.6, 60000, 86399.9996, false);
    const SkyCoordinates next = compactSkyCoordinates(200.0, 30.0, 39.8, -98.6, 60001, 0.0, false);
    // Exact equality holds because both calls come down to the same whole day and millisecond:
    // 86399.9996 s is 86399999.6 ms, rounded to 86400000, a full day.
    EXPECT_EQ(late.raH, next.raH);
    EXPECT_EQ(late.gLonDeg, next.gLonDeg);
    // Seconds past the day and before it carry into the neighbouring days.
    const SkyCoordinates carried = compactSkyCoordinates(200.0, 30.0, 39.8, -98.6, 59999, 86400.0 + 3600.25, false);
    // 90000.25 s is 90000250 ms; less one day of 86400000 ms that leaves 3600.25 s on day 60000.
    const SkyCoordinates plain = compactSkyCoordinates(200.0, 30.0, 39.8, -98.6, 60000, 3600.25, false);
    EXPECT_EQ(carried.raH, plain.raH);
    const SkyCoordinates negative = compactSkyCoordinates(200.0, 30.0, 39.8, -98.6, 60001, -82800.0, false);
    // -82800 s plus 86400 s is 3600 s of the day before, 60000.
    EXPECT_EQ(negative.raH, compactSkyCoordinates(200.0, 30.0, 39.8, -98.6, 60000, 3600.0, false).raH);
    // Half a millisecond rounds up, less rounds down.
    EXPECT_EQ(compactSkyCoordinates(0.0, 50.0, 10.0, 20.0, 60000, 10.0004, false).raH,
              compactSkyCoordinates(0.0, 50.0, 10.0, 20.0, 60000, 10.0, false).raH);
    // 10.0006 s becomes 10001 ms. One millisecond moves the right ascension by only about 2.8e-7
    // h, so the check is for any difference at all.
    EXPECT_NE(compactSkyCoordinates(0.0, 50.0, 10.0, 20.0, 60000, 10.0006, false).raH,
              compactSkyCoordinates(0.0, 50.0, 10.0, 20.0, 60000, 10.0, false).raH);
}

TEST(Astronomy, CompactSiderealTimeAcrossLeapDays) {
    // On the meridian (azimuth 180) the hour angle is 0, so the right ascension
    // is the local sidereal time, which gains 0.0657098244 h from one 0h UT to
    // the next: also across 29 February and year ends (leap days counted from
    // 2000; 2100 is no leap year; none before 2000).
    for (int64_t day : {50142, 51543, 51602, 51603, 51909, 60369, 88127}) {
        // The days cover the leap days of 1996, 2000 and 2024, the year ends after 1999 and 2000,
        // and the last February day of 2100. Longitude 0 makes the result Greenwich sidereal time
        // at 0h.
        const double a = compactSkyCoordinates(180.0, 20.0, 40.0, 0.0, day, 0.0, false).raH;
        const double b = compactSkyCoordinates(180.0, 20.0, 40.0, 0.0, day + 1, 0.0, false).raH;
        double step = b - a;
        // The right ascension starts again at 0 after 24: from 23.97 to 0.0357 the difference is
        // -23.9343, and adding 24 gives the true step of 0.0657.
        if (step < 0.0) step += 24.0;
        EXPECT_NEAR(step, 0.0657098244, 1e-9) << day;
    }
}

TEST(AstroPointing, KeywordsInAnyCase) {
    EXPECT_EQ(pointingKindOf("azdeg"), PointingKind::Horizon);
    EXPECT_EQ(pointingKindOf("AZ"), PointingKind::Horizon);
    EXPECT_EQ(pointingKindOf("RaH"), PointingKind::Equatorial);
    EXPECT_EQ(pointingKindOf("GLATDEG"), PointingKind::Galactic);
    // The whole word has to match: neither a shortened keyword nor a longer word that starts like
    // one is accepted.
    EXPECT_EQ(pointingKindOf("ra"), PointingKind::None);
    EXPECT_EQ(pointingKindOf("azimuth"), PointingKind::None);
}

TEST(AstroPointing, CorrectionsFoldAndWrapOnce) {
    struct Case { double az, el, addAz, addEl, wantAz, wantEl; };
    const Case cases[] = {
        {180.0, 95.0, 0.0, 0.0, 0.0, 85.0},    // fold over the zenith first
        {370.0, 30.0, 0.0, 0.0, 10.0, 30.0},
        {-400.0, 30.0, 0.0, 0.0, -40.0, 30.0},  // one wrap step only
        {357.0, 30.0, 5.0, 0.0, 2.0, 30.0},
        {10.0, 88.0, 0.0, 4.0, 190.0, 88.0},   // the added elevation folds too
        {360.0, 0.0, 0.0, 0.0, 0.0, 0.0},
        {90.0, 90.0, 0.0, 0.0, 90.0, 90.0},    // 90 itself is not folded
    };
    for (const Case& c : cases) {
        // For {10, 88, 0, 4} the elevation sum is 92, which folds to 180 - 92 = 88 and turns the
        // azimuth by 180 to 190. For {180, 95} the fold gives azimuth 360, which then wraps to 0.
        // With a single wrap step, -400 ends at -40, so a result can be negative.
        const HorizonPointing p = correctPointing(c.az, c.el, c.addAz, c.addEl);
        EXPECT_DOUBLE_EQ(p.azimuthDeg, c.wantAz) << c.az << " " << c.el;
        EXPECT_DOUBLE_EQ(p.elevationDeg, c.wantEl) << c.az << " " << c.el;
    }
    // -999 stands for "not given" and has to come through unchanged; one wrap step would turn it
    // into -639.
    const HorizonPointing start = startingPointing(-999.0, 0.0, -999.0, 0.0);
    EXPECT_EQ(start.azimuthDeg, -999.0);
    EXPECT_EQ(start.elevationDeg, -999.0);
}

TEST(AstroPointing, LinesOfEachKind) {
    const double mjd = sampleMjd(60000, 7200.0);
    // Words count from 0: the keyword, the first value, a word that is skipped, and the second
    // value. The elevation of 95 folds over the zenith as in correctPointing.
    const SamplePointing az = pointingFromLine({"AzDeg", "180", "x", "95"}, kLebanon, mjd, 0.0, 0.0);
    EXPECT_EQ(az.kind, PointingKind::Horizon);
    EXPECT_EQ(az.corrected.azimuthDeg, 0.0);
    EXPECT_EQ(az.corrected.elevationDeg, 85.0);

    // Word 2 is never read; values read their numeric prefix, or 0.0.
    const SamplePointing prefix = pointingFromLine({"az", "12.5deg", "ignored", "junk"}, kLebanon, mjd, 1.0, 2.0);
    // 12.5 + 1.0 = 13.5 for the azimuth; "junk" reads as 0.0, so the elevation is the addition of
    // 2.0 alone.
    EXPECT_EQ(prefix.corrected.azimuthDeg, 13.5);
    EXPECT_EQ(prefix.corrected.elevationDeg, 2.0);

    const SamplePointing ra = pointingFromLine({"rah", "5.5", "h", "22.0"}, kLebanon, mjd, 5.0, -1.0);
    // The same steps by hand. The converted member keeps the pointing before the additions, and
    // the corrected member has them applied, folded and wrapped.
    const HorizonPointing raw = raDecToAzEl(kLebanon, j2000FromRaHDecDeg(5.5, 22.0), mjd);
    EXPECT_EQ(ra.kind, PointingKind::Equatorial);
    EXPECT_EQ(ra.converted.azimuthDeg, raw.azimuthDeg);
    EXPECT_EQ(ra.converted.elevationDeg, raw.elevationDeg);
    const HorizonPointing corrected = correctPointing(raw.azimuthDeg, raw.elevationDeg, 5.0, -1.0);
    EXPECT_EQ(ra.corrected.azimuthDeg, corrected.azimuthDeg);
    EXPECT_EQ(ra.corrected.elevationDeg, corrected.elevationDeg);

    // glatdeg: word 1 latitude, word 3 longitude; back through the full
    // conversion it reads the same galactic point.
    const SamplePointing gal = pointingFromLine({"glatdeg", "10", "glon", "120"}, kLebanon, mjd, 0.0, 0.0);
    const SkyCoordinates sky =
        azElToRaDecGal(kLebanon, gal.converted.azimuthDeg, gal.converted.elevationDeg, mjd, false);
    EXPECT_NEAR(sky.gLatDeg, 10.0, 1e-5);
    EXPECT_NEAR(sky.gLonDeg, 120.0, 1e-5);
}

TEST(AstroPointing, PrintedLines) {
    SamplePointing p;
    p.kind = PointingKind::Galactic;
    // The three kinds print the same numbers, so the texts differ only by kind: a horizon line has
    // no converted pair to print. Elevation 95 appears as it is, since printing does not fold.
    // Each call adds to the end of the string.
    p.converted = {12.5, 95.0};
    p.corrected = {192.5, 85.0};
    qv::String out;
    appendSamplePointingText(out, p);
    p.kind = PointingKind::Equatorial;
    appendSamplePointingText(out, p);
    p.kind = PointingKind::Horizon;
    appendSamplePointingText(out, p);
    EXPECT_EQ(out,
              "   \"gLatDeg\" line input to dataAzimuthDeg   = 12.5\n"
              "                           dataElevationDeg = 95.0\n"
              "   dataAzimuthDeg   = 192.5\n"
              "   dataElevationDeg = 85.0\n"
              "   \"raH\" line input to dataAzimuthDeg   = 12.5\n"
              "                       dataElevationDeg = 95.0\n"
              "   dataAzimuthDeg   = 192.5\n"
              "   dataElevationDeg = 85.0\n"
              "   dataAzimuthDeg   = 192.5\n"
              "   dataElevationDeg = 85.0\n");
}

TEST(AstroPointing, ForcedAfterAllFiles) {
    qv::DoubleArray az = {10.0, 20.0, 30.0};
    qv::DoubleArray el = {40.0, kRefElevationMark, 95.0};
    // -999 leaves the azimuths alone, and the addition of 3.0 is not applied either. The elevation
    // is forced to 45 except for the sample with the REF mark, which must keep its mark.
    applyForcedPointing(az, el, -999.0, 3.0, 45.0, 0.0);
    EXPECT_EQ(az, (qv::DoubleArray{10.0, 20.0, 30.0}));
    EXPECT_EQ(el, (qv::DoubleArray{45.0, kRefElevationMark, 45.0}));
    applyForcedPointing(az, el, 370.0, 5.0, -999.0, 0.0);  // not wrapped
    // 370 + 5 = 375 for each sample, the REF one included; only the elevation is kept for it.
    EXPECT_EQ(az, (qv::DoubleArray{375.0, 375.0, 375.0}));
    EXPECT_EQ(el, (qv::DoubleArray{45.0, kRefElevationMark, 45.0}));
}
