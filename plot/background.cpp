// Background picture.
#include "plot/background.h"

#include <algorithm>
#include <cmath>

namespace qv {

void drawBackground(Canvas& canvas, const BackgroundPicture& picture, const AxesMapping& map) {
    const int64_t w = picture.width, h = picture.height;
    if (w < 1 || h < 1 || picture.rgb.size() < size_t(w) * size_t(h) * 3) return;
    if (!std::isfinite(picture.xStep) || !std::isfinite(picture.yStep) || picture.xStep == 0.0 ||
        picture.yStep == 0.0 || !std::isfinite(picture.xOrigin) || !std::isfinite(picture.yOrigin))
        return;
    if (!std::isfinite(map.left) || !std::isfinite(map.right) || !std::isfinite(map.top) ||
        !std::isfinite(map.bottom))
        return;
    const int64_t r0 = std::max<int64_t>(pixelTrunc(map.top), 0);
    const int64_t r1 = std::min<int64_t>(pixelCeil(map.bottom) - 1, canvas.height - 1);
    const int64_t c0 = std::max<int64_t>(pixelTrunc(map.left), 0);
    const int64_t c1 = std::min<int64_t>(pixelCeil(map.right) - 1, canvas.width - 1);
    const double boxW = map.width(), boxH = map.height();
    const uint8_t* bytes = picture.rgb.data();
    for (int64_t r = r0; r <= r1; ++r) {
        const double dataY = map.yMin + (map.yMax - map.yMin) * (map.bottom - (double(r) + 0.5)) / boxH;
        const double fy = (dataY - picture.yOrigin) / picture.yStep;
        if (!(fy >= -0.5 && fy <= double(h) - 0.5)) continue;
        const double fly = std::floor(fy);
        const int64_t j0 = std::clamp<int64_t>(int64_t(fly), 0, h - 1);
        const int64_t j1 = std::min<int64_t>(int64_t(fly) + 1, h - 1);
        const double ty = fy - fly;
        for (int64_t c = c0; c <= c1; ++c) {
            const double dataX = map.xMin + (map.xMax - map.xMin) * (double(c) + 0.5 - map.left) / boxW;
            const double fx = (dataX - picture.xOrigin) / picture.xStep;
            if (!(fx >= -0.5 && fx <= double(w) - 0.5)) continue;
            const double flx = std::floor(fx);
            const int64_t i0 = std::clamp<int64_t>(int64_t(flx), 0, w - 1);
            const int64_t i1 = std::min<int64_t>(int64_t(flx) + 1, w - 1);
            const double tx = fx - flx;
            const uint8_t* p00 = bytes + (j0 * w + i0) * 3;
            const uint8_t* p01 = bytes + (j0 * w + i1) * 3;
            const uint8_t* p10 = bytes + (j1 * w + i0) * 3;
            const uint8_t* p11 = bytes + (j1 * w + i1) * 3;
            float mixed[3];
            for (int k = 0; k < 3; ++k) {
                const double top = p00[k] + (p01[k] - p00[k]) * tx;
                const double low = p10[k] + (p11[k] - p10[k]) * tx;
                mixed[k] = float((top + (low - top) * ty) / 255.0);
            }
            setPixel(canvas, c, r, {mixed[0], mixed[1], mixed[2]});
        }
    }
}

}  // namespace qv
