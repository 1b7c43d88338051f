// Scatter series: points drawn as discs or vertical bars, in one colour or
// coloured by a value per point.
#pragma once

#include <cstdint>

#include "plot/axes_map.h"
#include "plot/canvas.h"
#include "runtime/containers.h"

namespace qv {

struct ScatterSeries {
    DoubleArray x;  // one marker per value of x
    DoubleArray y;  // as many values as x
    DoubleArray c;  // empty: one colour; else a value per point for the colour map
    ColorRgb color;  // marker colour when c is empty
    double cMin = 0.0;  // values at the two ends of the colour map
    double cMax = 1.0;
    int32_t markerKind = 1;    // 3: vertical bar; any other value: disc
    double markerSize = 8.0;   // px: disc diameter, or bar height
    double barWidth = 6.25;    // px: bar width (1.5 pt)
};

// A series coloured by c (x, y and c copied). s is the marker area in square
// points: a bar (marker 3) is sqrt(s) pt high, a disc sqrt(s) / 2 + 1.5 pt
// across. cMin and cMax are the extremes of c, both NaN when c holds a NaN,
// +infinity and -infinity when c is empty.
ScatterSeries newScatterSeries(const DoubleArray& x, const DoubleArray& y, const DoubleArray& c, double s,
                               int32_t marker);

// A series of discs in one named colour, sqrt(s) / 2 + e pt across (e an extra
// diameter in points).
ScatterSeries newScatterSeriesColor(const DoubleArray& x, const DoubleArray& y, double s, double e,
                                    const char* colorName);

// Draws the markers: points with a non-finite mapped position, or more than
// 40 px outside the box, are skipped, as are points beyond the length of y or
// of a non-empty c. Value-coloured markers are blended one by one in the
// colour map of (c - cMin) / (cMax - cMin) (a span that is not positive counts
// as 1; NaN gives white); one-colour markers are blended together once, so
// overlapping markers of the series do not darken each other. Blending stays
// within the clip.
void drawScatterSeries(Canvas& canvas, const ScatterSeries& series, const AxesMapping& map, const PixelClip& clip);

}  // namespace qv
