/*
 * Spares the drawing of a figure that repeats an earlier one by copying the earlier picture file
 * under the new name. Figures enter through saveCondenserFigure, which looks up their file name in
 * a fixed table of plot pairs. The first figure of a pair is copied into the state's keptFigures
 * and saved as usual. When its partner arrives, the two records are compared field by field, the
 * kept one is dropped, and either the file is copied or the partner is drawn. The first picture
 * may still be in the hands of a pool writer, so the copy waits for that writer before it reads.
 */
#include "condenser/plots/figure_repeats.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "condenser/core/plot_catalogue.h"
#include "condenser/plots/plot_gate.h"
#include "runtime/files.h"
#include "runtime/platform.h"

namespace qvmerk {

namespace {

// A plot whose picture is, with the default settings, that of an earlier plot.
struct RepeatPair {
    // Earlier in drawing order, not by number: in {207, 110} plot 207 comes first.
    int64_t earlier;
    int64_t later;
};
// Each plot number stands in one pair only. The first comparison drops the kept figure, so a
// second repeat of the same plot would find nothing and be drawn.
constexpr RepeatPair kRepeatPairs[] = {
    {86, 87}, {96, 97}, {386, 387}, {396, 397}, {207, 110}, {217, 111}, {257, 115}, {277, 117}, {297, 119},
};

// sameFigure must read every field drawing reads: a field added to one of
// these records is a field to compare there (the sizes are those of the
// 64-bit GNU library).
#if defined(__x86_64__) && defined(__GLIBCXX__)
static_assert(sizeof(qv::Figure) == 680 && sizeof(qv::Axes) == 592 && sizeof(qv::LineSeries) == 96 &&
                  sizeof(qv::HeatImage) == 112 && sizeof(qv::AxisLine) == 40 && sizeof(qv::TextLabel) == 80 &&
                  sizeof(qv::AxesRect) == 64 && sizeof(qv::ColorRgb) == 12,
              "a figure record changed: compare the new field in sameFigure");
#endif

// Compares bit patterns, not values: a NaN equals a NaN of the same bits, where == would force a
// redraw, while 0.0 and -0.0 count as different.
bool same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

bool same(const qv::ColorRgb& a, const qv::ColorRgb& b) {
    return std::bit_cast<uint32_t>(a.r) == std::bit_cast<uint32_t>(b.r) &&
           std::bit_cast<uint32_t>(a.g) == std::bit_cast<uint32_t>(b.g) &&
           std::bit_cast<uint32_t>(a.b) == std::bit_cast<uint32_t>(b.b);
}

// Arrays of numbers, bit for bit.
template <typename Array>
bool sameValues(const Array& a, const Array& b) {
    // The empty test comes before memcmp because data() of an empty array may be null, which
    // memcmp must not be given even for zero bytes.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}

bool same(const qv::LineSeries& a, const qv::LineSeries& b) {
    return sameValues(a.x, b.x) && sameValues(a.y, b.y) && same(a.color, b.color) && same(a.lineWidth, b.lineWidth) &&
           a.markerKind == b.markerKind && same(a.markerSize, b.markerSize) && a.showLine == b.showLine;
}

// The grid size is compared as well as the values: six equal values laid out 2 by 3 and 3 by 2 are
// different pictures.
bool same(const qv::HeatImage& a, const qv::HeatImage& b) {
    return a.nx == b.nx && a.ny == b.ny && sameValues(a.values, b.values) && sameValues(a.keptColumns, b.keptColumns) &&
           same(a.x0, b.x0) && same(a.x1, b.x1) && same(a.y0, b.y0) && same(a.y1, b.y1) && same(a.vMin, b.vMin) &&
           same(a.vMax, b.vMax) && a.levels == b.levels && a.interpolate == b.interpolate;
}

bool same(const qv::AxisLine& a, const qv::AxisLine& b) {
    return a.horizontal == b.horizontal && same(a.value, b.value) && same(a.color, b.color) && same(a.width, b.width);
}

bool same(const qv::TextLabel& a, const qv::TextLabel& b) {
    return same(a.x, b.x) && same(a.y, b.y) && a.text == b.text && same(a.color, b.color) && a.font == b.font &&
           a.hAlign == b.hAlign && a.vAlign == b.vAlign && a.inAxes == b.inAxes;
}

bool same(const qv::AxesRect& a, const qv::AxesRect& b) {
    return same(a.x0, b.x0) && same(a.x1, b.x1) && same(a.y0, b.y0) && same(a.y1, b.y1) &&
           same(a.fillColor, b.fillColor) && same(a.edgeColor, b.edgeColor) && same(a.edgeWidth, b.edgeWidth);
}

// Compares position by position, so the same items in another order count as different. The
// overloads of same must stand above this template: its items are qv types, and argument-dependent
// lookup would not search this namespace for a later one.
template <typename Item>
bool sameItems(const std::vector<Item>& a, const std::vector<Item>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (!same(a[k], b[k])) return false;
    return true;
}

// Items sameFigure does not compare.
bool holdsOtherItems(const qv::Figure& figure) {
    const qv::Axes& axes = figure.axes;
    return !axes.scatters.empty() || !axes.contours.empty() || !axes.drawOrder.empty() ||
           axes.background != nullptr || axes.drawHook != nullptr || axes.drawHookArg != nullptr ||
           figure.ownRecord.has_value();
}

// Tick lists and limits are compared even when their "set" flags are off. Such a difference costs
// at most a needless drawing, never a wrong copy.
bool sameAxesLayout(const qv::Axes& a, const qv::Axes& b) {
    return same(a.xMin, b.xMin) && same(a.xMax, b.xMax) && same(a.yMin, b.yMin) && same(a.yMax, b.yMax) &&
           a.xLimitsSet == b.xLimitsSet && a.yLimitsSet == b.yLimitsSet && a.xTicksSet == b.xTicksSet &&
           a.yTicksSet == b.yTicksSet && sameValues(a.xTicks, b.xTicks) && sameValues(a.yTicks, b.yTicks) &&
           a.xTickLabels == b.xTickLabels && a.yTickLabels == b.yTickLabels && same(a.xTickRotation, b.xTickRotation) &&
           a.xTickLabelsRightAligned == b.xTickLabelsRightAligned && a.yTicksRight == b.yTicksRight &&
           a.yLabelRight == b.yLabelRight && a.yTicksHidden == b.yTicksHidden && a.xTicksHidden == b.xTicksHidden &&
           a.xLabel == b.xLabel && a.yLabel == b.yLabel && a.title == b.title && a.grid == b.grid &&
           a.frame == b.frame && a.tickMarks == b.tickMarks && a.tickFont == b.tickFont &&
           a.equalAspect == b.equalAspect && same(a.faceColor, b.faceColor) && a.fillFace == b.fillFace;
}

bool sameColorBars(const qv::Axes& a, const qv::Axes& b) {
    return a.colorBar == b.colorBar && same(a.colorBarMin, b.colorBarMin) && same(a.colorBarMax, b.colorBarMax) &&
           a.colorBarLevels == b.colorBarLevels && same(a.colorBarPad, b.colorBarPad) &&
           sameValues(a.colorBarBounds, b.colorBarBounds) && a.hColorBar == b.hColorBar &&
           same(a.hColorBarMin, b.hColorBarMin) && same(a.hColorBarMax, b.hColorBarMax);
}

bool sameAxesItems(const qv::Axes& a, const qv::Axes& b) {
    return sameItems(a.lines, b.lines) && sameItems(a.images, b.images) && sameItems(a.refLines, b.refLines) &&
           sameItems(a.texts, b.texts) && sameItems(a.rects, b.rects);
}

// The result points into keptFigures, so it must not be used after an entry is added or dropped.
KeptFigure* findKept(CondenserState& state, int64_t plotNumber) {
    for (KeptFigure& kept : state.keptFigures)
        if (kept.plotNumber == plotNumber) return &kept;
    return nullptr;
}

void dropKept(CondenserState& state, int64_t plotNumber) {
    std::erase_if(state.keptFigures, [&](const KeptFigure& kept) { return kept.plotNumber == plotNumber; });
}

// The later plot of a pair written as a copy of the earlier picture: true
// when done, false when the figure is to be drawn.
bool writeAsRepeat(CondenserState& state, qv::PlotContext& plots, int64_t earlier, const qv::Figure& figure) {
    const KeptFigure* kept = findKept(state, earlier);
    // The order matters: the null test guards the comparison, and the file is touched only once
    // the records agree.
    const bool done = kept != nullptr && sameFigure(kept->figure, figure) &&
                      copyPictureFile(plots.writers, kept->figure.fileName, figure.fileName);
    // Dropped whatever the outcome, which frees the figure's data, and only after the last use of
    // kept, which points to this entry.
    dropKept(state, earlier);
    return done;
}

}  // namespace

bool sameFigure(const qv::Figure& a, const qv::Figure& b) {
    if (holdsOtherItems(a) || holdsOtherItems(b)) return false;
    return a.width == b.width && a.height == b.height && same(a.left, b.left) && same(a.bottom, b.bottom) &&
           same(a.right, b.right) && same(a.top, b.top) && sameAxesLayout(a.axes, b.axes) &&
           sameColorBars(a.axes, b.axes) && sameAxesItems(a.axes, b.axes);
}

// Joins from the oldest on, so writers of other pictures started before the wanted one are joined
// too. The list is searched afresh after each join because joining changes it.
void waitForPicture(qv::PngWriterPool& pool, const String& fileName) {
    for (;;) {
        const bool writing = std::any_of(pool.running.begin(), pool.running.end(), [&](const qv::PngWriter& writer) {
            return writer.job != nullptr && writer.job->fileName == fileName;
        });
        if (!writing) return;
        qv::joinOldestPngWriter(pool);
    }
}

bool copyPictureFile(qv::PngWriterPool& pool, const String& from, const String& to) {
    // Without this wait the read could find the file absent or incomplete.
    waitForPicture(pool, from);
    String bytes;
    if (!qv::readWholeFile(from, bytes)) return false;
    // A failed write must not leave an older picture of the same name behind.
    if (qv::fileExists(to)) qv::deleteFile(to);
    qv::OutputFile out;
    bool written = qv::openOutputFile(out, to);
    if (written) {
        qv::writeOutput(out, bytes);
        written = qv::finishOutputFile(out);
    }
    if (!written && pool.onFailure) pool.onFailure(to);
    // True means that the source was read, not that the write succeeded. After a failed write the
    // caller therefore does not draw the figure; the failure handler has been told.
    return true;
}

// For the pair {86, 87}: figure 86 is kept if 87 is requested, then saved. Figure 87 is compared
// with it; if equal, the file is copied and the function returns, otherwise the loop runs out and
// 87 is drawn.
void saveCondenserFigure(CondenserState& state, qv::PlotContext& plots, qv::Figure figure) {
    for (const RepeatPair& pair : kRepeatPairs) {
        if (figure.fileName == plotFileName(state, pair.later)) {
            if (writeAsRepeat(state, plots, pair.earlier, figure)) return;
        } else if (figure.fileName == plotFileName(state, pair.earlier) && plotRequested(state, pair.later) &&
                   !holdsOtherItems(figure)) {
            // Removing an older entry first keeps at most one figure per plot number, so findKept
            // can not return a stale one.
            dropKept(state, pair.earlier);
            state.keptFigures.push_back(KeptFigure{pair.earlier, figure});
        }
    }
    // The move has to follow the loop, which still reads the figure and may copy it into the
    // state.
    qv::saveFigure(plots, std::move(figure));
}

}  // namespace qvmerk
