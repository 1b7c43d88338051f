// qvGalGen: *Gal.npz and *GLon.npz archives of a model galaxy, in the
// condenser's archive layout, so that the explorers can be run and tested
// without a long condenser run.
//
// The model: gas in a flat disk rotating at V0 = 220 km/s at every radius,
// the Sun at R0 = 2.4596e17 km from the centre, the gas spread evenly out to
// 1.8 R0. Along the sight line at longitude l a gas parcel at radius R moves
// away from the Sun at v = V0 (R0 / R - 1) sin l, so the inner quadrants end
// at the terminal velocity V0 (1 - |sin l|) with the sign of sin l. Each
// parcel adds a line profile (a box or a Gaussian) around its velocity.
#pragma once

#include <cstdint>
#include <vector>

#include "codec/npy.h"
#include "runtime/containers.h"

namespace qvgalgen {

using qv::DoubleArray;
using qv::Int64Array;
using qv::String;

constexpr double kRotationKmS = 220.0;      // V0
constexpr double kSunRadiusKm = 2.4596e17;  // R0
constexpr double kDiskEdgeInR0 = 1.8;       // gas out to this many R0
constexpr double kKpcPerKm = 3.24078e-17;
constexpr double kRingHalfWidthInR0 = 0.01;  // half width of the thin ring

enum class LineProfile { Box, Gauss };

struct ModelOptions {
    int64_t bins = 256;
    double freqMinMHz = 1419.2;
    double freqMaxMHz = 1421.6;
    LineProfile profile = LineProfile::Gauss;
    double widthKmS = 12.0;  // box: full width; Gauss: standard deviation
    double peak = 20.0;      // brightness added per unit of sight line (in R0)
    double baseline = 1.0;   // every spectrum's floor
    // Longitudes (whole degrees, -180..180) that receive spectra.
    std::vector<int32_t> longitudes;
    // Spectra per longitude: the k-th listed longitude gets
    // spectraBase + (k * 7) % spectraSpread spectra (spread 1: all equal).
    int64_t spectraBase = 20;
    int64_t spectraSpread = 1;
    // Above 0: the gas lies only in a thin ring at this galactocentric
    // radius (kpc) instead of the whole disk.
    double ringRadiusKpc = 0.0;
    String obsName = "ModelObs";
    String signalName = "AntXTVT";
};

// The velocity of each archive row (row 0 the highest frequency, the most
// negative velocity), as the explorers derive it from the frequency range.
DoubleArray rowVelocities(const ModelOptions& options);

// Model brightness of one spectrum at longitude and latitude (degrees), one
// value per archive row.
DoubleArray modelSpectrum(const ModelOptions& options, double lonDeg, double latDeg);

// The terminal velocity of the flat curve at a longitude (0 outside the
// inner quadrants).
double terminalVelocity(double lonDeg);

// The members of a Gal-layout archive (latitude centre 0, near 5).
std::vector<qv::NpzMember> galArchiveMembers(const ModelOptions& options);

// The members of a GLon-layout archive for one centre longitude: latitudes
// -30..30 get spectra.
std::vector<qv::NpzMember> glonArchiveMembers(const ModelOptions& options, double centreLonDeg);

}  // namespace qvgalgen
