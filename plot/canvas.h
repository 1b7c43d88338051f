// The float RGB working image with its coverage layer, the drawing primitives
// and the colours.
#pragma once

#include <cstdint>

#include "runtime/containers.h"

namespace qv {

struct ColorRgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

struct Canvas {
    int32_t width = 0;
    int32_t height = 0;
    FloatArray rgb;       // width * height * 3, row after row, R G B; white is 1.0
    FloatArray coverage;  // width * height, the shape being built; 0 between shapes
    int32_t covMinX = 0, covMinY = 0, covMaxX = -1, covMaxY = -1;  // empty when covMaxX < 0
    int32_t inkMinX = 0, inkMinY = 0, inkMaxX = -1, inkMaxY = -1;  // box of painted pixels
};

// Clip bounds that clip nothing.
constexpr int32_t kNoClipMin = -1;
constexpr int32_t kNoClipMax = 1073741824;

// Pixel coordinates are clamped in double to [-2^30, 2^30] before any
// conversion to an integer, so no conversion overflows; callers skip
// non-finite values first.
constexpr double kPixelLimit = 1073741824.0;
inline double clampPixel(double v) {
    return v < -kPixelLimit ? -kPixelLimit : (v > kPixelLimit ? kPixelLimit : v);
}
// floor / ceil / trunc of a finite pixel coordinate, clamped, as an int64.
int64_t pixelFloor(double v);
int64_t pixelCeil(double v);
int64_t pixelTrunc(double v);

// A white canvas of w x h. Same size: only the ink box is whitened; otherwise
// both layers are refilled. The coverage box and the ink box are reset.
void resizeCanvas(Canvas& canvas, int32_t w, int32_t h);

// Coverage of a segment with round caps of the given full width. A segment
// reaching beyond +-2^30 px is first cut to that square along its own
// direction, so the part on the canvas keeps its true place.
void drawThickLine(Canvas& canvas, double x0, double y0, double x1, double y1, double width);
// Coverage of a filled disc.
void drawDisc(Canvas& canvas, double cx, double cy, double radius);
// Paints the accumulated coverage in one colour within the clip box (bounds
// inclusive; kNoClipMin/kNoClipMax for none) and clears the coverage. alpha
// scales the coverage (for translucent items); 1.0 is the plain blend.
void blendCoverage(Canvas& canvas, ColorRgb color, int32_t clipMinX, int32_t clipMinY, int32_t clipMaxX,
                   int32_t clipMaxY, float alpha = 1.0f);
// Blends without a clip box.
inline void blendCoverage(Canvas& canvas, ColorRgb color) {
    blendCoverage(canvas, color, kNoClipMin, kNoClipMin, kNoClipMax, kNoClipMax);
}

// Grows the ink box by one pixel (which must lie on the canvas).
inline void growInk(Canvas& canvas, int32_t x, int32_t y) {
    if (x < canvas.inkMinX) canvas.inkMinX = x;
    if (y < canvas.inkMinY) canvas.inkMinY = y;
    if (x > canvas.inkMaxX) canvas.inkMaxX = x;
    if (y > canvas.inkMaxY) canvas.inkMaxY = y;
}
// Sets one pixel (not blended) when it lies on the canvas; grows the ink box.
void setPixel(Canvas& canvas, int64_t x, int64_t y, ColorRgb color);
// The colour of a pixel on the canvas.
ColorRgb pixelAt(const Canvas& canvas, int32_t x, int32_t y);

// Colour of a name, exact and case-sensitive; unknown or null names are black.
// "w" is white too.
ColorRgb colorByName(const char* name);
inline ColorRgb colorByName(const String& name) { return colorByName(name.c_str()); }
// The colour map of heat images and colour bars: black, violet, red, yellow;
// NaN gives white.
ColorRgb colorMap(double v);

}  // namespace qv
