#include "plot/png_writers.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "plot/channel_bytes.h"
#include "runtime/fatal_exit.h"
#include "runtime/platform.h"
#include "runtime/work_pieces.h"

namespace qv {

namespace {

// The fatal exit's cleanup for a pool (joinPngWritersOnFatalExit).
void joinQuietlyOnFatalExit(void* pool) { joinAllPngWritersQuietly(*static_cast<PngWriterPool*>(pool)); }

// What a writer thread runs: the encoder on the job it was handed, on the
// scratch taken with its trim, which then goes back to the shelf.
void* writePngThread(void* arg) {
    PlainPngWrite& write = *static_cast<PlainPngWrite*>(arg);
    std::unique_ptr<PngScratch> scratch(write.scratch);
    write.scratch = nullptr;
    writePng(*write.job, *scratch);
    returnPngScratch(write.shelf, std::move(scratch));
    return nullptr;
}

// The pool's scratch shelf, made on first use.
PngScratchShelf* scratchShelfOf(PngWriterPool& pool) {
    if (pool.scratchShelf == nullptr) pool.scratchShelf = std::make_unique<PngScratchShelf>();
    return pool.scratchShelf.get();
}

// Frees a finished job and, when asked, reports a failed one. The job is gone
// before the handler runs, so a handler that exits finds the pool whole.
void finishJob(PngWriterPool& pool, std::unique_ptr<PngJob> job, bool report) {
    String fileName = std::move(job->fileName);
    const bool failed = job->failed;
    job.reset();
    if (failed && report && pool.onFailure) pool.onFailure(fileName);
}

// Pixels round a figure's box that its texts are expected to reach.
constexpr int64_t kTextBand = 200;

// Where a figure is expected to draw before its trim tells: the figure's box
// and a band of kTextBand pixels round it, within its canvas.
struct DrawnArea {
    int64_t width = 0, height = 0;
};

DrawnArea drawnAreaOfFigure(int64_t figureWidth, int64_t figureHeight, int64_t canvasWidth, int64_t canvasHeight) {
    return {std::min(figureWidth + 2 * kTextBand, canvasWidth), std::min(figureHeight + 2 * kTextBand, canvasHeight)};
}

// What a canvas is counted for while a figure is drawn on it, before its trim
// tells what it holds: both layers (float RGB and coverage) under the area.
int64_t canvasBytesForArea(DrawnArea area) { return area.width * area.height * int64_t(4 * sizeof(float)); }

// Bytes the encoder's buffers besides the pixels take for a picture of width
// x height (pngScratchBytes less the pixels, and the match tables it makes
// for the encoding): the deflate window (some 300 kB and a filtered row, at
// most doubled when it grows), its match tables (256 kB) and a row of zeros,
// all within kEncoderFixedBytes and kEncoderRowsCounted rows; the deflate
// stream, first made a quarter of the filtered rows; and the file, a copy of
// the stream whose buffer may end up twice what it holds. An upper bound
// while the stream stays within its first quarter (plots compress to 5 to
// 15 % of it); a picture that compresses worse raises the pool's estimate
// (scratchEstimate) for the pictures after it.
constexpr int64_t kEncoderFixedBytes = int64_t(1) << 20;
constexpr int64_t kEncoderRowsCounted = 4;
constexpr int64_t kStreamSlackBytes = 4096;  // the stream's room beyond its quarter, and the PNG chunks round it
int64_t pngEncoderBytes(int64_t width, int64_t height) {
    const int64_t rowBytes = width * 3 + 1;  // a filtered row: its filter byte and the pixels
    const int64_t stream = height * rowBytes / 4 + kStreamSlackBytes;
    return kEncoderFixedBytes + kEncoderRowsCounted * rowBytes + 3 * stream;
}

// What the pool counts for the scratch a figure's trim and encoding will
// take, before the trim: the picture of the whole drawn area and its encoder
// buffers, or the largest scratch seen when that is larger.
int64_t scratchReserveForArea(DrawnArea area, int64_t scratchEstimate) {
    return std::max(scratchEstimate, area.width * area.height * 3 + pngEncoderBytes(area.width, area.height));
}

// Takes the canvas a running writer offers; null when it offers none (still
// drawing, taken before, or freed by the writer).
std::unique_ptr<Canvas> takeOfferedCanvas(PngWriter& writer) {
    if (writer.render == nullptr) return nullptr;
    int32_t offered = kCanvasOffered;
    if (!writer.render->canvasState.compare_exchange_strong(offered, kCanvasTaken, std::memory_order_acquire))
        return nullptr;
    writer.canvasBytes = 0;
    return std::move(writer.render->canvas);
}

// Keeps a canvas for the next figure.
void keepSpareCanvas(PngWriterPool& pool, std::unique_ptr<Canvas> canvas) {
    if (canvas == nullptr) return;
    pool.canvasBytes += canvasHeldBytes(*canvas);
    pool.spareCanvases.push_back(std::move(canvas));
}

// Joins the oldest writer. A canvas it still offers is kept spare, unless
// the pool is closing (its writers then free their canvases themselves).
void joinOldest(PngWriterPool& pool, bool report, bool closing = false) {
    if (pool.running.empty()) return;
    PngWriter writer = std::move(pool.running.front());
    pool.running.erase(pool.running.begin());
    // A closing pool's writers free their canvases themselves, side by side.
    if (!closing) {
        // A canvas still offered is taken before the writer can free it.
        std::unique_ptr<Canvas> offered = takeOfferedCanvas(writer);
        if (offered == nullptr && writer.render != nullptr &&
            writer.render->canvasState.load(std::memory_order_acquire) == kCanvasDrawing) {
            // Still drawing: once done it would keep its canvas offered for
            // the offer time with nobody left to take it, and the join would
            // wait that out for every figure (with one writer, for every
            // picture). The canvas is taken at its offer and freed here
            // instead.
            writer.render->canvasState.wait(kCanvasDrawing, std::memory_order_acquire);
            takeOfferedCanvas(writer);
        } else {
            keepSpareCanvas(pool, std::move(offered));
        }
    }
    joinThread(writer.thread);
    writer.render.reset();
    finishJob(pool, std::move(writer.job), report);
}

// Wakes a main thread waiting for the pool to hold less.
void announcePoolChange(PngScratchShelf* shelf) {
    if (shelf == nullptr) return;
    shelf->changes.fetch_add(1, std::memory_order_release);
    shelf->changes.notify_all();
}

// Milliseconds a writer keeps its canvas offered after writing its picture.
constexpr int32_t kCanvasOfferMs = 400;

// What a drawing writer thread runs: the figure on its canvas, the trim, the
// figure's data freed and the canvas handed back (so a finished drawing holds
// only its picture), then the encoder.
void* renderAndWritePngThread(void* arg) {
    FigureRender& render = *static_cast<FigureRender*>(arg);
    if (render.drawer != nullptr)
        render.drawer(*render.canvas, render.figure);
    else
        drawFigure(*render.canvas, render.figure, render.placement);
    std::unique_ptr<PngScratch> scratch = takePngScratch(render.shelf);
    render.job->rgb.swap(scratch->pixels);
    trimAndWhitenCanvas(*render.canvas, *render.job);
    render.figure = Figure{};
    render.pictureBytes = int64_t(render.job->rgb.size());
    render.canvasHeldBytes = canvasHeldBytes(*render.canvas);
    // The picture, and the window, deflate stream and file the encoder is
    // about to fill (those of a scratch used before, if larger).
    render.scratchBytes = int64_t(render.job->rgb.capacity()) +
                          std::max(int64_t(pngScratchBytes(*scratch)),
                                   pngEncoderBytes(render.job->width, render.job->height));
    render.canvasWidth = render.canvas->width;
    render.canvasHeight = render.canvas->height;
    render.canvasState.store(kCanvasOffered, std::memory_order_release);
    render.canvasState.notify_all();
    announcePoolChange(render.shelf);
    writePng(*render.job, *scratch);
    render.encodedScratchBytes = int64_t(pngScratchBytes(*scratch));
    returnPngScratch(render.shelf, std::move(scratch));
    render.encoded.store(true, std::memory_order_release);
    announcePoolChange(render.shelf);
    // The canvas stays offered a little longer, for the next figure of a
    // burst; nobody took it by then: it is freed.
    for (int32_t ms = 0; render.offerCanvas && ms < kCanvasOfferMs &&
                         render.canvasState.load(std::memory_order_acquire) == kCanvasOffered &&
                         !render.closing.load(std::memory_order_acquire);
         ++ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int32_t offered = kCanvasOffered;
    if (render.canvasState.compare_exchange_strong(offered, kCanvasFreed, std::memory_order_acq_rel)) {
        render.canvas.reset();
        announcePoolChange(render.shelf);
    }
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

constexpr int32_t kBlankBoxLast = 10;  // a picture with nothing drawn keeps 11 x 11 pixels
constexpr int64_t kChannels = 3;
constexpr uint8_t kWhite = 255;

// The smallest float whose channel byte is 255: a channel is white exactly
// when it is at least this (NaN is not).
float smallestWhiteChannel() {
    float t = 254.5f / 255.0f;
    while (channelByte(t) == 255) t = std::nextafter(t, 0.0f);
    while (channelByte(t) != 255) t = std::nextafter(t, 2.0f);
    return t;
}
const float kWhiteChannel = smallestWhiteChannel();

// Index of the first channel in [begin, end) that is not white, or -1.
int64_t firstNonWhite(const float* row, int64_t begin, int64_t end) {
    int64_t k = begin;
#if defined(__SSE2__)
    const __m128 white = _mm_set1_ps(kWhiteChannel);
    for (; k + 4 <= end; k += 4)
        if (_mm_movemask_ps(_mm_cmpge_ps(_mm_loadu_ps(row + k), white)) != 0xF) break;
#endif
    for (; k < end; ++k)
        if (!(row[k] >= kWhiteChannel)) return k;
    return -1;
}

// Index of the last channel in [begin, end) that is not white, or -1.
int64_t lastNonWhite(const float* row, int64_t begin, int64_t end) {
    int64_t k = end;
#if defined(__SSE2__)
    const __m128 white = _mm_set1_ps(kWhiteChannel);
    for (; k - 4 >= begin; k -= 4)
        if (_mm_movemask_ps(_mm_cmpge_ps(_mm_loadu_ps(row + k - 4), white)) != 0xF) break;
#endif
    for (; k > begin; --k)
        if (!(row[k - 1] >= kWhiteChannel)) return k - 1;
    return -1;
}

// The runs of painted tiles of one canvas row within the pixel columns
// x0..x1, as channel index ranges [begin, end) of the row; the whole span
// when the canvas has no tile grid.
void paintedRuns(const Canvas& canvas, int64_t y, int64_t x0, int64_t x1, std::vector<int64_t>& runs) {
    runs.clear();
    if (!inkTilesValid(canvas)) {
        runs.push_back(x0 * kChannels);
        runs.push_back((x1 + 1) * kChannels);
        return;
    }
    const uint8_t* marks = inkTileRowOf(canvas, y);
    const int64_t lastTile = x1 >> kInkTileShift;
    for (int64_t t = x0 >> kInkTileShift; t <= lastTile; ++t) {
        if (marks[t] == 0) continue;
        int64_t end = t;
        while (end + 1 <= lastTile && marks[end + 1] != 0) ++end;
        runs.push_back(std::max(t << kInkTileShift, x0) * kChannels);
        runs.push_back((std::min(((end + 1) << kInkTileShift) - 1, x1) + 1) * kChannels);
        t = end;
    }
}

}  // namespace

std::unique_ptr<PngScratch> takePngScratch(PngScratchShelf* shelf) {
    if (shelf != nullptr) {
        std::lock_guard<std::mutex> lock(shelf->mutex);
        if (!shelf->idle.empty()) {
            std::unique_ptr<PngScratch> scratch = std::move(shelf->idle.back());
            shelf->idle.pop_back();
            shelf->idleBytes -= int64_t(pngScratchBytes(*scratch));
            return scratch;
        }
    }
    return std::make_unique<PngScratch>();
}

void returnPngScratch(PngScratchShelf* shelf, std::unique_ptr<PngScratch> scratch) {
    if (shelf == nullptr || scratch == nullptr || pngScratchBytes(*scratch) > kScratchBytesKept) return;
    {
        std::lock_guard<std::mutex> lock(shelf->mutex);
        if (shelf->idle.size() < kIdleScratchKept) {
            shelf->idleBytes += int64_t(pngScratchBytes(*scratch));
            shelf->idle.push_back(std::move(scratch));
            return;
        }
    }
    // The shelf is full: freed here, outside the lock.
}

void freeIdlePngScratch(PngScratchShelf* shelf) {
    if (shelf == nullptr) return;
    std::vector<std::unique_ptr<PngScratch>> idle;
    {
        std::lock_guard<std::mutex> lock(shelf->mutex);
        idle.swap(shelf->idle);
        shelf->idleBytes = 0;
    }
    // Freed here, outside the lock, and handed back to the system: left in
    // the heap they would still hold their pages.
    if (idle.empty()) return;
    idle.clear();
    releaseFreedMemory();
}

int64_t idleScratchBytes(PngScratchShelf* shelf) {
    if (shelf == nullptr) return 0;
    std::lock_guard<std::mutex> lock(shelf->mutex);
    return shelf->idleBytes;
}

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
        spareCanvases = std::move(other.spareCanvases);
        other.spareCanvases.clear();
        canvasBytes = other.canvasBytes;
        scratchEstimate = other.scratchEstimate;
        other.canvasBytes = 0;
        byteBudget = other.byteBudget;
        scratchShelf = std::move(other.scratchShelf);
    }
    return *this;
}

PngWriterPool::~PngWriterPool() {
    unregisterFatalCleanup(joinQuietlyOnFatalExit, this);
    joinAllPngWritersQuietly(*this);
}

namespace {

// Where a trim reads and what it keeps: the ink box on the canvas and, within
// it, the content box (the rows and columns holding a channel that is not
// white, whose byte is not 255).
struct TrimBox {
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the ink box (kBlankBoxLast square when empty)
    int64_t lastRow = -1, lastColumn = -1;   // the last row and column of the box on the canvas
    bool content = false;                    // false: nothing but white
    int64_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;  // content columns and rows, relative to the box
};

TrimBox findTrimBox(const Canvas& canvas, std::vector<int64_t>& runs) {
    TrimBox b;
    // Source box: the ink box, kept on the canvas.
    b.x0 = std::max(canvas.inkMinX, 0);
    b.y0 = std::max(canvas.inkMinY, 0);
    b.x1 = std::min(canvas.inkMaxX, canvas.width - 1);
    b.y1 = std::min(canvas.inkMaxY, canvas.height - 1);
    if (b.x1 < b.x0 || b.y1 < b.y0) {
        b.x0 = 0;
        b.y0 = 0;
        b.x1 = kBlankBoxLast;
        b.y1 = kBlankBoxLast;
    }
    const bool canvasComplete = int64_t(canvas.rgb.size()) >= int64_t(canvas.width) * canvas.height * kChannels;
    // Pixels off the canvas, and all of an incomplete canvas, read as white.
    b.lastRow = canvasComplete ? std::min<int64_t>(b.y1, canvas.height - 1) : b.y0 - 1;
    b.lastColumn = std::min<int64_t>(b.x1, canvas.width - 1);

    // The content box, found on the floats. Tiles not painted hold white
    // pixels only and are passed over.
    int64_t firstRow = -1, lastContentRow = -1, firstChannel = INT64_MAX, lastChannel = -1;
    for (int64_t y = b.y0; y <= b.lastRow && b.lastColumn >= b.x0; ++y) {
        const float* row = canvas.rgb.data() + y * canvas.width * kChannels;
        paintedRuns(canvas, y, b.x0, b.lastColumn, runs);
        int64_t first = -1;
        size_t k = 0;
        for (; k < runs.size() && first < 0; k += 2) first = firstNonWhite(row, runs[k], runs[k + 1]);
        if (first < 0) continue;
        if (firstRow < 0) firstRow = y;
        lastContentRow = y;
        firstChannel = std::min(firstChannel, first);
        // Only a channel beyond the last one found so far can move it.
        for (size_t j = runs.size(); j > 0; j -= 2) {
            if (runs[j - 1] <= lastChannel + 1) break;
            const int64_t last = lastNonWhite(row, std::max(runs[j - 2], lastChannel + 1), runs[j - 1]);
            if (last >= 0) {
                lastChannel = last;
                break;
            }
        }
        lastChannel = std::max(lastChannel, first);
    }
    b.content = firstRow >= 0;
    if (!b.content) {
        b.c0 = 0;
        b.c1 = std::min<int64_t>(b.x1 - b.x0, kBlankBoxLast);
        b.r0 = 0;
        b.r1 = std::min<int64_t>(b.y1 - b.y0, kBlankBoxLast);
    } else {
        b.c0 = firstChannel / kChannels - b.x0;
        b.c1 = lastChannel / kChannels - b.x0;
        b.r0 = firstRow - b.y0;
        b.r1 = lastContentRow - b.y0;
    }
    return b;
}

// convertChannels that also sets the channels read back to white, while
// they are at hand: the canvas is then white for its next figure.
void convertAndWhitenChannels(float* in, uint8_t* out, int64_t count) {
    constexpr int64_t kPiece = 1024;  // converted, then whitened while still in the cache
    for (int64_t k = 0; k < count; k += kPiece) {
        const int64_t n = std::min(kPiece, count - k);
        convertChannels(in + k, out + k, n);
        whitenFloats(in + k, size_t(n));
    }
}

// Sizes a picture buffer handed on from another picture to bytes. One too
// small is replaced by one of exactly that size (its old bytes are not
// needed), not grown to twice its capacity as a vector grows: the pool
// counts these buffers by their capacity, and they go from picture to
// picture.
void sizePictureBuffer(ByteArray& rgb, size_t bytes) {
    if (rgb.capacity() < bytes) {
        ByteArray().swap(rgb);
        rgb.reserve(bytes);
    }
    rgb.resize(bytes);
}

// The picture of the canvas in job: the content box as 8-bit channels with
// a white border of kPngBorder pixels. Every byte of job.rgb is written once
// (white where no painted tile lies), so a buffer handed on from another
// picture needs no clearing. With whitened (the canvas itself, else null),
// every painted tile of the ink box is set back to white on the way (a
// converted channel as it is read) and the ink box and tile marks are
// emptied: the canvas is then as resizeCanvas leaves it for a figure of the
// same size.
void writeTrimmedPicture(const Canvas& canvas, const TrimBox& b, PngJob& job, Canvas* whitened,
                         std::vector<int64_t>& runs) {
    const bool whiten = whitened != nullptr;
    const int64_t contentWidth = b.c1 - b.c0 + 1;
    const int64_t contentHeight = b.r1 - b.r0 + 1;
    job.width = int32_t(contentWidth + 2 * kPngBorder);
    job.height = int32_t(contentHeight + 2 * kPngBorder);
    const int64_t outRowBytes = int64_t(job.width) * kChannels;
    sizePictureBuffer(job.rgb, size_t(outRowBytes * job.height));
    uint8_t* const picture = job.rgb.data();
    if (!b.content) {
        std::memset(picture, kWhite, job.rgb.size());
    } else {
        std::memset(picture, kWhite, size_t(kPngBorder * outRowBytes));
        std::memset(picture + (kPngBorder + contentHeight) * outRowBytes, kWhite, size_t(kPngBorder * outRowBytes));
    }
    // Content rows: painted runs converted, the rest white. Other rows of
    // the ink box: whitened only.
    const int64_t contentBegin = (b.x0 + b.c0) * kChannels, contentEnd = (b.x0 + b.c1 + 1) * kChannels;
    const int64_t firstRow = whiten ? b.y0 : b.y0 + b.r0;
    const int64_t lastRow = b.content ? (whiten ? b.lastRow : b.y0 + b.r1) : (whiten ? b.lastRow : -1);
    for (int64_t y = firstRow; y <= lastRow && b.lastColumn >= b.x0; ++y) {
        const float* row = canvas.rgb.data() + y * canvas.width * kChannels;
        float* whiteRow = whiten ? whitened->rgb.data() + y * canvas.width * kChannels : nullptr;
        const bool contentRow = b.content && y >= b.y0 + b.r0 && y <= b.y0 + b.r1;
        if (contentRow)
            paintedRuns(canvas, y, whiten ? b.x0 : b.x0 + b.c0, whiten ? b.lastColumn : b.x0 + b.c1, runs);
        else
            paintedRuns(canvas, y, b.x0, b.lastColumn, runs);
        if (!contentRow) {
            for (size_t k = 0; k < runs.size(); k += 2) whitenFloats(whiteRow + runs[k], size_t(runs[k + 1] - runs[k]));
            continue;
        }
        uint8_t* out = picture + (y - b.y0 - b.r0 + kPngBorder) * outRowBytes;
        uint8_t* const content = out + kPngBorder * kChannels;  // the byte of channel contentBegin
        int64_t written = contentBegin;  // channels before this are written in the output
        std::memset(out, kWhite, size_t(kPngBorder * kChannels));
        for (size_t k = 0; k < runs.size(); k += 2) {
            const int64_t begin = std::max(runs[k], contentBegin), end = std::min(runs[k + 1], contentEnd);
            if (whiten) {
                if (runs[k] < begin) whitenFloats(whiteRow + runs[k], size_t(std::min(begin, runs[k + 1]) - runs[k]));
                const int64_t after = std::max(end, runs[k]);
                if (after < runs[k + 1]) whitenFloats(whiteRow + after, size_t(runs[k + 1] - after));
            }
            if (begin >= end) continue;
            std::memset(content + (written - contentBegin), kWhite, size_t(begin - written));
            if (whiten)
                convertAndWhitenChannels(whiteRow + begin, content + (begin - contentBegin), end - begin);
            else
                convertChannels(row + begin, content + (begin - contentBegin), end - begin);
            written = end;
        }
        std::memset(content + (written - contentBegin), kWhite, size_t(contentEnd - written + kPngBorder * kChannels));
    }
    job.failed = false;
    if (!whiten || b.lastRow < b.y0) return;
    whitened->inkMinX = canvas.width;
    whitened->inkMinY = canvas.height;
    whitened->inkMaxX = -1;
    whitened->inkMaxY = -1;
    noteTouchedTiles(*whitened);
    std::fill(whitened->inkTiles.begin(), whitened->inkTiles.end(), uint8_t(0));
}

}  // namespace

void trimCanvasToJob(const Canvas& canvas, PngJob& job) {
    std::vector<int64_t> runs;
    const TrimBox box = findTrimBox(canvas, runs);
    writeTrimmedPicture(canvas, box, job, nullptr, runs);
}

void trimAndWhitenCanvas(Canvas& canvas, PngJob& job) {
    std::vector<int64_t> runs;
    const TrimBox box = findTrimBox(canvas, runs);
    writeTrimmedPicture(canvas, box, job, &canvas, runs);
}

void queuePngWrite(PngWriterPool& pool, const Canvas& canvas, const String& fileName) {
    PngScratchShelf* shelf = scratchShelfOf(pool);
    std::unique_ptr<PngScratch> scratch = takePngScratch(shelf);
    auto job = std::make_unique<PngJob>();
    job->rgb.swap(scratch->pixels);
    trimCanvasToJob(canvas, *job);
    job->fileName = fileName;
    prepareWriter(pool, fileName);

    PngWriter writer;
    auto plain = std::make_unique<PlainPngWrite>();
    plain->job = job.get();
    plain->scratch = scratch.get();
    plain->shelf = shelf;
    if (startThread(writer.thread, writePngThread, plain.get())) {
        scratch.release();  // the writer owns it now
        writer.job = std::move(job);
        writer.plain = std::move(plain);
        pool.running.push_back(std::move(writer));
    } else {
        // No thread: the picture is written here and checked at once.
        writePng(*job, *scratch);
        returnPngScratch(shelf, std::move(scratch));
        finishJob(pool, std::move(job), true);
    }
}

namespace {

// What the pool holds, in three parts: the encoder buffers a drawing will
// take at its trim come from the idle ones first, so the pool holds
// fixed + max(idle, reserved).
struct PoolBytes {
    int64_t fixed = 0;     // canvases, figure data not yet trimmed, buffers of pictures being written
    int64_t idle = 0;      // encoder buffers waiting on the shelf
    int64_t reserved = 0;  // encoder buffers the drawings will take at their trims
    int64_t held() const { return fixed + std::max(idle, reserved); }
};

PoolBytes poolBytes(const PngWriterPool& pool) {
    PoolBytes b;
    b.fixed = pool.canvasBytes;
    b.idle = idleScratchBytes(pool.scratchShelf.get());
    for (const PngWriter& writer : pool.running) {
        if (writer.render == nullptr) continue;
        const FigureRender& render = *writer.render;
        const int32_t state = render.canvasState.load(std::memory_order_acquire);
        if (state == kCanvasDrawing) {
            b.fixed += writer.figureBytes + writer.canvasBytes;
            b.reserved += writer.scratchReserve;
            continue;
        }
        // Trimmed: the picture and the encoder's buffers until it is written
        // (its scratch then waits on the shelf), and an offered canvas.
        if (!render.encoded.load(std::memory_order_acquire)) b.fixed += render.scratchBytes;
        if (state == kCanvasOffered) b.fixed += render.canvasHeldBytes;  // a taken canvas is counted elsewhere or gone
    }
    return b;
}

}  // namespace

int64_t pngPoolBytesHeld(const PngWriterPool& pool) { return poolBytes(pool).held(); }

namespace {

// A canvas for a figure of dataBytes drawn on width x height pixels, counted
// for needed bytes when new (canvasBytesForFigure), whose trim will take
// scratchReserve bytes of encoder buffers: a spare one, else one a running
// writer offers (of that size first), else a new one within the budget.
// Over the budget it frees the idle encoder buffers the drawings will not
// need, else waits for a writer to offer or free a canvas or finish a
// picture, else joins the oldest writer. With nothing running a new canvas
// is made whatever its size. countedBytes is what the pool counts for the
// canvas while it is lent.
std::unique_ptr<Canvas> lendCanvas(PngWriterPool& pool, int32_t width, int32_t height, int64_t needed,
                                   int64_t dataBytes, int64_t scratchReserve, int64_t& countedBytes) {
    std::unique_ptr<Canvas> canvas;
    PngScratchShelf* shelf = scratchShelfOf(pool);
    for (;;) {
        const uint32_t seen = shelf->changes.load(std::memory_order_acquire);
        const PoolBytes now = poolBytes(pool);
        // Reusing a canvas adds only the figure's data and the encoder
        // buffers its trim will take (none while enough wait idle).
        const int64_t held = now.fixed + dataBytes + std::max(now.idle, now.reserved + scratchReserve);
        const bool reuse = pool.running.empty() || held <= pool.byteBudget;
        if (reuse && !pool.spareCanvases.empty()) {
            canvas = std::move(pool.spareCanvases.back());
            pool.spareCanvases.pop_back();
            pool.canvasBytes -= canvasHeldBytes(*canvas);
            break;
        }
        // An offered canvas of the same size first, else any offered one.
        for (int pass = 0; reuse && pass < 2 && canvas == nullptr; ++pass)
            for (PngWriter& writer : pool.running) {
                if (writer.render == nullptr ||
                    writer.render->canvasState.load(std::memory_order_acquire) != kCanvasOffered)
                    continue;
                if (pass == 0 && (writer.render->canvasWidth != width || writer.render->canvasHeight != height))
                    continue;
                canvas = takeOfferedCanvas(writer);
                if (canvas != nullptr) break;
            }
        if (canvas != nullptr) break;
        if (pool.running.empty() || held + needed <= pool.byteBudget) {
            canvas = std::make_unique<Canvas>();
            break;
        }
        // Over the budget: idle encoder buffers beyond what the drawings
        // will take go first, then wait for the oldest drawing still going,
        // else join the oldest writer.
        if (now.idle > now.reserved + scratchReserve) {
            freeIdlePngScratch(pool.scratchShelf.get());
            continue;
        }
        bool pending = false;
        for (PngWriter& writer : pool.running)
            if (writer.render != nullptr &&
                (writer.render->canvasState.load(std::memory_order_acquire) <= kCanvasOffered ||
                 !writer.render->encoded.load(std::memory_order_acquire))) {
                pending = true;
                break;
            }
        if (pending)
            shelf->changes.wait(seen, std::memory_order_acquire);  // returns at once on a change since seen
        else
            joinOldest(pool, true);
    }
    countedBytes = std::max(canvasHeldBytes(*canvas), needed);
    return canvas;
}

// Raises the pool's scratchEstimate to the scratch counted for every trimmed
// picture of its writers, and to what the encoder really held for every
// written one.
void noteScratchSeen(PngWriterPool& pool) {
    for (const PngWriter& writer : pool.running) {
        if (writer.render == nullptr) continue;
        const FigureRender& render = *writer.render;
        if (render.canvasState.load(std::memory_order_acquire) != kCanvasDrawing)
            pool.scratchEstimate = std::max(pool.scratchEstimate, render.scratchBytes);
        if (render.encoded.load(std::memory_order_acquire))
            pool.scratchEstimate = std::max(pool.scratchEstimate, render.encodedScratchBytes);
    }
}

}  // namespace

bool queueFigureRender(PngWriterPool& pool, Figure& figure, TitlePlacement placement, FigureDrawer drawer) {
    if (figure.axes.background != nullptr || figure.axes.drawHook != nullptr) return false;
    prepareWriter(pool, figure.fileName);
    const int32_t canvasWidth = std::clamp(figure.width, 0, kMaxFigureSide) + 2 * kFigureOriginX;
    const int32_t canvasHeight = std::clamp(figure.height, 0, kMaxFigureSide) + 2 * kFigureOriginY;
    const int64_t dataBytes = figureDataBytes(figure);
    const DrawnArea area = drawnAreaOfFigure(std::clamp(figure.width, 0, kMaxFigureSide),
                                             std::clamp(figure.height, 0, kMaxFigureSide), canvasWidth, canvasHeight);
    const int64_t needed = canvasBytesForArea(area);
    noteScratchSeen(pool);
    const int64_t scratchReserve = scratchReserveForArea(area, pool.scratchEstimate);
    int64_t canvasBytes = 0;
    std::unique_ptr<Canvas> canvas =
        lendCanvas(pool, canvasWidth, canvasHeight, needed, dataBytes, scratchReserve, canvasBytes);

    auto job = std::make_unique<PngJob>();
    job->fileName = figure.fileName;
    auto render = std::make_unique<FigureRender>();
    render->figure = std::move(figure);
    render->placement = placement;
    render->drawer = drawer;
    render->job = job.get();
    render->shelf = scratchShelfOf(pool);
    render->canvas = std::move(canvas);
    PngWriter writer;
    writer.figureBytes = dataBytes;
    writer.canvasBytes = canvasBytes;
    writer.scratchReserve = scratchReserve;
    if (startThread(writer.thread, renderAndWritePngThread, render.get())) {
        writer.job = std::move(job);
        writer.render = std::move(render);
        pool.running.push_back(std::move(writer));
    } else {
        // No thread: the picture is drawn and written here and checked at once
        // (no other figure can take its canvas meanwhile).
        render->offerCanvas = false;
        renderAndWritePngThread(render.get());
        finishJob(pool, std::move(job), true);
    }
    return true;
}

void joinOldestPngWriter(PngWriterPool& pool) { joinOldest(pool, true); }

void joinAllPngWriters(PngWriterPool& pool) {
    // Nobody takes a canvas any more: every writer frees its own as soon as
    // its picture is written, the writers side by side, and the spare
    // canvases are freed on helper threads, rather than all of them one
    // after another here.
    for (PngWriter& writer : pool.running)
        if (writer.render != nullptr) writer.render->closing.store(true, std::memory_order_release);
    while (!pool.running.empty()) joinOldest(pool, true, true);
    std::vector<std::unique_ptr<Canvas>>& spare = pool.spareCanvases;
    runPieces(int64_t(spare.size()), helperThreadCount(), [&](int64_t k) { spare[size_t(k)].reset(); });
    spare.clear();
    pool.canvasBytes = 0;
    pool.scratchShelf.reset();
}

void joinAllPngWritersQuietly(PngWriterPool& pool) {
    while (!pool.running.empty()) joinOldest(pool, false);
}

void joinPngWritersOnFatalExit(PngWriterPool& pool) { registerFatalCleanup(joinQuietlyOnFatalExit, &pool); }

}  // namespace qv
