// Figure rendering and the colour bar.
#include "plot/render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "plot/background.h"
#include "plot/fonts.h"
#include "plot/shapes.h"
#include "plot/stroke.h"
#include "runtime/units.h"

namespace qv {

namespace {

constexpr uint32_t kLabelFont = 0;  // tick labels, axis labels, offset texts, free texts
constexpr uint32_t kTitleFont = 1;
constexpr double kGivenTickSlack = 1e-9;  // given ticks kept this far (times the span) beyond the limits
constexpr double kAutoTickSlack = 1e-10;  // automatic ticks likewise
constexpr double kBarTickSlack = 1e-9;    // colour-bar ticks likewise
constexpr double kSegmentCullMargin = 20.0;  // px beyond the box where segments stop costing
constexpr double kMarkerMargin = 30.0;       // px beyond the box where markers are still drawn
constexpr double kMinPointMove = 0.3;        // px a line point must move to be drawn
constexpr size_t kStrokeBatch = 262144;      // line segments stroked at once (8 MB)
constexpr size_t kGroupSegments = 524288;    // line segments of neighbouring series drawn together (16 MB)
constexpr double kXOffsetTextGap = 4.0;      // px below the x tick labels
constexpr double kYOffsetTextGap = 8.0;      // px above the box
constexpr double kBarOffsetTextGap = 6.0;    // px above the colour bar
constexpr double kColorBarStart = 0.85;      // bar left edge, fraction of the box width
constexpr double kColorBarHeightPerWidth = 20.0;  // the bar is the box height / 20 wide
constexpr uint32_t kSmallLabelFont = 2;      // horizontal colour-bar labels (6 pt)
constexpr double kHBarStart = 0.35;          // horizontal bar: left end, fraction of the box width
constexpr double kHBarLength = 0.3;          // its length, fraction of the box width (thickness: length / 20)
constexpr double kHBarRaise = 0.15;          // its top above the box bottom, fraction of the box height
constexpr double kHBarBoxLift = 0.21;        // the box bottom moves up by this fraction of its height
constexpr double kHBarOffsetTextDrop = 30.0; // px from the bar's labels down to its offset text

const ColorRgb kBlack{0.0f, 0.0f, 0.0f};
const ColorRgb kGridGrey{float(176.0 / 255.0), float(176.0 / 255.0), float(176.0 / 255.0)};

bool finite2(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// One line blended alone, without a clip.
void strokeLine(Canvas& canvas, double x0, double y0, double x1, double y1, double width, ColorRgb color) {
    drawThickLine(canvas, x0, y0, x1, y1, width);
    blendCoverage(canvas, color);
}

// Text at a canvas position; nothing for an empty text or a non-finite anchor.
void placeText(Canvas& canvas, double x, double y, const String& text, uint32_t font, double angle,
               TextAlignH hAlign, TextAlignV vAlign, LineAlign lines) {
    if (text.empty() || !finite2(x, y)) return;
    drawText(canvas, clampPixel(x), clampPixel(y), text, font, kBlack, angle, hAlign, vAlign, lines);
}

// Data to canvas pixels inside one box.
AxesMapping mappingOf(const AxesBox& box, const Axes& axes) {
    return {box.left, box.top, box.right, box.bottom, axes.xMin, axes.xMax, axes.yMin, axes.yMax};
}

PixelClip clipOf(const AxesBox& b) { return pixelClipOf(b.left, b.top, b.right, b.bottom); }

}  // namespace

namespace {

AxesBox axesBoxOfSize(const Figure& figure, double w, double h) {
    AxesBox box;
    box.left = figure.left * w + kFigureOriginX;
    box.right = figure.right * w + kFigureOriginX;
    box.top = (1.0 - figure.top) * h + kFigureOriginY;
    box.bottom = (1.0 - figure.bottom) * h + kFigureOriginY;
    return box;
}

// The box with its bottom lifted over a horizontal colour bar.
AxesBox liftedOverHorizontalBar(AxesBox box) {
    box.bottom -= kHBarBoxLift * (box.bottom - box.top);
    return box;
}

// The left and right edges of the vertical colour bar of the box.
void colorBarEdges(const AxesBox& box, double& barLeft, double& barRight) {
    const double boxH = box.bottom - box.top;
    barLeft = box.left + kColorBarStart * (box.right - box.left);
    barRight = barLeft + boxH / kColorBarHeightPerWidth;
}

// The box narrowed to leave room for the vertical colour bar.
AxesBox narrowedForColorBar(AxesBox box, double pad) {
    box.right = box.left + (kColorBarStart - pad) * (box.right - box.left);
    return box;
}

}  // namespace

AxesBox figureAxesBox(const Figure& figure) { return axesBoxOfSize(figure, figure.width, figure.height); }

AxesBox figureDataBox(const Figure& figure) {
    AxesBox box = axesBoxOfSize(figure, std::clamp(figure.width, 0, kMaxFigureSide),
                                std::clamp(figure.height, 0, kMaxFigureSide));
    if (figure.axes.hColorBar) box = liftedOverHorizontalBar(box);
    if (figure.axes.colorBar) box = narrowedForColorBar(box, figure.axes.colorBarPad);
    return box;
}

int32_t figureCanvasWidth(const Figure& figure) {
    return std::clamp(figure.width, 0, kMaxFigureSide) + 2 * kFigureOriginX;
}

AxisTickSet chooseAxisTicks(bool ticksSet, bool hidden, const DoubleArray& given, const StringList& givenLabels,
                            double limitA, double limitB) {
    AxisTickSet set;
    const double lo = std::fmin(limitA, limitB), hi = std::fmax(limitA, limitB), span = hi - lo;
    if (ticksSet != 0) {
        for (size_t i = 0; i < given.size(); ++i) {
            const double v = given[i];
            if (v >= lo - kGivenTickSlack * span && v <= hi + kGivenTickSlack * span) {
                set.values.push_back(v);
                set.labels.push_back(i < givenLabels.size() ? givenLabels[i] : String());
            }
        }
    } else if (hidden == 0) {
        for (double v : niceTicks(lo, hi))
            if (v >= lo - kAutoTickSlack * span && v <= hi + kAutoTickSlack * span) set.values.push_back(v);
        set.format = tickOffsetAndPower(set.values, lo, hi);
        for (double v : set.values) set.labels.push_back(formatTickLabel(v, set.format));
    }
    return set;
}

namespace {

// Where the pixel columns c0 .. c1 fall on the image: per column its
// validity, the image column it reads (nearest) or the left one of the two
// it mixes (interpolated) and the weight of the right one. Computed as a pixel
// of the column would compute it.
struct HeatColumns {
    std::vector<uint8_t> valid;
    Int64Array column;
    DoubleArray gx;
};

HeatColumns heatColumns(const HeatImage& image, const Axes& axes, const AxesBox& box, int64_t c0, int64_t c1) {
    HeatColumns cols;
    const double boxW = box.right - box.left;
    const int64_t nx = image.nx;
    for (int64_t c = c0; c <= c1; ++c) {
        const double dataX = axes.xMin + (axes.xMax - axes.xMin) * (c + 0.5 - box.left) / boxW;
        const double fx = (dataX - image.x0) / (image.x1 - image.x0);
        bool ok;
        int64_t column = 0;
        double gx;
        if (!image.interpolate) {
            gx = fx * double(nx);
            ok = gx >= 0.0 && gx < double(nx);
            if (ok) column = int64_t(gx);
        } else {
            gx = fx * double(nx - 1);
            ok = gx >= 0.0 && gx <= double(nx - 1);
            if (ok) column = nx == 1 ? 0 : std::clamp<int64_t>(int64_t(gx), 0, nx - 2);
        }
        cols.valid.push_back(ok ? 1 : 0);
        cols.column.push_back(column);
        cols.gx.push_back(gx);
    }
    return cols;
}

// The pixel rows and columns of the box on the canvas.
struct PixelSpan {
    int64_t r0, r1, c0, c1;
};
PixelSpan heatPixelSpan(const AxesBox& box, int64_t canvasWidth, int64_t canvasHeight) {
    return {std::max<int64_t>(pixelTrunc(box.top), 0), std::min<int64_t>(pixelCeil(box.bottom) - 1, canvasHeight - 1),
            std::max<int64_t>(pixelTrunc(box.left), 0), std::min<int64_t>(pixelCeil(box.right) - 1, canvasWidth - 1)};
}

bool finiteBox(const AxesBox& box) {
    return std::isfinite(box.left) && std::isfinite(box.right) && std::isfinite(box.top) && std::isfinite(box.bottom);
}

}  // namespace

Int32Array heatImageColumnsDrawn(const HeatImage& image, const Axes& axes, const AxesBox& box, int32_t canvasWidth) {
    Int32Array kept;
    if (image.nx < 1 || image.ny < 1 || !finiteBox(box)) return kept;
    const PixelSpan span = heatPixelSpan(box, canvasWidth, 1);
    const HeatColumns cols = heatColumns(image, axes, box, span.c0, span.c1);
    for (size_t k = 0; k < cols.valid.size(); ++k) {
        if (cols.valid[k] == 0) continue;
        const int64_t i = cols.column[k];
        if (!image.interpolate || image.nx == 1) {
            kept.push_back(int32_t(i));
        } else {
            // Both neighbours, and the nearest one used when the image is a single row.
            kept.push_back(int32_t(i));
            kept.push_back(int32_t(i + 1));
            kept.push_back(int32_t(std::min<int64_t>(int64_t(cols.gx[k] + 0.5), image.nx - 1)));
        }
    }
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    return kept;
}

namespace {

// The colour a heat value paints; false when the pixel is left as it is (a
// NaN value).
inline bool heatColour(const HeatImage& image, double range, double value, ColorRgb& colour) {
    if (std::isnan(value)) return false;
    double t = (value - image.vMin) / range;
    if (image.levels > 0 && !std::isnan(t)) {
        const double n = image.levels;
        const double k = std::clamp(std::floor(t * n), 0.0, n - 1.0);
        t = (k + 0.5) / n;
    }
    colour = colorMap(t);
    return true;
}

// One pixel row of a heat image, ready to be written: the R G B of every
// pixel column of the span and whether it is painted.
struct HeatRow {
    std::vector<float> rgb;      // 3 per pixel column
    std::vector<uint8_t> drawn;  // 1: painted
    bool allDrawn = false;
    bool anyDrawn = false;

    explicit HeatRow(size_t columns) : rgb(columns * 3, 0.0f), drawn(columns, 0) {}
    void set(size_t k, bool paint, ColorRgb colour) {
        drawn[k] = paint ? 1 : 0;
        if (!paint) return;
        rgb[3 * k] = colour.r;
        rgb[3 * k + 1] = colour.g;
        rgb[3 * k + 2] = colour.b;
    }
    void finish() {
        allDrawn = std::find(drawn.begin(), drawn.end(), uint8_t(0)) == drawn.end();
        anyDrawn = std::find(drawn.begin(), drawn.end(), uint8_t(1)) != drawn.end();
    }
};

// Writes the painted pixels of a heat row to canvas row r from column c0 on
// (all on the canvas): the pixels, the ink box and the ink tiles that a
// setPixel of each painted pixel would give.
void writeHeatRow(Canvas& canvas, int64_t r, int64_t c0, const HeatRow& row) {
    if (!row.anyDrawn) return;
    const size_t n = row.drawn.size();
    float* px = canvas.rgb.data() + (size_t(r) * size_t(canvas.width) + size_t(c0)) * 3;
    const int32_t y = int32_t(r);
    int64_t first = -1, last = -1;
    if (row.allDrawn) {
        std::copy(row.rgb.begin(), row.rgb.end(), px);
        first = c0;
        last = c0 + int64_t(n) - 1;
        for (int64_t tile = first >> kInkTileShift; tile <= last >> kInkTileShift; ++tile)
            markInkTile(canvas, int32_t(tile << kInkTileShift), y);
    } else {
        int64_t lastTile = -1;
        for (size_t k = 0; k < n; ++k) {
            if (row.drawn[k] == 0) continue;
            px[3 * k] = row.rgb[3 * k];
            px[3 * k + 1] = row.rgb[3 * k + 1];
            px[3 * k + 2] = row.rgb[3 * k + 2];
            const int64_t c = c0 + int64_t(k);
            if (first < 0) first = c;
            last = c;
            if ((c >> kInkTileShift) != lastTile) {
                lastTile = c >> kInkTileShift;
                markInkTile(canvas, int32_t(c), y);
            }
        }
    }
    growInk(canvas, int32_t(first), y);
    growInk(canvas, int32_t(last), y);
}

}  // namespace

void drawHeatImage(Canvas& canvas, const HeatImage& image, const Axes& axes, const AxesBox& box) {
    // An image whose grid does not match its size is not drawn.
    if (image.nx < 1 || image.ny < 1) return;
    const bool compact = !image.keptColumns.empty();
    const size_t stride = compact ? image.keptColumns.size() : size_t(image.nx);
    if (image.values.size() != stride * size_t(image.ny)) return;
    if (compact && (!std::is_sorted(image.keptColumns.begin(), image.keptColumns.end()) ||
                    image.keptColumns.front() < 0 || image.keptColumns.back() >= image.nx))
        return;
    if (!finiteBox(box)) return;
    const double boxH = box.bottom - box.top;
    const PixelSpan span = heatPixelSpan(box, canvas.width, canvas.height);
    if (span.c0 > span.c1 || span.r0 > span.r1) return;
    const int64_t nx = image.nx, ny = image.ny;
    const double range = image.vMax - image.vMin > 0.0 ? image.vMax - image.vMin : 1.0;
    const double* v = image.values.data();
    HeatColumns cols = heatColumns(image, axes, box, span.c0, span.c1);
    const size_t columns = cols.valid.size();
    // Where an image column sits in values; -1 when it is not kept.
    auto slot = [&](int64_t column) -> int64_t {
        if (!compact) return column;
        const auto it = std::lower_bound(image.keptColumns.begin(), image.keptColumns.end(), int32_t(column));
        return it != image.keptColumns.end() && *it == column ? int64_t(it - image.keptColumns.begin()) : -1;
    };
    // Per pixel column: the slot of the column read (nearest), or of the two
    // mixed and of the nearest (interpolated); -1 for a column not drawn.
    Int64Array slot0(columns, -1), slot1(columns, -1), slotNear(columns, -1);
    for (size_t k = 0; k < columns; ++k) {
        if (cols.valid[k] == 0) continue;
        slot0[k] = slot(cols.column[k]);
        if (image.interpolate) {
            if (nx > 1) slot1[k] = slot(cols.column[k] + 1);
            slotNear[k] = slot(std::min<int64_t>(int64_t(cols.gx[k] + 0.5), nx - 1));
        }
    }
    HeatRow row(columns);
    ColorRgb colour;
    if (!image.interpolate) {
        // Every pixel of a row reads the same image row, so the colours of a
        // pixel row are those of the last row drawn whenever both read the
        // same image row: each image row is coloured once.
        int64_t rowColoured = -1;
        for (int64_t r = span.r0; r <= span.r1; ++r) {
            const double dataY = axes.yMin + (axes.yMax - axes.yMin) * (box.bottom - (r + 0.5)) / boxH;
            const double fy = (dataY - image.y0) / (image.y1 - image.y0);
            const double gy = fy * double(ny);
            if (!(gy >= 0.0 && gy < double(ny))) continue;
            const int64_t j = int64_t(gy);
            if (j != rowColoured) {
                const double* values = v + j * int64_t(stride);
                for (size_t k = 0; k < columns; ++k)
                    row.set(k, slot0[k] >= 0 && heatColour(image, range, values[slot0[k]], colour), colour);
                row.finish();
                rowColoured = j;
            }
            writeHeatRow(canvas, r, span.c0, row);
        }
        return;
    }
    for (int64_t r = span.r0; r <= span.r1; ++r) {
        const double dataY = axes.yMin + (axes.yMax - axes.yMin) * (box.bottom - (r + 0.5)) / boxH;
        const double fy = (dataY - image.y0) / (image.y1 - image.y0);
        const double gy = fy * double(ny - 1);
        if (!(gy >= 0.0 && gy <= double(ny - 1))) continue;
        for (size_t k = 0; k < columns; ++k) {
            double value = 0.0;
            bool read = false;
            if (nx == 1 || ny == 1) {
                const int64_t j = std::min<int64_t>(int64_t(gy + 0.5), ny - 1);
                read = slotNear[k] >= 0;
                if (read) value = v[j * int64_t(stride) + slotNear[k]];
            } else {
                const int64_t i = cols.column[k];
                const int64_t j = std::clamp<int64_t>(int64_t(gy), 0, ny - 2);
                read = slot0[k] >= 0 && slot1[k] >= 0;
                if (read) {
                    const double tx = cols.gx[k] - double(i), ty = gy - double(j);
                    const double* row0 = v + j * int64_t(stride);
                    const double* row1 = row0 + stride;
                    value = (1.0 - tx) * (1.0 - ty) * row0[slot0[k]] + tx * (1.0 - ty) * row0[slot1[k]] +
                            (1.0 - tx) * ty * row1[slot0[k]] + tx * ty * row1[slot1[k]];
                }
            }
            row.set(k, read && heatColour(image, range, value, colour), colour);
        }
        row.finish();
        writeHeatRow(canvas, r, span.c0, row);
    }
}

namespace {

// The line segments a series draws, in canvas pixels: points that are not
// finite break the line, points closer than kMinPointMove to the last drawn
// one are skipped and segments wholly beyond the box's cull margin left out.
// They are appended to segments; every time the list reaches batch entries
// flush is called (which takes it back to what it held before); the rest
// stay in segments.
template <typename Flush>
void gatherLineSegments(const LineSeries& series, const Axes& axes, const AxesBox& box,
                        std::vector<StrokeSegment>& segments, size_t batch, Flush&& flush) {
    const AxesMapping map = mappingOf(box, axes);
    const size_t n = series.x.empty() ? series.y.size() : std::min(series.x.size(), series.y.size());
    const double cullLeft = std::floor(box.left) - kSegmentCullMargin;
    const double cullRight = std::ceil(box.right) + kSegmentCullMargin;
    const double cullTop = std::floor(box.top) - kSegmentCullMargin;
    const double cullBottom = std::ceil(box.bottom) + kSegmentCullMargin;
    bool havePrev = false;
    double lastX = 0.0, lastY = 0.0;
    for (size_t j = 0; j < n; ++j) {
        const double vx = series.x.empty() ? double(j) : series.x[j];
        const double vy = series.y[j];
        double x = 0.0, y = 0.0;
        if (finite2(vx, vy)) {
            x = map.px(vx);
            y = map.py(vy);
        }
        if (!finite2(vx, vy) || !finite2(x, y)) {
            havePrev = false;
            continue;
        }
        if (!havePrev) {
            lastX = x;
            lastY = y;
            havePrev = true;
            continue;
        }
        if (std::fabs(x - lastX) < kMinPointMove && std::fabs(y - lastY) < kMinPointMove) continue;
        const bool culled = (x < cullLeft && lastX < cullLeft) || (x > cullRight && lastX > cullRight) ||
                            (y < cullTop && lastY < cullTop) || (y > cullBottom && lastY > cullBottom);
        if (!culled) {
            segments.push_back({lastX, lastY, x, y});
            if (segments.size() == batch) flush();
        }
        lastX = x;
        lastY = y;
    }
}

}  // namespace

void drawLineSeries(Canvas& canvas, const LineSeries& series, const Axes& axes, const AxesBox& box) {
    const AxesMapping map = mappingOf(box, axes);
    const PixelClip clip = clipOf(box);
    // A non-empty x shorter than y draws min(len x, len y) points.
    const size_t n = series.x.empty() ? series.y.size() : std::min(series.x.size(), series.y.size());
    auto pointAt = [&](size_t j, double& px, double& py) {
        const double x = series.x.empty() ? double(j) : series.x[j];
        const double y = series.y[j];
        if (!finite2(x, y)) return false;  // a non-finite point breaks the line like NaN
        px = map.px(x);
        py = map.py(y);
        return finite2(px, py);
    };

    if (series.showLine && n >= 2) {
        // The kept segments, stroked together in batches of bounded size
        // (the coverage does not depend on how they are grouped); the blend
        // visits only the rows they covered. A series of one batch is
        // stroked and blended at once.
        std::vector<StrokeSegment>& segments = canvas.segmentScratch;
        segments.clear();
        StrokeRows rows;
        bool batched = false;
        gatherLineSegments(series, axes, box, segments, kStrokeBatch, [&] {
            strokeSegments(canvas, segments, series.lineWidth, 1, &rows);
            segments.clear();
            batched = true;
        });
        if (batched) {
            strokeSegments(canvas, segments, series.lineWidth, 1, &rows);
            blendStroke(canvas, rows, series.color, clip.minX, clip.minY, clip.maxX, clip.maxY);
        } else {
            strokeAndBlend(canvas, segments.data(), segments.size(), series.lineWidth, series.color, clip.minX,
                           clip.minY, clip.maxX, clip.maxY);
        }
    }

    if (series.markerKind != 0) {
        for (size_t j = 0; j < n; ++j) {
            double x, y;
            if (!pointAt(j, x, y)) continue;
            if (x < box.left - kMarkerMargin || x > box.right + kMarkerMargin || y < box.top - kMarkerMargin ||
                y > box.bottom + kMarkerMargin)
                continue;
            const double size = series.markerSize;
            switch (series.markerKind) {
                case 1: drawDisc(canvas, x, y, size / 2.0); break;
                case 2: drawDisc(canvas, x, y, size / 4.0); break;
                case 3: drawThickLine(canvas, x, y - size / 2.0, x, y + size / 2.0, kMarkerBarWidth); break;
                default: break;
            }
        }
        blendClipped(canvas, series.color, clip);
    }
}

namespace {

// Every line series of the axes, in order.
void drawLineSeriesOf(Canvas& canvas, const Axes& axes, const AxesBox& box) {
    // Neighbouring series drawn as lines alone, each of one batch, are
    // stroked and blended together (the same picture as one after another,
    // with the picture read from memory once for all of them); any other
    // series is drawn on its own in its turn. The group's segments lie one
    // series after another in the canvas's segment scratch.
    const PixelClip clip = clipOf(box);
    std::vector<StrokeSegment>& pool = canvas.segmentScratch;
    struct Kept {
        size_t first, count;
        double width;
        ColorRgb color;
    };
    std::vector<Kept> kept;
    std::vector<StrokeSeries> group;
    auto drawGroup = [&] {
        size_t keptSegments = 0;
        for (const Kept& k : kept) {
            group.push_back({pool.data() + k.first, k.count, k.width, k.color});
            keptSegments += k.count;
        }
        if (!group.empty())
            strokeAndBlendSeries(canvas, group.data(), group.size(), clip.minX, clip.minY, clip.maxX, clip.maxY,
                                 keptSegments >= 20000 ? 4 : 1);
        group.clear();
        kept.clear();
        pool.clear();
    };
    pool.clear();
    for (const LineSeries& series : axes.lines) {
        const size_t n = series.x.empty() ? series.y.size() : std::min(series.x.size(), series.y.size());
        if (!series.showLine || n < 2 || series.markerKind != 0) {
            drawGroup();
            drawLineSeries(canvas, series, axes, box);
            continue;
        }
        // A group holds at most kGroupSegments: the series' most segments
        // decide whether it still fits, so the scratch never holds more.
        const size_t most = std::min(n - 1, kStrokeBatch);
        if (pool.size() + most > kGroupSegments) drawGroup();
        const size_t start = pool.size();
        if (pool.capacity() < start + most) pool.reserve(start + most);
        bool whole = true;
        gatherLineSegments(series, axes, box, pool, start + kStrokeBatch, [&] {
            whole = false;
            pool.resize(start);
        });
        if (!whole) {
            drawGroup();
            drawLineSeries(canvas, series, axes, box);
            continue;
        }
        kept.push_back({start, pool.size() - start, series.lineWidth, series.color});
    }
    drawGroup();
}

}  // namespace

void drawAxisLine(Canvas& canvas, const AxisLine& line, const Axes& axes, const AxesBox& box) {
    const AxesMapping map = mappingOf(box, axes);
    if (line.horizontal) {
        const double p = map.py(line.value);
        if (p >= box.top - 1.0 && p <= box.bottom + 1.0)
            strokeLine(canvas, box.left, p, box.right, p, line.width, line.color);
    } else {
        const double p = map.px(line.value);
        if (p >= box.left - 1.0 && p <= box.right + 1.0)
            strokeLine(canvas, p, box.top, p, box.bottom, line.width, line.color);
    }
}

void drawColorBar(Canvas& canvas, double x0, double y0, double x1, double y1, double vMin, double vMax,
                  int32_t levels) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    // The gradient, one colour per row, top = vMax.
    const int64_t n = pixelTrunc(y1 - y0);
    const int64_t top = pixelTrunc(y0);
    const int64_t c0 = std::max<int64_t>(pixelTrunc(x0), 0);
    const int64_t c1 = std::min<int64_t>(pixelTrunc(x1), canvas.width);
    const int64_t jFirst = std::max<int64_t>(0, -top);
    const int64_t jEnd = std::min<int64_t>(n, int64_t(canvas.height) - top);
    for (int64_t j = jFirst; j < jEnd; ++j) {
        double t = 1.0 - (double(j) + 0.5) / double(n);
        if (levels > 0) t = (std::min(std::floor(t * levels), double(levels) - 1.0) + 0.5) / levels;
        const ColorRgb color = colorMap(t);
        for (int64_t c = c0; c < c1; ++c) setPixel(canvas, c, top + j, color);
    }

    // Without finite ends the gradient stands alone.
    if (!finite2(vMin, vMax)) return;
    // Ticks over the value range.
    const double span = vMax - vMin;
    DoubleArray kept;
    for (double v : niceTicks(vMin, vMax))
        if (v >= vMin - kBarTickSlack * span && v <= vMax + kBarTickSlack * span) kept.push_back(v);
    const TickFormat format = tickOffsetAndPower(kept, vMin, vMax);
    // Tick lines and labels right of the bar (dividing by 1 when the span is not positive).
    const double divisor = span > 0.0 ? span : 1.0;
    for (double v : kept) {
        const double y = y1 - (v - vMin) / divisor * (y1 - y0);
        strokeLine(canvas, x1, y, x1 + kTickLength, y, kFrameWidth, kBlack);
        placeText(canvas, x1 + kTickLabelGap, y, formatTickLabel(v, format), kLabelFont, 0.0,
                  TextAlignH::Left, TextAlignV::Middle, LineAlign::Left);
    }
    // Offset and power above the bar. The bar has no frame.
    placeText(canvas, x0, y0 - kBarOffsetTextGap, formatTickOffsetLabel(format), kLabelFont, 0.0,
              TextAlignH::Left, TextAlignV::Bottom, LineAlign::Left);
}

namespace {

// One colour-bar tick: a 3.33 px black line and its label.
void drawBarTick(Canvas& canvas, double x0, double y0, double x1, double y1, const String& label, double lx,
                 double ly, uint32_t font, TextAlignH hAlign, TextAlignV vAlign) {
    strokeLine(canvas, x0, y0, x1, y1, kFrameWidth, kBlack);
    placeText(canvas, lx, ly, label, font, 0.0, hAlign, vAlign, LineAlign::Left);
}

// The four sides of a bar, each a 3.33 px black line blended alone.
void drawBarFrame(Canvas& canvas, double left, double top, double right, double bottom) {
    strokeLine(canvas, left, top, right, top, kFrameWidth, kBlack);
    strokeLine(canvas, left, bottom, right, bottom, kFrameWidth, kBlack);
    strokeLine(canvas, left, top, left, bottom, kFrameWidth, kBlack);
    strokeLine(canvas, right, top, right, bottom, kFrameWidth, kBlack);
}

// Rows first .. end - 1 of a pixel range, clamped to the canvas rows.
void clampRows(const Canvas& canvas, int64_t& first, int64_t& end) {
    first = std::max<int64_t>(first, 0);
    end = std::min<int64_t>(end, canvas.height);
}

// The box's x range and the axis limits: y recentred so a data unit spans as
// many pixels as in x, keeping the direction of the y axis.
void applyEqualAspect(Axes& axes, const AxesBox& box) {
    const double w = box.right - box.left, h = box.bottom - box.top;
    const double centre = (axes.yMin + axes.yMax) / 2.0;
    const double half = 0.5 * h * std::fabs(axes.xMax - axes.xMin) / w;
    if (axes.yMin > axes.yMax) {
        axes.yMin = centre + half;
        axes.yMax = centre - half;
    } else {
        axes.yMin = centre - half;
        axes.yMax = centre + half;
    }
}

// Filled rectangles clipped to the box, then the outlines of those that have one.
void drawAxesRects(Canvas& canvas, const std::vector<AxesRect>& rects, const AxesMapping& map,
                   const PixelClip& clip) {
    for (const AxesRect& r : rects) {
        const double xa = map.px(r.x0), xb = map.px(r.x1), ya = map.py(r.y0), yb = map.py(r.y1);
        const double left = std::max(std::fmin(xa, xb), map.left), right = std::min(std::fmax(xa, xb), map.right);
        const double top = std::max(std::fmin(ya, yb), map.top), bottom = std::min(std::fmax(ya, yb), map.bottom);
        // NaN corners fail these comparisons and fill nothing.
        if (left < right && top < bottom) fillRect(canvas, left, top, right, bottom, r.fillColor);
    }
    for (const AxesRect& r : rects) {
        if (!(r.edgeWidth > 0.0)) continue;
        const double xa = map.px(r.x0), xb = map.px(r.x1), ya = map.py(r.y0), yb = map.py(r.y1);
        drawThickLine(canvas, xa, ya, xb, ya, r.edgeWidth);
        drawThickLine(canvas, xb, ya, xb, yb, r.edgeWidth);
        drawThickLine(canvas, xb, yb, xa, yb, r.edgeWidth);
        drawThickLine(canvas, xa, yb, xa, ya, r.edgeWidth);
        blendClipped(canvas, r.edgeColor, clip);
    }
}

// Scatter series and filled contour sets in draw order; entries that name no
// item (or a contour-line set) are passed over.
void drawOrderedItems(Canvas& canvas, const Axes& axes, const AxesMapping& map, const PixelClip& clip) {
    for (int32_t entry : axes.drawOrder) {
        if (entry >= 0) {
            if (size_t(entry) < axes.contours.size() && !axes.contours[size_t(entry)].asLines)
                drawContours(canvas, axes.contours[size_t(entry)], map, clip);
        } else {
            const int64_t index = -(int64_t(entry) + 1);
            if (uint64_t(index) < axes.scatters.size()) drawScatterSeries(canvas, axes.scatters[size_t(index)], map, clip);
        }
    }
}

}  // namespace

String renderAxesInBox(Canvas& canvas, Axes& axes, double left, double top, double right, double bottom) {
    const AxesBox box{left, top, right, bottom};

    dataLimits(axes);
    if (axes.equalAspect) applyEqualAspect(axes, box);
    const AxesMapping map = mappingOf(box, axes);
    const PixelClip clip = clipOf(box);

    if (axes.fillFace) fillRect(canvas, left, top, right, bottom, axes.faceColor);
    for (const HeatImage& image : axes.images) drawHeatImage(canvas, image, axes, box);
    if (axes.background != nullptr) drawBackground(canvas, *axes.background, map);
    drawOrderedItems(canvas, axes, map, clip);
    for (const ContourSet& set : axes.contours)
        if (set.asLines) drawContours(canvas, set, map, clip);
    if (axes.drawHook != nullptr) axes.drawHook(canvas, axes, left, top, right, bottom, axes.drawHookArg);

    const AxisTickSet xt =
        chooseAxisTicks(axes.xTicksSet, axes.xTicksHidden, axes.xTicks, axes.xTickLabels, axes.xMin, axes.xMax);
    const AxisTickSet yt =
        chooseAxisTicks(axes.yTicksSet, axes.yTicksHidden, axes.yTicks, axes.yTickLabels, axes.yMin, axes.yMax);
    DoubleArray xPix, yPix;
    for (double v : xt.values) xPix.push_back(map.px(v));
    for (double v : yt.values) yPix.push_back(map.py(v));

    if (axes.grid) {
        for (double x : xPix) strokeLine(canvas, x, top, x, bottom, kFrameWidth, kGridGrey);
        for (double y : yPix) strokeLine(canvas, left, y, right, y, kFrameWidth, kGridGrey);
    }

    drawAxesRects(canvas, axes.rects, map, clip);
    drawLineSeriesOf(canvas, axes, box);
    for (const AxisLine& line : axes.refLines) drawAxisLine(canvas, line, axes, box);
    for (const TextLabel& label : axes.texts) {
        const double x = label.inAxes ? left + label.x * map.width() : map.px(label.x);
        const double y = label.inAxes ? bottom - label.y * map.height() : map.py(label.y);
        if (label.text.empty() || !finite2(x, y)) continue;
        // Lines align within the block as the block aligns on its anchor.
        const LineAlign lines = label.hAlign == TextAlignH::Center
                                    ? LineAlign::Centered
                                    : (label.hAlign == TextAlignH::Right ? LineAlign::Right : LineAlign::Left);
        drawText(canvas, clampPixel(x), clampPixel(y), label.text, uint32_t(label.font), label.color, 0.0,
                 label.hAlign, label.vAlign, lines);
    }

    if (axes.frame) {
        strokeLine(canvas, left, top, right, top, kFrameWidth, kBlack);
        strokeLine(canvas, left, bottom, right, bottom, kFrameWidth, kBlack);
        strokeLine(canvas, left, top, left, bottom, kFrameWidth, kBlack);
        strokeLine(canvas, right, top, right, bottom, kFrameWidth, kBlack);
    }

    // X tick marks and labels, in the tick font.
    const uint32_t tickFont = uint32_t(axes.tickFont);
    const double xLabelTop = bottom + kTickLabelGap;
    for (size_t i = 0; i < xPix.size(); ++i) {
        const double x = xPix[i];
        if (axes.tickMarks) strokeLine(canvas, x, bottom, x, bottom + kTickLength, kFrameWidth, kBlack);
        const double rot = axes.xTickRotation;
        if (rot == 0.0)
            placeText(canvas, x, xLabelTop, xt.labels[i], tickFont, 0.0,
                      TextAlignH::Center, TextAlignV::Top, LineAlign::Left);
        else if (axes.xTickLabelsRightAligned)
            placeText(canvas, x, xLabelTop, xt.labels[i], tickFont, rot,
                      TextAlignH::Right, TextAlignV::Top, LineAlign::Left);
        else if (rot == 90.0)
            placeText(canvas, x, xLabelTop, xt.labels[i], tickFont, 90.0,
                      TextAlignH::Right, TextAlignV::Middle, LineAlign::Left);
        else
            placeText(canvas, x, xLabelTop, xt.labels[i], tickFont, rot,
                      TextAlignH::Center, TextAlignV::Top, LineAlign::Left);
    }
    // Depth of the x tick labels, empty ones included.
    double depth = 0.0;
    if (!xPix.empty()) {
        const double a = axes.xTickRotation * kPi / 180.0;
        for (const String& label : xt.labels) {
            const TextSize s = measureText(label, tickFont);
            depth = std::max(depth, std::fabs(std::sin(a) * s.width) + std::fabs(std::cos(a) * s.height));
        }
    }
    const double xBase = xLabelTop + depth;

    // Y tick marks and labels.
    double widest = 0.0;
    for (size_t i = 0; i < yPix.size(); ++i) {
        const double y = yPix[i];
        if (axes.tickMarks) {
            if (axes.yTicksRight)
                strokeLine(canvas, right, y, right + kTickLength, y, kFrameWidth, kBlack);
            else
                strokeLine(canvas, left - kTickLength, y, left, y, kFrameWidth, kBlack);
        }
        const String& label = yt.labels[i];
        if (label.empty()) continue;
        if (axes.yTicksRight)
            placeText(canvas, right + kTickLabelGap, y, label, tickFont, 0.0,
                      TextAlignH::Left, TextAlignV::Middle, LineAlign::Left);
        else
            placeText(canvas, left - kTickLabelGap, y, label, tickFont, 0.0,
                      TextAlignH::Right, TextAlignV::Middle, LineAlign::Left);
        widest = std::max(widest, measureText(label, tickFont).width);
    }

    // Offset and power texts.
    String yOffsetText = formatTickOffsetLabel(yt.format);
    placeText(canvas, right, xBase + kXOffsetTextGap, formatTickOffsetLabel(xt.format), kLabelFont, 0.0,
              TextAlignH::Right, TextAlignV::Top, LineAlign::Left);
    placeText(canvas, axes.yTicksRight ? right : left, top - kYOffsetTextGap, yOffsetText,
              kLabelFont, 0.0, TextAlignH::Left, TextAlignV::Bottom, LineAlign::Left);

    // Axis labels.
    placeText(canvas, (left + right) / 2.0, xBase + kAxisLabelGap, axes.xLabel, kLabelFont, 0.0,
              TextAlignH::Center, TextAlignV::Top, LineAlign::Centered);
    const double yMid = (top + bottom) / 2.0;
    if (axes.yLabelRight)
        placeText(canvas, right + kTickLabelGap + widest + kAxisLabelGap, yMid, axes.yLabel, kLabelFont, 90.0,
                  TextAlignH::Center, TextAlignV::Top, LineAlign::Centered);
    else
        placeText(canvas, left - kTickLabelGap - widest - kAxisLabelGap, yMid, axes.yLabel, kLabelFont, 90.0,
                  TextAlignH::Center, TextAlignV::Bottom, LineAlign::Centered);
    return yOffsetText;
}

void drawAxesTitle(Canvas& canvas, const Axes& axes, const AxesBox& box, TitlePlacement placement,
                   const String& yOffsetText) {
    double y = box.top - kTitleGap;
    if (placement == TitlePlacement::ClearOfYOffset && !yOffsetText.empty() && !axes.yTicksRight)
        y = std::min(y, box.top - kYOffsetTextGap - measureText(yOffsetText, kLabelFont).height - kTitleGap);
    placeText(canvas, (box.left + box.right) / 2.0, y, axes.title, kTitleFont, 0.0, TextAlignH::Center,
              TextAlignV::Bottom, LineAlign::Centered);
}

HorizontalBarTicks horizontalColorBarTicks(double vMin, double vMax, double length) {
    HorizontalBarTicks ticks{vMin, vMax, {}};
    double& a = ticks.a;
    double& b = ticks.b;
    if (!(b > a)) {
        if (a == 0.0) {
            a = -0.1;
            b = 0.1;
        } else {
            const double d = std::fabs(a) / 10.0;
            a -= d;
            b += d;
        }
    }
    // One interval per 18 pt of bar, 1 to 9.
    double intervals = std::floor(length / kPxPerPt / 18.0);
    intervals = std::isnan(intervals) ? 1.0 : std::clamp(intervals, 1.0, 9.0);
    for (double v : maxNTicks(a, b, int32_t(intervals), kBarTickSteps, 2))
        if (v >= a - kAutoTickSlack * (b - a) && v <= b + kAutoTickSlack * (b - a)) ticks.values.push_back(v);
    return ticks;
}

void drawHorizontalColorBar(Canvas& canvas, const AxesBox& box, double vMin, double vMax) {
    const double w = box.right - box.left, h = box.bottom - box.top;
    const double barLeft = box.left + kHBarStart * w, barRight = box.left + (kHBarStart + kHBarLength) * w;
    const double length = kHBarLength * w;
    const double barTop = box.bottom - kHBarRaise * h;
    const double barBottom = barTop + length / kColorBarHeightPerWidth;
    if (!std::isfinite(length) || !std::isfinite(barTop)) return;

    // Gradient in 256 steps, left to right, written.
    const int64_t n = pixelTrunc(length);
    const int64_t col0 = pixelTrunc(barLeft);
    int64_t rowFirst = pixelTrunc(barTop), rowEnd = pixelTrunc(barBottom);
    clampRows(canvas, rowFirst, rowEnd);
    const int64_t iFirst = std::max<int64_t>(0, -col0), iEnd = std::min<int64_t>(n, int64_t(canvas.width) - col0);
    for (int64_t i = iFirst; i < iEnd; ++i) {
        const double t = std::min(std::floor((double(i) + 0.5) / double(n) * 256.0), 255.0);
        const ColorRgb color = colorMap((t + 0.5) / 256.0);
        for (int64_t r = rowFirst; r < rowEnd; ++r) setPixel(canvas, col0 + i, r, color);
    }
    drawBarFrame(canvas, barLeft, barTop, barRight, barBottom);

    const HorizontalBarTicks ticks = horizontalColorBarTicks(vMin, vMax, length);
    const double a = ticks.a, b = ticks.b;
    const DoubleArray& kept = ticks.values;
    const TickFormat format = tickOffsetAndPower(kept, a, b);
    for (double v : kept) {
        const double x = (v - a) / (b - a) * length + barLeft;
        drawBarTick(canvas, x, barBottom, x, barBottom + kTickLength, formatTickLabel(v, format), x,
                    barBottom + kTickLabelGap, kSmallLabelFont, TextAlignH::Center, TextAlignV::Top);
    }
    placeText(canvas, barRight, barBottom + kTickLabelGap + kHBarOffsetTextDrop, formatTickOffsetLabel(format),
              kSmallLabelFont, 0.0, TextAlignH::Right, TextAlignV::Top, LineAlign::Left);
}

DoubleArray bandedColorBarTicks(const DoubleArray& bounds) {
    const size_t n = bounds.size();
    const size_t step = std::max<size_t>(1, (n + 9) / 10);
    size_t bestOffset = 0;
    double bestDistance = INFINITY;
    for (size_t r = 0; r < step && r < n; ++r) {
        double nearest = INFINITY;
        for (size_t i = r; i < n; i += step) nearest = std::fmin(nearest, std::fabs(bounds[i]));
        if (nearest < bestDistance) {
            bestDistance = nearest;
            bestOffset = r;
        }
    }
    DoubleArray ticks;
    for (size_t i = bestOffset; i < n; i += step) ticks.push_back(bounds[i]);
    return ticks;
}

void drawBandedColorBar(Canvas& canvas, double left, double top, double right, double bottom,
                        const DoubleArray& bounds) {
    const size_t n = bounds.size();
    if (n < 2) return;
    const double b0 = bounds[0], span = bounds[n - 1] - bounds[0], h = bottom - top;
    bool finite = std::isfinite(span) && span != 0.0 && std::isfinite(h) && std::isfinite(left) &&
                  std::isfinite(right);
    for (double v : bounds) finite = finite && std::isfinite(v);
    if (!finite) {  // nothing to scale bands or ticks by
        drawBarFrame(canvas, left, top, right, bottom);
        return;
    }

    // Bands, written.
    const int64_t col0 = std::max<int64_t>(pixelTrunc(left), 0);
    const int64_t colEnd = std::min<int64_t>(pixelTrunc(right), canvas.width);
    for (size_t k = 1; k < n; ++k) {
        const ColorRgb color = colorMap(((bounds[k - 1] + bounds[k]) / 2.0 - b0) / span);
        int64_t rowFirst = pixelFloor(bottom - (bounds[k] - b0) / span * h + 0.5);
        int64_t rowEnd = pixelFloor(bottom - (bounds[k - 1] - b0) / span * h + 0.5);
        clampRows(canvas, rowFirst, rowEnd);
        for (int64_t r = rowFirst; r < rowEnd; ++r)
            for (int64_t c = col0; c < colEnd; ++c) setPixel(canvas, c, r, color);
    }
    drawBarFrame(canvas, left, top, right, bottom);

    const DoubleArray ticks = bandedColorBarTicks(bounds);
    const TickFormat format = tickOffsetAndPower(ticks, b0, bounds[n - 1]);
    for (double v : ticks) {
        const double y = bottom - (v - b0) / span * h;
        drawBarTick(canvas, right, y, right + kTickLength, y, formatTickLabel(v, format), right + kTickLabelGap, y,
                    kLabelFont, TextAlignH::Left, TextAlignV::Middle);
    }
    placeText(canvas, left, top - kBarOffsetTextGap, formatTickOffsetLabel(format), kLabelFont, 0.0, TextAlignH::Left,
              TextAlignV::Bottom, LineAlign::Left);
}

void drawFigure(Canvas& canvas, Figure& figure, TitlePlacement placement) {
    figure.width = std::clamp(figure.width, 0, kMaxFigureSide);
    figure.height = std::clamp(figure.height, 0, kMaxFigureSide);
    resizeCanvasForDrawing(canvas, figure.width + 2 * kFigureOriginX, figure.height + 2 * kFigureOriginY,
                           kFigureOriginX, kFigureOriginY, kFigureOriginX + figure.width - 1,
                           kFigureOriginY + figure.height - 1);
    AxesBox box = figureAxesBox(figure);
    Axes& axes = figure.axes;
    if (axes.hColorBar) {
        drawHorizontalColorBar(canvas, box, axes.hColorBarMin, axes.hColorBarMax);
        box = liftedOverHorizontalBar(box);
    }
    if (axes.colorBar) {
        double barLeft, barRight;
        colorBarEdges(box, barLeft, barRight);
        if (axes.colorBarBounds.empty())
            drawColorBar(canvas, barLeft, box.top, barRight, box.bottom, axes.colorBarMin, axes.colorBarMax,
                         axes.colorBarLevels);
        else
            drawBandedColorBar(canvas, barLeft, box.top, barRight, box.bottom, axes.colorBarBounds);
        box = narrowedForColorBar(box, axes.colorBarPad);
    }
    const String yOffsetText = renderAxesInBox(canvas, axes, box.left, box.top, box.right, box.bottom);
    drawAxesTitle(canvas, axes, box, placement, yOffsetText);
}

}  // namespace qv
