#include "plot/png_writers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/platform.h"

namespace qv {

namespace {

// What a writer thread runs: the encoder on the job it was handed.
void* writePngThread(void* job) {
    writePng(*static_cast<PngJob*>(job));
    return nullptr;
}

// Frees a finished job and, when asked, reports a failed one. The job is gone
// before the handler runs, so a handler that exits finds the pool whole.
void finishJob(PngWriterPool& pool, std::unique_ptr<PngJob> job, bool report) {
    String fileName = std::move(job->fileName);
    const bool failed = job->failed;
    job.reset();
    if (failed && report && pool.onFailure) pool.onFailure(fileName);
}

// Releases the budget share of a joined drawing writer.
void releaseRender(PngWriterPool& pool, PngWriter& writer) {
    if (writer.render == nullptr) return;
    pool.figureBytesInFlight -= writer.figureBytes;
    writer.render.reset();
}

void joinOldest(PngWriterPool& pool, bool report) {
    if (pool.running.empty()) return;
    PngWriter writer = std::move(pool.running.front());
    pool.running.erase(pool.running.begin());
    joinThread(writer.thread);
    releaseRender(pool, writer);
    finishJob(pool, std::move(writer.job), report);
}

// What a drawing writer thread runs: the figure on its canvas, the trim, the
// canvas and the figure's data freed (so a finished drawing holds no memory
// through the stages that draw nothing), then the encoder.
void* renderAndWritePngThread(void* arg) {
    FigureRender& render = *static_cast<FigureRender*>(arg);
    if (render.drawer != nullptr)
        render.drawer(*render.canvas, render.figure);
    else
        drawFigure(*render.canvas, render.figure, render.placement);
    trimCanvasToJob(*render.canvas, *render.job);
    render.canvas.reset();
    render.figure = Figure{};
    writePng(*render.job);
    // The trim's and the encoder's buffers were freed into this thread's own
    // heap; left there they would add to the peak of the stages that follow.
    releaseFreedMemory();
    return nullptr;
}

// Bytes held by the data arrays of a figure.
int64_t figureDataBytes(const Figure& figure) {
    const Axes& axes = figure.axes;
    int64_t values = 0;
    for (const LineSeries& s : axes.lines) values += int64_t(s.x.size() + s.y.size());
    for (const HeatImage& h : axes.images) values += int64_t(h.values.size());
    for (const ScatterSeries& s : axes.scatters) values += int64_t(s.x.size() + s.y.size() + s.c.size());
    for (const ContourSet& c : axes.contours) values += int64_t(c.x.size() + c.y.size() + c.z.size());
    return values * int64_t(sizeof(double));
}

// Removes an old picture of the name and makes room for one more writer.
void prepareWriter(PngWriterPool& pool, const String& fileName) {
    // A failed write must not leave an older picture of the same name behind.
    if (fileExists(fileName)) deleteFile(fileName);

    if (pool.limit == 0) pool.limit = pngThreadLimitForProcessors(activeProcessorCount());
    while (listedPngWriters(pool) >= pool.limit) joinOldest(pool, true);
}

// Bytes of one picture channel: v * 255 + 0.5, clamped to 0 .. 255, truncated.
// The product is exact in double.
inline uint8_t channelByte(float v) {
    double x = double(v) * 255.0 + 0.5;
    if (!(x > 0.0)) return 0;
    if (x >= 255.0) return 255;
    return uint8_t(x);
}

// channelByte over count channels.
void convertChannels(const float* in, uint8_t* out, int64_t count) {
    int64_t k = 0;
#if defined(__SSE2__)
    const __m128d scale = _mm_set1_pd(255.0);
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d zero = _mm_setzero_pd();
    const __m128d top = _mm_set1_pd(255.0);
    // Two channels as int32: maxpd gives its second operand for a NaN, so NaN
    // becomes 0 as in channelByte.
    auto two = [&](__m128d v) {
        v = _mm_add_pd(_mm_mul_pd(v, scale), half);
        return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(v, zero), top));
    };
    auto four = [&](const float* p) {
        __m128 f = _mm_loadu_ps(p);
        __m128i lo = two(_mm_cvtps_pd(f));
        __m128i hi = two(_mm_cvtps_pd(_mm_movehl_ps(f, f)));
        return _mm_unpacklo_epi64(lo, hi);
    };
    for (; k + 16 <= count; k += 16) {
        __m128i a = _mm_packs_epi32(four(in + k), four(in + k + 4));
        __m128i b = _mm_packs_epi32(four(in + k + 8), four(in + k + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(a, b));
    }
#endif
    for (; k < count; ++k) out[k] = channelByte(in[k]);
}

constexpr int32_t kBlankBoxLast = 10;  // a picture with nothing drawn keeps 11 x 11 pixels
constexpr int64_t kChannels = 3;
constexpr uint8_t kWhite = 255;

// First and last byte index of a row that is not white; first = -1 for a white row.
void nonWhiteSpan(const uint8_t* row, int64_t count, int64_t& first, int64_t& last) {
    constexpr uint64_t kAllWhite = ~uint64_t(0);
    first = -1;
    last = -1;
    int64_t k = 0;
    while (k + 8 <= count) {
        uint64_t word;
        std::memcpy(&word, row + k, sizeof word);
        if (word != kAllWhite) break;
        k += 8;
    }
    for (; k < count; ++k) {
        if (row[k] != kWhite) {
            first = k;
            break;
        }
    }
    if (first < 0) return;
    k = count;
    while (k - 8 > first) {
        uint64_t word;
        std::memcpy(&word, row + k - 8, sizeof word);
        if (word != kAllWhite) break;
        k -= 8;
    }
    for (last = k - 1; row[last] == kWhite; --last) {
    }
}

}  // namespace

int32_t pngThreadLimitForProcessors(int64_t processors) {
    constexpr int64_t kMostProcessorsUsed = 32;
    return int32_t(std::max<int64_t>(std::min(processors, kMostProcessorsUsed), 2) - 1);
}

void setPngThreadLimit(PngWriterPool& pool, int64_t option) {
    pool.limit = option >= 1 ? int32_t(std::min(option, kPngMaxThreadOption)) : 0;
}

PngWriterPool& PngWriterPool::operator=(PngWriterPool&& other) noexcept {
    if (this != &other) {
        joinAllPngWritersQuietly(*this);
        running = std::move(other.running);
        other.running.clear();
        limit = other.limit;
        onFailure = std::move(other.onFailure);
        figureBytesInFlight = other.figureBytesInFlight;
        other.figureBytesInFlight = 0;
    }
    return *this;
}

PngWriterPool::~PngWriterPool() { joinAllPngWritersQuietly(*this); }

void trimCanvasToJob(const Canvas& canvas, PngJob& job) {
    // Source box: the ink box, kept on the canvas.
    int64_t x0 = std::max(canvas.inkMinX, 0);
    int64_t y0 = std::max(canvas.inkMinY, 0);
    int64_t x1 = std::min(canvas.inkMaxX, canvas.width - 1);
    int64_t y1 = std::min(canvas.inkMaxY, canvas.height - 1);
    if (x1 < x0 || y1 < y0) {
        x0 = 0;
        y0 = 0;
        x1 = kBlankBoxLast;
        y1 = kBlankBoxLast;
    }
    const int64_t boxWidth = x1 - x0 + 1;
    const int64_t boxHeight = y1 - y0 + 1;
    const int64_t boxRowBytes = boxWidth * kChannels;
    const bool canvasComplete = int64_t(canvas.rgb.size()) >= int64_t(canvas.width) * canvas.height * kChannels;

    // The box as bytes; pixels off the canvas read as white. Meanwhile the
    // content box: rows and columns holding any byte other than 255.
    ByteArray box(size_t(boxRowBytes * boxHeight), kWhite);
    int64_t firstRow = -1, lastRow = -1, firstByte = boxRowBytes, lastByte = -1;
    for (int64_t r = 0; r < boxHeight; ++r) {
        uint8_t* out = box.data() + r * boxRowBytes;
        int64_t y = y0 + r;
        if (canvasComplete && y < canvas.height) {
            int64_t columns = std::min<int64_t>(boxWidth, canvas.width - x0);
            const float* in = canvas.rgb.data() + (y * canvas.width + x0) * kChannels;
            convertChannels(in, out, columns * kChannels);
        }
        int64_t first, last;
        nonWhiteSpan(out, boxRowBytes, first, last);
        if (first < 0) continue;
        if (firstRow < 0) firstRow = r;
        lastRow = r;
        firstByte = std::min(firstByte, first);
        lastByte = std::max(lastByte, last);
    }
    int64_t c0, c1, r0, r1;
    if (firstRow < 0) {
        c0 = 0;
        c1 = std::min<int64_t>(x1 - x0, kBlankBoxLast);
        r0 = 0;
        r1 = std::min<int64_t>(y1 - y0, kBlankBoxLast);
    } else {
        c0 = firstByte / kChannels;
        c1 = lastByte / kChannels;
        r0 = firstRow;
        r1 = lastRow;
    }

    // The content with a white border on every side.
    const int64_t contentWidth = c1 - c0 + 1;
    const int64_t contentHeight = r1 - r0 + 1;
    job.width = int32_t(contentWidth + 2 * kPngBorder);
    job.height = int32_t(contentHeight + 2 * kPngBorder);
    const int64_t outRowBytes = int64_t(job.width) * kChannels;
    job.rgb.assign(size_t(outRowBytes * job.height), kWhite);
    for (int64_t r = 0; r < contentHeight; ++r) {
        std::memcpy(job.rgb.data() + (r + kPngBorder) * outRowBytes + kPngBorder * kChannels,
                    box.data() + (r0 + r) * boxRowBytes + c0 * kChannels, size_t(contentWidth * kChannels));
    }
    job.failed = false;
}

void queuePngWrite(PngWriterPool& pool, const Canvas& canvas, const String& fileName) {
    auto job = std::make_unique<PngJob>();
    trimCanvasToJob(canvas, *job);
    job->fileName = fileName;
    prepareWriter(pool, fileName);

    PngWriter writer;
    if (startThread(writer.thread, writePngThread, job.get())) {
        writer.job = std::move(job);
        pool.running.push_back(std::move(writer));
    } else {
        // No thread: the picture is written here and checked at once.
        writePng(*job);
        finishJob(pool, std::move(job), true);
    }
}

bool queueFigureRender(PngWriterPool& pool, Figure& figure, TitlePlacement placement, FigureDrawer drawer) {
    if (figure.axes.background != nullptr || figure.axes.drawHook != nullptr) return false;
    prepareWriter(pool, figure.fileName);
    // The figure's data and the canvas it is drawn on (float RGB and coverage).
    const int64_t canvasPixels = int64_t(std::clamp(figure.width, 0, kMaxFigureSide) + 2 * kFigureOriginX) *
                                 int64_t(std::clamp(figure.height, 0, kMaxFigureSide) + 2 * kFigureOriginY);
    const int64_t bytes = figureDataBytes(figure) + canvasPixels * int64_t(4 * sizeof(float));
    while (!pool.running.empty() && pool.figureBytesInFlight + bytes > kFigureBytesInFlight) joinOldest(pool, true);

    auto job = std::make_unique<PngJob>();
    job->fileName = figure.fileName;
    auto render = std::make_unique<FigureRender>();
    render->figure = std::move(figure);
    render->placement = placement;
    render->drawer = drawer;
    render->job = job.get();
    render->canvas = std::make_unique<Canvas>();
    PngWriter writer;
    if (startThread(writer.thread, renderAndWritePngThread, render.get())) {
        writer.job = std::move(job);
        writer.render = std::move(render);
        writer.figureBytes = bytes;
        pool.figureBytesInFlight += bytes;
        pool.running.push_back(std::move(writer));
    } else {
        // No thread: the picture is drawn and written here and checked at once.
        renderAndWritePngThread(render.get());
        finishJob(pool, std::move(job), true);
    }
    return true;
}

void joinOldestPngWriter(PngWriterPool& pool) { joinOldest(pool, true); }

void joinAllPngWriters(PngWriterPool& pool) {
    while (!pool.running.empty()) joinOldest(pool, true);
}

void joinAllPngWritersQuietly(PngWriterPool& pool) {
    while (!pool.running.empty()) joinOldest(pool, false);
}

}  // namespace qv
