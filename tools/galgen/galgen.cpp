/*
 * Builds the arrays of both archive layouts in memory and returns them as named members for the
 * caller to write. For each longitude or latitude column, modelSpectrum integrates the gas along
 * one sight line onto the velocity rows of rowVelocities. The archive functions add that spectrum
 * times its spectra count to a row-major sum table and add the count to a separate array, so sum
 * divided by count gives the model spectrum back. Columns without spectra stay zero in both.
 */
#include "tools/galgen/galgen.h"

#include <cmath>

#include "runtime/units.h"

namespace qvgalgen {

namespace {

using qv::kDegToRad;
constexpr double kStepInR0 = 0.002;  // integration step along the sight line
// With the whole disk a sight line ends at an in-plane distance of 1 + 1.8 = 2.8, so this limit
// takes over only where cos b < 2.8 / 6, beyond about 62 degrees of latitude.
constexpr double kLongestSightInR0 = 6.0;  // longest sight line summed
// Whole degrees -180..180 with both ends kept, so -180 (column 0) and 180 (column 360) are
// separate columns.
constexpr int64_t kLonColumns = 361;
constexpr int64_t kLatColumns = 181;
constexpr int64_t kDecRows = 181;
// J2000 galactic pole and the longitude of the celestial pole, degrees.
constexpr double kPoleDecDeg = 27.12825;
constexpr double kCelestialPoleLonDeg = 122.93192;
// Latitude spread of the gas seen from the Sun, degrees.
constexpr double kLatitudeSigmaDeg = 8.0;

// The peak is 1 whatever the width; the area is not normalised, so a wider line adds more total
// brightness. The width must be above 0.
double profileValue(const ModelOptions& options, double offsetKmS) {
    if (options.profile == LineProfile::Box) return std::fabs(offsetKmS) <= 0.5 * options.widthKmS ? 1.0 : 0.0;
    const double u = offsetKmS / options.widthKmS;
    return std::exp(-0.5 * u * u);
}

// With base 20 and spread 10, k = 0, 1, 2, 3 give 20, 27, 24, 21. A spread of 0 or less counts as
// 1, which keeps the modulo defined.
int64_t spectraOf(const ModelOptions& options, size_t k) {
    const int64_t spread = options.spectraSpread > 0 ? options.spectraSpread : 1;
    return options.spectraBase + int64_t(k * 7) % spread;
}

// Declination row (truncated declination + 90) of a point of the galactic plane.
int64_t planeDeclinationRow(double lonDeg) {
    // At latitude 0 the conversion to declination reduces to this product. It stays within about
    // ±0.89, so asin is defined and the rows stay inside the table.
    const double sinDec = std::cos(kPoleDecDeg * kDegToRad) * std::cos((kCelestialPoleLonDeg - lonDeg) * kDegToRad);
    const double decDeg = std::asin(sinDec) / kDegToRad;
    // Truncation goes toward zero, so row 90 takes everything between -1 and 1 degree. Longitude 0
    // has declination -28.9, which becomes -28 and row 62.
    return int64_t(std::trunc(decDeg)) + 90;
}

qv::NpzMember scalarI8(const char* name, int64_t value) {
    return qv::NpzMember{name, qv::npyBytes("<i8", "()", &value, 8)};
}

// The four members every archive starts with.
std::vector<qv::NpzMember> headMembers(const ModelOptions& options) {
    std::vector<qv::NpzMember> members;
    members.push_back(qv::npzEntryStr("fileObsName", options.obsName));
    members.push_back(qv::npzEntryF8("fileFreqMin", options.freqMinMHz));
    members.push_back(qv::npzEntryF8("fileFreqMax", options.freqMaxMHz));
    members.push_back(scalarI8("fileFreqBinQty", options.bins));
    return members;
}

}  // namespace

DoubleArray rowVelocities(const ModelOptions& options) {
    const double centre = (options.freqMaxMHz + options.freqMinMHz) * 0.5;
    const double span = ((qv::kLightMS / centre) * ((options.freqMaxMHz - options.freqMinMHz) * 0.5)) / 1000.0;
    DoubleArray v(size_t(options.bins));
    for (int64_t k = 0; k < options.bins; ++k) v[size_t(k)] = double(k) * (2.0 * span / double(options.bins - 1)) - span;
    return v;
}

double terminalVelocity(double lonDeg) {
    const double s = std::sin(lonDeg * kDegToRad);
    const double c = std::cos(lonDeg * kDegToRad);
    if (c <= 0.0) return 0.0;
    // Longitude 30 gives 220 * (1 - 0.5) = 110 km/s and longitude -30 gives -110.
    return s >= 0.0 ? kRotationKmS * (1.0 - s) : -kRotationKmS * (1.0 + s);
}

DoubleArray modelSpectrum(const ModelOptions& options, double lonDeg, double latDeg) {
    const DoubleArray velocities = rowVelocities(options);
    // The floor is set once per row and is not scaled by latitude, so a sight line that meets no
    // gas returns the plain baseline.
    DoubleArray spectrum(velocities.size(), options.baseline);
    const double cosL = std::cos(lonDeg * kDegToRad);
    const double sinL = std::sin(lonDeg * kDegToRad);
    const double cosB = std::cos(latDeg * kDegToRad);
    const double step = velocities.size() > 1 ? velocities[1] - velocities[0] : 1.0;
    const double strength = options.peak * std::exp(-0.5 * (latDeg / kLatitudeSigmaDeg) * (latDeg / kLatitudeSigmaDeg));
    // Distances in units of R0 (kSunRadiusKm): the velocities depend on R / R0 only.
    const bool ring = options.ringRadiusKpc > 0.0;
    const double ringInR0 = options.ringRadiusKpc / (kSunRadiusKm * kKpcPerKm);
    const double edge = ring ? ringInR0 + kRingHalfWidthInR0 : kDiskEdgeInR0;
    // Samples sit at the middle of each step: 0.001, 0.003, 0.005 and so on.
    for (double s = 0.5 * kStepInR0;; s += kStepInR0) {
        const double d = s * cosB;
        // Law of cosines with the Sun at radius 1; d is the sight line projected onto the plane.
        const double radius = std::sqrt(1.0 + d * d - 2.0 * d * cosL);
        // The sight line leaves the gas for good, or (near the poles, where
        // it stays over the Sun's circle) reaches the model's longest length.
        if ((radius > edge && d > 1.0 + edge) || s > kLongestSightInR0) break;
        // This skips rather than stops: with a ring inside the Sun's circle the sight line starts
        // beyond the edge and may still reach gas. The lower bound keeps 1 / radius finite near
        // the centre.
        if (radius > edge || radius < 1e-6) continue;
        if (ring && std::fabs(radius - ringInR0) > kRingHalfWidthInR0) continue;
        const double velocity = kRotationKmS * (1.0 / radius - 1.0) * sinL * cosB;
        // Only the rows the profile reaches (a box's half width, 5 sigma of a Gaussian).
        const double reach = options.profile == LineProfile::Box ? 0.5 * options.widthKmS : 5.0 * options.widthKmS;
        // With the default options, velocity 0 and reach 60 km/s give rows 98 to 157. A profile
        // wholly outside the band leaves k0 above k1, so the loop adds nothing.
        const double first = std::ceil((velocity - reach - velocities.front()) / step);
        const double last = std::floor((velocity + reach - velocities.front()) / step);
        const int64_t k0 = first < 0.0 ? 0 : int64_t(first);
        const int64_t k1 = last > double(options.bins - 1) ? options.bins - 1 : int64_t(last);
        // Weighting by the step length makes the sum approximate an integral, so a finer step
        // changes the accuracy and not the brightness scale.
        for (int64_t k = k0; k <= k1; ++k)
            spectrum[size_t(k)] += strength * kStepInR0 * profileValue(options, velocities[size_t(k)] - velocity);
    }
    return spectrum;
}

std::vector<qv::NpzMember> galArchiveMembers(const ModelOptions& options) {
    const int64_t rows = options.bins;
    DoubleArray sums(size_t(rows * kLonColumns), 0.0);
    Int64Array counts(size_t(kLonColumns), 0);
    Int64Array decCounts(size_t(kDecRows * kLonColumns), 0);
    for (size_t k = 0; k < options.longitudes.size(); ++k) {
        const int32_t lon = options.longitudes[k];
        // Keeps the column inside the tables. A skipped entry still uses up its k, so the spectra
        // counts of later entries do not shift.
        if (lon < -180 || lon > 180) continue;
        const int64_t column = lon + 180;
        const int64_t n = spectraOf(options, k);
        const DoubleArray spectrum = modelSpectrum(options, lon, 0.0);
        // A longitude listed twice adds to both the sums and the counts, so their ratio still
        // holds.
        for (int64_t r = 0; r < rows; ++r) sums[size_t(r * kLonColumns + column)] += double(n) * spectrum[size_t(r)];
        counts[size_t(column)] += n;
        decCounts[size_t(planeDeclinationRow(lon) * kLonColumns + column)] += n;
    }
    std::vector<qv::NpzMember> members = headMembers(options);
    members.push_back(qv::npzEntryF8x2("velGLonP180", sums.data(), rows, kLonColumns));
    members.push_back(qv::npzEntryI8x1("velGLonP180Count", counts.data(), kLonColumns));
    // The shape is spelled out as text and must be kept equal to kDecRows by kLonColumns.
    members.push_back(qv::NpzMember{"galDecP90GLonP180Count",
                                    qv::npyBytes("<i8", "(181, 361)", decCounts.data(), int64_t(decCounts.size()) * 8)});
    members.push_back(qv::npzEntryStr("antXTVTName", options.signalName));
    members.push_back(qv::npzEntryF8("qvMerkGalCrossingGLatCenter", 0.0));
    members.push_back(qv::npzEntryF8("qvMerkGalCrossingGLatNear", 5.0));
    return members;
}

std::vector<qv::NpzMember> glonArchiveMembers(const ModelOptions& options, double centreLonDeg) {
    const int64_t rows = options.bins;
    DoubleArray sums(size_t(rows * kLatColumns), 0.0);
    Int64Array counts(size_t(kLatColumns), 0);
    for (int64_t lat = -30; lat <= 30; ++lat) {
        const int64_t column = lat + 90;
        // Here k is the column, 60 to 120, not a position in a list, so the count cycle does not
        // start at latitude -30 with k = 0.
        const int64_t n = spectraOf(options, size_t(column));
        const DoubleArray spectrum = modelSpectrum(options, centreLonDeg, double(lat));
        for (int64_t r = 0; r < rows; ++r) sums[size_t(r * kLatColumns + column)] += double(n) * spectrum[size_t(r)];
        counts[size_t(column)] += n;
    }
    std::vector<qv::NpzMember> members = headMembers(options);
    members.push_back(qv::npzEntryF8x2("velGLatP90", sums.data(), rows, kLatColumns));
    members.push_back(qv::npzEntryI8x1("velGLatP90Count", counts.data(), kLatColumns));
    members.push_back(qv::npzEntryStr("antXTVTName", options.signalName));
    members.push_back(qv::npzEntryF8("qvMerkGalCrossingGLonCenter", centreLonDeg));
    members.push_back(qv::npzEntryF8("qvMerkGalCrossingGLonNear", 0.5));
    return members;
}

}  // namespace qvgalgen
