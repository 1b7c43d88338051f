// Plots drawn from the velocity edges: the edges over the velocity map (540)
// and alone (541), the rotation curve of the first quadrant (550), the
// planets' orbital speeds for comparison (559) and the enclosed mass (560).
#pragma once

#include <array>
#include <cstdint>

#include "galaxy/galaxy_constants.h"
#include "galaxy/settings.h"
#include "galaxy/state.h"
#include "plot/plot_context.h"

namespace qvbrin {

// The first quadrant's rotation curve from the upper edges, index = longitude
// 0..90: the speed U + V0 sin l of the gas at the tangent point, its
// galactocentric radius R0 V0 sin l / (V0 sin l + U) in kpc, and the mass
// enclosed within that radius, V^2 R / G, in solar masses.
struct RotationCurve {
    DoubleArray speedKmS;
    DoubleArray radiusKpc;
    DoubleArray massSolar;
};
RotationCurve galacticRotation(const DoubleArray& upper);

// The largest value that is not NaN (-1e300 when there is none) and the first
// index holding it (0 when none does).
struct FirstMaximum {
    double value = -1e300;
    int64_t index = 0;
};
FirstMaximum firstMaximum(const DoubleArray& values);

// One planet of the comparison plot: orbit radius in AU, period in years and
// the mean orbital speed in km/s (circumference over period).
struct PlanetOrbit {
    const char* name;
    double radiusAu;
    double periodYears;
};
extern const std::array<PlanetOrbit, 9> planetOrbitTable;
double planetSpeedKmS(const PlanetOrbit& planet);

// True when the edge stage ran and the upper list holds a value other than
// exactly 0.0 (a NaN counts as a value).
bool edgesHaveValues(const VelGLonEdges& edges);

// The five plots, in the run's order; each lowers the countdown once.
void plotVelGLonEdgesB(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots);
void plotVelGLonEdges(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots);
void plotGalRot(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots);
void plotPlanetRot(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots);
void plotGalMass(const Settings& settings, const GalDataSet& data, RunState& run, qv::PlotContext& plots);

}  // namespace qvbrin
