// Prints our sky-coordinate results for pseudo-random times (2000 to 2040),
// sites and directions, one record a line, for the astropy/erfa oracle.
// Usage: astro_dump [cases per kind, default 300]
//
// Records (all numbers "%.17g"; day = whole MJD, sec = seconds of the UTC day):
//   PREC mjd p0..p8                  precession matrix J2000 -> mean of date
//   NUT  mjd dPsi dEps eps0 eqeq     radians
//   GMST mjd hours
//   EOV  mjd vx vy vz                km/s, J2000
//   R2A  day sec latDeg lonDeg heightKm raH decDeg azDeg elDeg
//   A2R  day sec latDeg lonDeg heightKm azDeg elDeg raH decDeg gLatDeg gLonDeg vlsr
//   CMP  day sec latDeg lonDeg heightM azDeg elDeg raH decDeg gLatDeg gLonDeg vlsr
//   CMPT as CMP, at times off the millisecond grid and around the ends of the day
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "condenser/input/astronomy.h"
#include "runtime/units.h"

using namespace qvmerk;

namespace {

// splitmix64: the same sequence on every machine.
struct Random {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi).
    double uniform(double lo, double hi) {
        return lo + (hi - lo) * static_cast<double>(next() >> 11) * 0x1.0p-53;
    }
};

const int64_t kFirstDay = 51544;              // 2000-01-01
const int64_t kLastDay = 51544 + 14610;       // 2040-01-01

struct Site {
    double latDeg, lonDeg, heightM;
};

Site randomSite(Random& r) {
    // Latitudes uniform over the sphere, a few metres to a high mountain.
    return {std::asin(r.uniform(-0.99, 0.99)) * qv::kRadToDeg, r.uniform(-180.0, 180.0), r.uniform(0.0, 4000.0)};
}

void randomTime(Random& r, int64_t& day, double& sec) {
    day = kFirstDay + static_cast<int64_t>(r.uniform(0.0, static_cast<double>(kLastDay - kFirstDay)));
    sec = std::floor(r.uniform(0.0, 86400.0) * 1000.0) / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 300;
    Random r{20261217};

    for (int i = 0; i < count; ++i) {
        int64_t day;
        double sec;
        randomTime(r, day, sec);
        const double mjd = sampleMjd(day, sec);
        const PrecessionNutationMatrix p = precessionMatrix(mjd);
        printf("PREC %.17g", mjd);
        for (double v : p.m) printf(" %.17g", v);
        printf("\n");
        const NutationAngles n = nutationAngles(mjd);
        const PrecessionNutation pn = precessionNutation(mjd);
        printf("NUT %.17g %.17g %.17g %.17g %.17g\n", mjd, n.dPsi, n.dEps, n.meanObliquity,
               pn.equationOfEquinoxes);
        printf("GMST %.17g %.17g\n", mjd, greenwichMeanSiderealHours(mjd));
        const Vector3 v = earthOrbitVector(mjd);
        printf("EOV %.17g %.17g %.17g %.17g\n", mjd, v[0], v[1], v[2]);
    }

    for (int i = 0; i < count; ++i) {
        int64_t day;
        double sec;
        randomTime(r, day, sec);
        const Site s = randomSite(r);
        const double raH = r.uniform(0.0, 24.0);
        const double decDeg = std::asin(r.uniform(-1.0, 1.0)) * qv::kRadToDeg;
        const ObservatoryPosition obs = observatoryFromDegrees(s.latDeg, s.lonDeg, s.heightM);
        const HorizonPointing h = raDecToAzEl(obs, j2000FromRaHDecDeg(raH, decDeg), sampleMjd(day, sec));
        printf("R2A %lld %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g\n", static_cast<long long>(day), sec,
               s.latDeg, s.lonDeg, obs.height, raH, decDeg, h.azimuthDeg, h.elevationDeg);
    }

    for (int i = 0; i < count; ++i) {
        int64_t day;
        double sec;
        randomTime(r, day, sec);
        const Site s = randomSite(r);
        const double azDeg = r.uniform(0.0, 360.0);
        const double elDeg = std::asin(r.uniform(-0.2, 0.999)) * qv::kRadToDeg;
        const ObservatoryPosition obs = observatoryFromDegrees(s.latDeg, s.lonDeg, s.heightM);
        const SkyCoordinates full = azElToRaDecGal(obs, azDeg, elDeg, sampleMjd(day, sec), true);
        printf("A2R %lld %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g\n",
               static_cast<long long>(day), sec, s.latDeg, s.lonDeg, obs.height, azDeg, elDeg, full.raH,
               full.decDeg, full.gLatDeg, full.gLonDeg, full.vlsr);
        const SkyCoordinates compact = sampleSkyCoordinates(1, true, s.latDeg, s.lonDeg, s.heightM, day, sec, azDeg,
                                                        elDeg);
        printf("CMP %lld %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g\n",
               static_cast<long long>(day), sec, s.latDeg, s.lonDeg, s.heightM, azDeg, elDeg, compact.raH,
               compact.decDeg, compact.gLatDeg, compact.gLonDeg, compact.vlsr);
    }

    // The compact model rounds the time to whole milliseconds, carrying into
    // the neighbouring day; times just around the half millisecond and the
    // day's ends, then random times with sub-millisecond parts.
    const double edgeSeconds[] = {86399.9995, 86399.9996, 86399.99949, 86400.0, 86400.25, -0.0004, -0.0005, -0.0006,
                                  -3600.0,    0.0004,     0.0005,      43200.0005, 43200.00049};
    for (int i = 0; i < count; ++i) {
        int64_t day;
        double sec;
        randomTime(r, day, sec);
        const size_t edgeCount = sizeof edgeSeconds / sizeof edgeSeconds[0];
        sec = static_cast<size_t>(i) < edgeCount ? edgeSeconds[i] : r.uniform(0.0, 86400.0);
        const Site s = randomSite(r);
        const double azDeg = r.uniform(0.0, 360.0);
        const double elDeg = std::asin(r.uniform(-0.2, 0.999)) * qv::kRadToDeg;
        const SkyCoordinates compact = sampleSkyCoordinates(1, true, s.latDeg, s.lonDeg, s.heightM, day, sec, azDeg,
                                                        elDeg);
        printf("CMPT %lld %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g\n",
               static_cast<long long>(day), sec, s.latDeg, s.lonDeg, s.heightM, azDeg, elDeg, compact.raH,
               compact.decDeg, compact.gLatDeg, compact.gLonDeg, compact.vlsr);
    }
    return 0;
}
