// The galactic maps: plot 500 (interpolated, plain longitude and latitude),
// 504 (the non-empty cells), 505 (a zoomed box chosen by -qvTalvXYLimL, with
// its own box grid) and 510 (sinusoidal projection); and the axes every
// full-sky galactic map shares.
#pragma once

#include "plot/plot_context.h"
#include "sky/settings.h"
#include "sky/state.h"

namespace qvtalv {

// Limits (xFrom, xTo) and (yFrom, yTo), marked as set; longitude ticks every
// 30 degrees from 180 on the left (x = 720) to -180 (x = 0), latitude ticks
// every 15 degrees (y = 0 .. 360); the y-axis label.
void setGalacticAxes(qv::Axes& axes, double xFrom, double xTo, double yFrom, double yTo, const String& yLabel);

// The box values of plot 505 from the data limits and -qvTalvXYLimL: a
// limit outside the sky (or NaN, or the default 999) takes the data's own.
void galacticBoxLimits(const SkySamples& samples, const double (&xyLim)[7], GalacticBox& box);
// Bins the samples into the box cells (the limits already set).
void binGalacticBox(const SkySamples& samples, GalacticBox& box);

// Plots 500, 504, 505 and 510, each through its plot gate.
void plotGalacticMaps(const SkyMapperSettings& settings, SkyState& state, qv::PlotContext& plots);

}  // namespace qvtalv
