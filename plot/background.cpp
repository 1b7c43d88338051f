// Background picture.
#include "plot/background.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
    if (r0 > r1 || c0 > c1) return;
    const double boxW = map.width(), boxH = map.height();
    const uint8_t* bytes = picture.rgb.data();
    // Each column's place in the picture does not depend on the row: it is
    // found once (the same expressions as per pixel), with the columns that
    // land on the picture, their box and their tiles.
    struct ColumnPlace {
        int64_t i0, i1;
        double tx;
        bool on;
    };
    std::vector<ColumnPlace> places(size_t(c1 - c0 + 1));
    int64_t firstOn = c1 + 1, lastOn = -1;
    for (int64_t c = c0; c <= c1; ++c) {
        ColumnPlace& place = places[size_t(c - c0)];
        const double dataX = map.xMin + (map.xMax - map.xMin) * (double(c) + 0.5 - map.left) / boxW;
        const double fx = (dataX - picture.xOrigin) / picture.xStep;
        place.on = fx >= -0.5 && fx <= double(w) - 0.5;
        if (!place.on) continue;
        const double flx = std::floor(fx);
        place.i0 = std::clamp<int64_t>(int64_t(flx), 0, w - 1);
        place.i1 = std::min<int64_t>(int64_t(flx) + 1, w - 1);
        place.tx = fx - flx;
        firstOn = std::min(firstOn, c);
        lastOn = c;
    }
    if (lastOn < 0) return;
    // A picture row mixed horizontally at every column of the box (the first
    // half of the bilinear rule, the same expression as per pixel). A canvas
    // row mixes two picture rows, and the next canvas row mostly the same
    // two, so the last two mixed rows are kept and each picture row is mixed
    // about once instead of twice for every canvas row over it.
    struct MixedRow {
        int64_t j = -1;
        std::vector<double> values;  // 3 per column from firstOn
    };
    MixedRow mixed[2];
    const size_t spanValues = size_t(lastOn - firstOn + 1) * 3;
    auto mixedRow = [&](int64_t j, int64_t keep) -> const double* {
        for (MixedRow& m : mixed)
            if (m.j == j) return m.values.data();
        MixedRow& m = mixed[0].j == keep ? mixed[1] : mixed[0];
        m.j = j;
        m.values.resize(spanValues);
        const uint8_t* line = bytes + j * w * 3;
        for (int64_t c = firstOn; c <= lastOn; ++c) {
            const ColumnPlace& place = places[size_t(c - c0)];
            if (!place.on) continue;
            const uint8_t* p0 = line + place.i0 * 3;
            const uint8_t* p1 = line + place.i1 * 3;
            double* out = m.values.data() + size_t(c - firstOn) * 3;
            for (int k = 0; k < 3; ++k) out[k] = p0[k] + (p1[k] - p0[k]) * place.tx;
        }
        return m.values.data();
    };
    for (int64_t r = r0; r <= r1; ++r) {
        const double dataY = map.yMin + (map.yMax - map.yMin) * (map.bottom - (double(r) + 0.5)) / boxH;
        const double fy = (dataY - picture.yOrigin) / picture.yStep;
        if (!(fy >= -0.5 && fy <= double(h) - 0.5)) continue;
        const double fly = std::floor(fy);
        const int64_t j0 = std::clamp<int64_t>(int64_t(fly), 0, h - 1);
        const int64_t j1 = std::min<int64_t>(int64_t(fly) + 1, h - 1);
        const double ty = fy - fly;
        const double* top = mixedRow(j0, j1);
        const double* low = mixedRow(j1, j0);
        float* row = canvas.rgb.data() + size_t(r) * size_t(canvas.width) * 3;
        for (int64_t c = firstOn; c <= lastOn; ++c) {
            if (!places[size_t(c - c0)].on) continue;
            const size_t at = size_t(c - firstOn) * 3;
            float* out = row + size_t(c) * 3;
            for (int k = 0; k < 3; ++k) out[k] = float((top[at + k] + (low[at + k] - top[at + k]) * ty) / 255.0);
        }
        // The row's painted pixels: the ink box takes its ends, and every
        // tile holding a painted column is marked.
        growInk(canvas, int32_t(firstOn), int32_t(r));
        growInk(canvas, int32_t(lastOn), int32_t(r));
        int64_t markedTile = -1;
        for (int64_t c = firstOn; c <= lastOn; ++c) {
            if (!places[size_t(c - c0)].on || (c >> kInkTileShift) == markedTile) continue;
            markedTile = c >> kInkTileShift;
            markInkTile(canvas, int32_t(c), int32_t(r));
        }
    }
}

}  // namespace qv
