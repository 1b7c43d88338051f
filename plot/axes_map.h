// Data-to-canvas mapping of an axes box and the integer clip box of its data
// items, shared by every item that draws inside the box.
#pragma once

#include <cmath>
#include <cstdint>

#include "plot/canvas.h"

namespace qv {

// The axes box in canvas pixels (row 0 at the top) with the axes' limits:
// x maps left..right, y maps bottom..top.
struct AxesMapping {
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    double xMin = 0.0, xMax = 1.0, yMin = 0.0, yMax = 1.0;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
    double px(double x) const { return left + (x - xMin) / (xMax - xMin) * width(); }
    double py(double y) const { return bottom - (y - yMin) / (yMax - yMin) * height(); }
};

// Integer pixel bounds, both ends included.
struct PixelClip {
    int32_t minX = kNoClipMin, minY = kNoClipMin, maxX = kNoClipMax, maxY = kNoClipMax;
};

// floor(left), floor(top) to ceil(right), ceil(bottom); a NaN side gives an
// empty clip.
inline PixelClip pixelClipOf(double left, double top, double right, double bottom) {
    if (std::isnan(left) || std::isnan(top) || std::isnan(right) || std::isnan(bottom))
        return {kNoClipMax, kNoClipMax, kNoClipMin, kNoClipMin};
    return {int32_t(pixelFloor(left)), int32_t(pixelFloor(top)), int32_t(pixelCeil(right)),
            int32_t(pixelCeil(bottom))};
}
inline PixelClip pixelClipOf(const AxesMapping& m) { return pixelClipOf(m.left, m.top, m.right, m.bottom); }

// Blends the canvas coverage in one colour within the clip.
inline void blendClipped(Canvas& canvas, ColorRgb color, const PixelClip& clip) {
    blendCoverage(canvas, color, clip.minX, clip.minY, clip.maxX, clip.maxY);
}

}  // namespace qv
