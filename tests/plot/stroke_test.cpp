// The column stroke of whole series against drawThickLine segment by segment:
// the coverage layer and the coverage box must agree bit for bit, since
// pictures are compared byte for byte, for any thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "plot/canvas.h"
#include "plot/stroke.h"

namespace qv {
namespace {

// The segments of one random series of the given kind.
enum class SeriesKind { Noisy, Smooth, Steep, Flat, FarOff, Gaps, Mixed };

std::vector<StrokeSegment> randomSeries(std::mt19937_64& random, SeriesKind kind, int32_t w, int32_t h) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const int n = 2 + int(unit(random) * 3000.0);
    std::vector<StrokeSegment> out;
    double x = -20.0 + unit(random) * 40.0, y = unit(random) * h;
    for (int i = 0; i < n; ++i) {
        double nx = x, ny = y;
        switch (kind) {
            case SeriesKind::Noisy:  // many points per column, jumping over much of the height
                nx = x + (w + 40.0) / n;
                ny = h * 0.5 + gauss(random) * h * 0.2;
                break;
            case SeriesKind::Smooth:
                nx = x + (w + 40.0) / n;
                ny = y + gauss(random) * 0.4;
                break;
            case SeriesKind::Steep:  // almost vertical: tiny x steps, long y runs
                nx = x + unit(random) * 1e-3 - 2e-4;
                ny = unit(random) * (h + 40.0) - 20.0;
                break;
            case SeriesKind::Flat:  // almost horizontal, long runs
                nx = unit(random) * (w + 40.0) - 20.0;
                ny = y + (unit(random) - 0.5) * 1e-3;
                break;
            case SeriesKind::FarOff: {  // ends far beyond the canvas and beyond the pixel limit
                const double far[] = {1e3, 1e6, 1e9, 2e9, 1e12, 1e300};
                const double f = far[int(unit(random) * 6.0)];
                nx = unit(random) < 0.5 ? unit(random) * w : (unit(random) - 0.5) * f;
                ny = unit(random) < 0.5 ? unit(random) * h : (unit(random) - 0.5) * f;
                break;
            }
            case SeriesKind::Gaps:  // NaN and infinite ends between short runs
                nx = x + unit(random) * 3.0;
                ny = y + gauss(random) * 5.0;
                if (unit(random) < 0.05) ny = std::numeric_limits<double>::quiet_NaN();
                if (unit(random) < 0.02) nx = std::numeric_limits<double>::infinity();
                break;
            case SeriesKind::Mixed:  // exact pixel centres and edges, zero lengths, repeats
                nx = std::floor(unit(random) * w) + (unit(random) < 0.5 ? 0.5 : 0.0);
                ny = std::floor(unit(random) * h) + (unit(random) < 0.5 ? 0.5 : 0.0);
                if (unit(random) < 0.2) nx = x;
                if (unit(random) < 0.2) ny = y;
                break;
        }
        out.push_back({x, y, nx, ny});
        x = std::isfinite(nx) ? nx : 0.0;
        y = std::isfinite(ny) ? ny : h * 0.5;
    }
    return out;
}

void expectSameCanvas(const Canvas& a, const Canvas& b, const char* what, int round) {
    ASSERT_EQ(std::memcmp(a.coverage.data(), b.coverage.data(), a.coverage.size() * sizeof(float)), 0)
        << what << " round " << round;
    EXPECT_EQ(a.covMinX, b.covMinX) << what << " round " << round;
    EXPECT_EQ(a.covMinY, b.covMinY) << what << " round " << round;
    EXPECT_EQ(a.covMaxX, b.covMaxX) << what << " round " << round;
    EXPECT_EQ(a.covMaxY, b.covMaxY) << what << " round " << round;
}

// Random series of every kind and many widths on canvases of odd sizes,
// stroked on 1, 2, 3 and 8 threads over some coverage already there.
// QV_STROKE_ROUNDS asks for a longer run, QV_STROKE_SEED for other series.
TEST(PlotStroke, SeriesMatchTheSegmentStrokeBitForBit) {
    const char* asked = std::getenv("QV_STROKE_ROUNDS");
    const char* seed = std::getenv("QV_STROKE_SEED");
    const int rounds = asked != nullptr ? std::atoi(asked) : 12;
    const double widths[] = {0.0, 0.2, 0.7, 1.0, 1.3, 2.0, 3.0, 3.333333333333334, 4.166666666666667,
                             6.25, 7.5, 15.0, 40.0, -0.5};
    const SeriesKind kinds[] = {SeriesKind::Noisy, SeriesKind::Smooth, SeriesKind::Steep, SeriesKind::Flat,
                                SeriesKind::FarOff, SeriesKind::Gaps, SeriesKind::Mixed};
    std::mt19937_64 random(seed != nullptr ? std::strtoull(seed, nullptr, 10) : 20261218);
    std::uniform_int_distribution<int> side(1, 300);
    for (int round = 0; round < rounds; ++round) {
        const int32_t w = side(random), h = side(random);
        for (SeriesKind kind : kinds) {
            const double width = widths[size_t(random() % std::size(widths))];
            const std::vector<StrokeSegment> series = randomSeries(random, kind, w, h);
            Canvas reference;
            resizeCanvas(reference, w, h);
            // An earlier item's coverage, not yet blended.
            drawDisc(reference, w * 0.3, h * 0.6, 4.0);
            Canvas start = reference;
            for (const StrokeSegment& s : series) drawThickLine(reference, s.x0, s.y0, s.x1, s.y1, width);
            for (int32_t threads : {1, 2, 3, 8}) {
                Canvas stroked = start;
                strokeSegments(stroked, series, width, threads);
                expectSameCanvas(stroked, reference, "series", round * 100 + int(kind) * 10 + threads);
                if (HasFatalFailure()) return;
            }
        }
    }
}

void expectSamePicture(const Canvas& a, const Canvas& b, const char* what, int round) {
    expectSameCanvas(a, b, what, round);
    ASSERT_EQ(std::memcmp(a.rgb.data(), b.rgb.data(), a.rgb.size() * sizeof(float)), 0) << what << " round " << round;
    EXPECT_EQ(a.inkMinX, b.inkMinX) << what << " round " << round;
    EXPECT_EQ(a.inkMinY, b.inkMinY) << what << " round " << round;
    EXPECT_EQ(a.inkMaxX, b.inkMaxX) << what << " round " << round;
    EXPECT_EQ(a.inkMaxY, b.inkMaxY) << what << " round " << round;
    EXPECT_TRUE(a.inkTiles == b.inkTiles) << what << " round " << round;
}

// A series stroked in batches with one record of its rows and blended
// through that record gives the picture of drawThickLine and one blend of the
// coverage box: on clipped and unclipped boxes, with coverage of an earlier
// item still there, and with segments beyond the pixel limit.
TEST(PlotStroke, BlendThroughTheRecordedRowsGivesTheSamePicture) {
    const SeriesKind kinds[] = {SeriesKind::Noisy, SeriesKind::Smooth, SeriesKind::Steep, SeriesKind::FarOff,
                                SeriesKind::Mixed};
    const ColorRgb color{0.1f, 0.45f, 0.8f};
    std::mt19937_64 random(77);
    for (int round = 0; round < 20; ++round) {
        const int32_t w = 40 + int32_t(random() % 200), h = 30 + int32_t(random() % 150);
        const SeriesKind kind = kinds[size_t(round) % std::size(kinds)];
        const std::vector<StrokeSegment> series = randomSeries(random, kind, w, h);
        const bool earlier = round % 4 == 3;
        const int32_t clipMin = round % 2 == 0 ? kNoClipMin : 5;
        const int32_t clipMaxX = round % 2 == 0 ? kNoClipMax : w - 9, clipMaxY = round % 2 == 0 ? kNoClipMax : h - 7;
        Canvas reference;
        resizeCanvas(reference, w, h);
        drawDisc(reference, w * 0.5, h * 0.5, 6.0);
        blendCoverage(reference, colorByName("red"));  // something painted before
        if (earlier) drawDisc(reference, w * 0.2, h * 0.7, 5.0);
        Canvas stroked = reference;
        for (const StrokeSegment& s : series) drawThickLine(reference, s.x0, s.y0, s.x1, s.y1, 6.25);
        blendCoverage(reference, color, clipMin, clipMin, clipMaxX, clipMaxY);
        StrokeRows rows;
        const size_t half = series.size() / 2;
        strokeSegments(stroked, series.data(), half, 6.25, 1 + round % 3, &rows);
        strokeSegments(stroked, series.data() + half, series.size() - half, 6.25, 1, &rows);
        blendStroke(stroked, rows, color, clipMin, clipMin, clipMaxX, clipMaxY);
        expectSamePicture(stroked, reference, "blend", round);
        if (HasFatalFailure()) return;
    }
}

// Series stroked and blended at once, alone or several together block by
// block, give the picture of drawThickLine and one blend per series in
// turn: for several widths and colours, clipped and unclipped, with coverage
// of an earlier item still there and with segments beyond the pixel limit
// (both drawn the plain way).
TEST(PlotStroke, SeriesBlendedTogetherGiveThePictureOfOneAfterAnother) {
    const SeriesKind kinds[] = {SeriesKind::Noisy, SeriesKind::Smooth, SeriesKind::Steep, SeriesKind::Flat,
                                SeriesKind::Gaps,  SeriesKind::Mixed,  SeriesKind::FarOff};
    const double widths[] = {6.25, 1.5, 2.0833, 0.0, std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 random(91);
    for (int round = 0; round < 28; ++round) {
        const int32_t w = 40 + int32_t(random() % 260), h = 30 + int32_t(random() % 150);
        const size_t count = 1 + random() % 4;
        std::vector<std::vector<StrokeSegment>> segments;
        std::vector<StrokeSeries> series;
        for (size_t k = 0; k < count; ++k) {
            // Far-off ends only now and then, so most rounds take the block path.
            SeriesKind kind = kinds[random() % std::size(kinds)];
            if (kind == SeriesKind::FarOff && round % 3 != 0) kind = SeriesKind::Noisy;
            segments.push_back(randomSeries(random, kind, w, h));
            const ColorRgb color{float(random() % 256) / 255.0f, float(random() % 256) / 255.0f, 0.3f};
            series.push_back({segments.back().data(), segments.back().size(), widths[random() % 3], color});
        }
        if (round % 7 == 6) series[0].width = widths[3 + random() % 2];
        const int32_t clipMin = round % 2 == 0 ? kNoClipMin : 5;
        const int32_t clipMaxX = round % 2 == 0 ? kNoClipMax : w - 9, clipMaxY = round % 2 == 0 ? kNoClipMax : h - 7;
        Canvas reference;
        resizeCanvas(reference, w, h);
        drawDisc(reference, w * 0.5, h * 0.5, 6.0);
        blendCoverage(reference, colorByName("red"));  // something painted before
        if (round % 5 == 4) drawDisc(reference, w * 0.2, h * 0.7, 5.0);
        Canvas alone = reference, together = reference;
        for (const StrokeSeries& one : series) {
            for (size_t i = 0; i < one.count; ++i) {
                const StrokeSegment& s = one.segments[i];
                drawThickLine(reference, s.x0, s.y0, s.x1, s.y1, one.width);
            }
            blendCoverage(reference, one.color, clipMin, clipMin, clipMaxX, clipMaxY);
            strokeAndBlend(alone, one.segments, one.count, one.width, one.color, clipMin, clipMin, clipMaxX, clipMaxY,
                           1 + round % 3);
        }
        strokeAndBlendSeries(together, series.data(), series.size(), clipMin, clipMin, clipMaxX, clipMaxY,
                             1 + (round + 1) % 4);
        expectSamePicture(alone, reference, "alone", round);
        if (HasFatalFailure()) return;
        expectSamePicture(together, reference, "together", round);
        if (HasFatalFailure()) return;
    }
}

// The stroke's working memory stays with a canvas from call to call. Moved on
// from canvas to canvas of other sizes, between strokes of every kind on 1 to
// 4 threads, it must leave every picture and coverage as a fresh canvas's.
TEST(PlotStroke, WorkingMemoryKeptFromCallToCallChangesNothing) {
    std::mt19937_64 random(2718);
    StrokeScratchSlot carried;
    for (int round = 0; round < 24; ++round) {
        const int32_t w = 40 + int32_t(random() % 300), h = 20 + int32_t(random() % 200);
        std::vector<std::vector<StrokeSegment>> segments;
        std::vector<StrokeSeries> series;
        const size_t count = 1 + random() % 4;
        for (size_t k = 0; k < count; ++k) {
            segments.push_back(randomSeries(random, round % 2 == 0 ? SeriesKind::Noisy : SeriesKind::Mixed, w, h));
            const ColorRgb color{float(random() % 256) / 255.0f, 0.5f, float(random() % 256) / 255.0f};
            series.push_back({segments.back().data(), segments.back().size(), 1.0 + double(random() % 60) / 10.0,
                              color});
        }
        const int32_t threads = 1 + round % 4;
        Canvas fresh, reused;
        resizeCanvas(fresh, w, h);
        resizeCanvas(reused, w, h);
        reused.strokeScratch = std::move(carried);
        for (Canvas* c : {&fresh, &reused}) {
            strokeAndBlendSeries(*c, series.data(), series.size(), kNoClipMin, kNoClipMin, kNoClipMax, kNoClipMax,
                                 threads);
            strokeAndBlend(*c, series[0].segments, series[0].count, 2.5, colorByName("red"), kNoClipMin, kNoClipMin,
                           kNoClipMax, kNoClipMax, threads);
            strokeSegments(*c, series.back().segments, series.back().count, 3.0, threads);
        }
        EXPECT_NE(reused.strokeScratch.held, nullptr);
        expectSamePicture(reused, fresh, "picture", round);
        if (HasFatalFailure()) return;
        carried = std::move(reused.strokeScratch);
    }
}

// Many series blended together over the same rows, as the run families draw
// them: where a later series covers a pixel in full in a colour whose full
// paint sets the pixel exactly, the earlier series need not paint it. The
// picture must stay that of one blend per series in turn, also for colours
// a bit off such a colour (an odd last bit) over pixel values where their
// full paint misses, and for pixels outside [0, 1] before the series.
TEST(PlotStroke, SeriesCoveredByLaterSeriesGiveThePictureOfOneAfterAnother) {
    const char* const cycle[] = {"brown", "red", "orange", "yellow", "green", "blue", "violet"};
    std::vector<ColorRgb> runColours;
    for (const char* name : cycle) runColours.push_back(colorByName(name));
    struct Case {
        const char* what;
        std::vector<ColorRgb> colours;  // of the series, drawn in this order
        bool painted;                   // pixels of the value below under every series first
        ColorRgb before;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"the run colours twice over", {}, false, {}},
        {"one series", {colorByName("red")}, false, {}},
        {"all of one colour", {colorByName("blue"), colorByName("blue"), colorByName("blue")}, false, {}},
        {"an odd last bit in [0.5, 1]", {colorByName("white"), {0.99999994f, 0.0f, 1.0f}}, true,
         {0.499999911f, 0.2f, 0.7f}},
        {"green's odd last bit", {colorByName("black"), colorByName("green")}, true, {0.0f, 0.0019607842f, 0.0f}},
        {"even channels", {colorByName("brown"), {0.75f, 0.5f, 1.0f}}, true, {0.25000003f, 0.1f, 0.0f}},
        {"pixels above 1 before", {colorByName("brown"), colorByName("orange")}, true, {3.0f, 3.0f, 3.0f}},
        {"pixels below 0 before", {colorByName("violet"), colorByName("yellow")}, true, {-0.5f, 0.3f, 0.3f}},
        {"not a number before", {colorByName("green"), colorByName("red")}, true, {nan, 0.5f, 0.5f}},
    };
    std::mt19937_64 random(4242);
    for (const Case& c : cases) {
        std::vector<ColorRgb> colours = c.colours;
        if (colours.empty())
            for (int k = 0; k < 14; ++k) colours.push_back(runColours[size_t(k) % runColours.size()]);
        for (int32_t threads : {1, 3}) {
            const int32_t w = 150 + int32_t(random() % 100), h = 60 + int32_t(random() % 60);
            const bool clipped = threads == 3;
            const int32_t clipMin = clipped ? 4 : kNoClipMin;
            const int32_t clipMaxX = clipped ? w - 6 : kNoClipMax, clipMaxY = clipped ? h - 5 : kNoClipMax;
            // Noisy series over the whole height, each also through the
            // middle rows of every column, so each covers the painted
            // pixels in full.
            std::vector<std::vector<StrokeSegment>> segments;
            std::vector<StrokeSeries> series;
            for (const ColorRgb& colour : colours) {
                std::vector<StrokeSegment> one = randomSeries(random, SeriesKind::Noisy, w, h);
                for (int32_t x = -4; x < w + 4; x += 3) one.push_back({x + 0.5, h * 0.3, x + 2.0, h * 0.7});
                segments.push_back(std::move(one));
                series.push_back({segments.back().data(), segments.back().size(), 6.25, colour});
            }
            Canvas reference;
            resizeCanvas(reference, w, h);
            drawDisc(reference, w * 0.5, h * 0.5, 6.0);
            blendCoverage(reference, colorByName("grey"));  // something painted before
            if (c.painted)
                for (int32_t y = h / 2 - 3; y <= h / 2 + 3; ++y)
                    for (int32_t x = 0; x < w; x += 2) setPixel(reference, x, y, c.before);
            Canvas together = reference;
            for (const StrokeSeries& one : series) {
                for (size_t i = 0; i < one.count; ++i) {
                    const StrokeSegment& s = one.segments[i];
                    drawThickLine(reference, s.x0, s.y0, s.x1, s.y1, one.width);
                }
                blendCoverage(reference, one.color, clipMin, clipMin, clipMaxX, clipMaxY);
            }
            strokeAndBlendSeries(together, series.data(), series.size(), clipMin, clipMin, clipMaxX, clipMaxY,
                                 threads);
            ASSERT_EQ(std::memcmp(together.rgb.data(), reference.rgb.data(), reference.rgb.size() * sizeof(float)),
                      0)
                << c.what << ", " << threads << " threads";
            expectSamePicture(together, reference, c.what, threads);
            if (HasFatalFailure()) return;
        }
    }
}

// Hand-picked segments where rounding sits closest to the thresholds: ends on
// pixel centres and edges, radii whose edges fall on centres, single points,
// and lines cut by the canvas sides.
TEST(PlotStroke, EdgeCasesMatchTheSegmentStroke) {
    struct Case {
        StrokeSegment s;
        double width;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {{10.5, 10.5, 10.5, 10.5}, 6.0},       // a point: a disc
        {{5.0, 10.0, 25.0, 10.0}, 2.0},        // centre line between rows
        {{2.5, 4.5, 20.5, 4.5}, 3.0},          // edges on pixel centres
        {{7.5, 0.5, 7.5, 30.5}, 5.0},          // vertical on a centre
        {{0.0, 0.0, 70.0, 40.0}, 1.0},         // diagonal, full radius 0
        {{-50.0, 4.0, 130.0, 4.0}, 2.0},       // across and beyond the canvas
        {{-1e10, 1.1e9, 1e10, -1e10}, 3.0},    // cut to the pixel limit
        {{100.0, 100.0, 200.0, 200.0}, 5.0},   // wholly off
        {{nan, 1.0, 5.0, 1.0}, 1.0},           // non-finite: nothing
        {{3.0, -1e-300, 3.0, 1e-300}, 2.0},    // almost zero length
        {{30.25, 20.0, 30.2500001, 60.0}, 4.0},  // steep with a tiny x step
    };
    for (int32_t threads : {1, 3}) {
        Canvas reference, stroked;
        resizeCanvas(reference, 97, 45);
        resizeCanvas(stroked, 97, 45);
        std::vector<StrokeSegment> all;
        for (const Case& c : cases) {
            Canvas one, oneRef;
            resizeCanvas(one, 97, 45);
            resizeCanvas(oneRef, 97, 45);
            drawThickLine(oneRef, c.s.x0, c.s.y0, c.s.x1, c.s.y1, c.width);
            strokeSegments(one, {c.s}, c.width, threads);
            expectSameCanvas(one, oneRef, "case", int(&c - cases));
            drawThickLine(reference, c.s.x0, c.s.y0, c.s.x1, c.s.y1, 4.0);
            all.push_back(c.s);
        }
        strokeSegments(stroked, all, 4.0, threads);
        expectSameCanvas(stroked, reference, "all cases", threads);
    }
}

}  // namespace
}  // namespace qv
