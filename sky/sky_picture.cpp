#include "sky/sky_picture.h"

#include <any>
#include <cstring>
#include <utility>

#include "codec/inflate.h"
#include "explorer_common/explorer_fatal.h"
#include "sky/radec_grid.h"

namespace qvtalv {

namespace {

// zlib framing around the DEFLATE data: header and Adler-32.
constexpr size_t kZlibHeaderBytes = 2;
constexpr size_t kZlibFrameBytes = 6;
// Font of the chart figures' tick labels (6 pt).
constexpr int32_t kTickFont6pt = 2;
// Where the sky mapper's titles go (its plot context keeps the default).
constexpr qv::TitlePlacement kChartTitlePlacement = qv::TitlePlacement::AboveBox;

uint8_t hexValue(char c) { return uint8_t(c < 58 ? c - '0' : c - 'a' + 10); }

// Draws a figure whose chart rides in its own record (a figure borrowing a
// background is not handed to the writers; the chart is decoded once and
// outlives the writers, so the pointer stays good): the chart goes back in
// its place for the drawing. The figure a drawer is handed is always a
// modifiable record that only this drawing uses (the writer's own, or the
// caller's figure passed by value when it is drawn in place) and that is
// dropped once drawn; it is drawn as it is rather than through a copy, which
// would duplicate its dots, up to a million points a series.
void drawOverChart(qv::Canvas& canvas, const qv::Figure& figure) {
    qv::Figure& drawn = const_cast<qv::Figure&>(figure);
    drawn.axes.background = std::any_cast<const qv::BackgroundPicture*>(drawn.ownRecord);
    qv::drawFigure(canvas, drawn, kChartTitlePlacement);
    drawn.axes.background = nullptr;
}

}  // namespace

bool decodeSkyPicture(const char* hex, qv::BackgroundPicture& picture) {
    const size_t digits = std::strlen(hex);
    const size_t bytes = digits / 2;  // an odd last digit is ignored
    if (bytes < kZlibFrameBytes) return false;  // the frame alone needs 12 digits
    qv::ByteArray stream(bytes);
    for (size_t i = 0; i < bytes; ++i) stream[i] = uint8_t(hexValue(hex[2 * i]) * 16 + hexValue(hex[2 * i + 1]));
    qv::ByteArray pixels;
    if (!qv::inflateRaw(stream.data() + kZlibHeaderBytes, int64_t(bytes - kZlibFrameBytes), pixels,
                        uint64_t(kSkyPictureBytes)))
        return false;
    if (int64_t(pixels.size()) != kSkyPictureBytes) return false;
    picture.width = kSkyPictureWidth;
    picture.height = kSkyPictureHeight;
    picture.rgb = std::move(pixels);
    picture.xOrigin = 0.0;
    picture.xStep = 1.0;
    picture.yOrigin = 0.0;
    picture.yStep = 1.0;
    return true;
}

qv::Figure figureWithBackground(qv::PlotContext& plots, SkyState& state, const String& fileName,
                                const String& yLabel, bool showPicture) {
    qv::Figure fig = qv::newFigure(plots, fileName);
    qv::Axes& axes = fig.axes;
    axes.xMin = 0.0;
    axes.xMax = double(kSkyPictureWidth);
    axes.yMin = double(kSkyPictureHeight);
    axes.yMax = 0.0;
    axes.xLimitsSet = true;
    axes.yLimitsSet = true;
    if (showPicture) {
        if (state.picture.rgb.empty() && !decodeSkyPicture(kSkyChartHex, state.picture))
            qv::explorerFatalError("Can not decode the built-in qvTalvBackground1 picture");
        axes.background = &state.picture;
    }
    DoubleArray xTicks, yTicks;
    StringList xLabels, yLabels;
    for (int j = 0; j <= 12; ++j) {
        xTicks.push_back(double(720 - 60 * j) * kPixelsPerCell);
        xLabels.push_back(std::to_string(2 * j));
        yTicks.push_back(double(360 - 30 * j) * kPixelsPerCell);
        yLabels.push_back(std::to_string(-90 + 15 * j));
    }
    qv::setTicks(axes, true, xTicks, xLabels);
    qv::setTicks(axes, false, yTicks, yLabels);
    axes.tickFont = kTickFont6pt;
    axes.yLabel = yLabel;
    return fig;
}

void saveChartFigure(qv::PlotContext& plots, qv::Figure fig) {
    if (fig.axes.background == nullptr || fig.axes.drawHook != nullptr || fig.ownRecord.has_value() ||
        plots.titlePlacement != kChartTitlePlacement) {
        qv::saveFigure(plots, std::move(fig));
        return;
    }
    fig.ownRecord = fig.axes.background;  // read by drawOverChart
    fig.axes.background = nullptr;
    qv::saveFigureDrawnBy(plots, std::move(fig), drawOverChart);
}

}  // namespace qvtalv
