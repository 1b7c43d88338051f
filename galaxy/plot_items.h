// Pieces the galaxy explorer's plots share: the longitude axis, the white
// path lines, the count label, the colour levels and the velocity-longitude
// colour map.
#pragma once

#include <cstdint>

#include "galaxy/settings.h"
#include "galaxy/state.h"
#include "plot/contour.h"
#include "plot/figure.h"
#include "plot/plot_context.h"

namespace qvbrin {

// The galaxy explorer's longitude axis: ticks at 180, 90, 0, -90, -180 with
// those labels and the x label; the limits are the caller's.
void setGLonAxis(qv::Axes& axes);

// White 0.5 pt reference lines: a horizontal one at y, vertical ones at the
// longitudes 90, 0 and -90.
void addVerticalPath(qv::Axes& axes, double y);

// "\nVelocity Count: Sum=" + the thousands-separated sum + " Nonzero" +
// separator + the count of longitudes with data + " of 361".
String velocityCountSumLabel(const GalDataSet& data, const char* separator);

// The filled colour map of velGLonP180: 361 columns (longitude) by
// fileFreqBinQty rows (velocity), levels from filledLevels over the value
// range with at most 101 intervals.
qv::ContourSet newVelGLonImage(const GalDataSet& data);

// Hands the finished figure to the writers, after making sure its file is
// none of the archives read (such a run stops with "Can not write " + name +
// " over an input file").
void saveGalaxyFigure(qv::PlotContext& plots, qv::Figure figure, const GalDataSet& data);

// The velocity-longitude picture behind plots 510 and 540: the filled map
// with its level colour bar, the white path lines, longitude 180 at the left
// to -180 at the right, velocities -velocitySpanMax .. +velocitySpanMax.
void addVelGLonBackground(qv::Axes& axes, const GalDataSet& data);

// A dot series: no line, filled dots of 8 pt (kind 2) in a named colour;
// points with a NaN coordinate are not drawn.
qv::LineSeries newDotSeriesXY(const DoubleArray& x, const DoubleArray& y, const char* colorName);

// "qvBrinVelGLonEdgeLevelL = %0.3f  %lld  %lld": the level and the two whole
// numbers, shown under the y label of the edge, rotation and mass plots.
String levelLabelLine(const Settings& settings);

// One scatter point of the arm map 580 at x = 200 and the given y: a disc of
// (sqrt(s) + 1.5) pt across in one colour (s a marker area in square points).
void addPointScatter(qv::Axes& axes, double y, qv::ColorRgb color, double areaPt2);

}  // namespace qvbrin
