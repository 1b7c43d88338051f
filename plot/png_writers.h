// The pool of PNG writer threads. The main thread renders a picture on the
// canvas, queuePngWrite trims it to its drawn content with a white border and
// hands it to a writer thread of its own; at most pool.limit writers run at
// once, and they are joined strictly oldest first. Only the main thread calls
// these routines and touches the pool; a writer touches only its own job and
// render record, and offers its canvas through the record's canvasState, so
// no lock is needed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "codec/png.h"
#include "plot/canvas.h"
#include "plot/figure.h"
#include "plot/render.h"
#include "runtime/containers.h"
#include "runtime/platform.h"

namespace qv {

// Blank border round the drawn content of every picture, in pixels.
constexpr int32_t kPngBorder = 30;
// Largest writer count a threads option can ask for; larger options count as this.
constexpr int64_t kPngMaxThreadOption = 1024;

// Encoder buffers the writers of a pool hand on to each other: a writer takes
// a scratch before its trim and puts it back once its picture is written, so
// the next picture reuses memory whose pages are already there. At most
// kIdleScratchKept wait here (each at most kScratchBytesKept; a larger one is
// freed), and joinAllPngWriters frees them, so the stages that draw nothing
// hold none. Writer threads share it, under the mutex.
struct PngScratchShelf {
    std::mutex mutex;
    std::vector<std::unique_ptr<PngScratch>> idle;
    int64_t idleBytes = 0;  // pngScratchBytes of the idle ones
    // Counts the changes a drawing writer makes to what the pool holds (a
    // canvas offered or freed, a picture written), for a main thread waiting
    // for room.
    std::atomic<uint32_t> changes{0};
};
constexpr size_t kIdleScratchKept = 4;
constexpr size_t kScratchBytesKept = size_t(64) << 20;

// Takes an idle scratch from the shelf, else a new one (a new one too for a
// null shelf).
std::unique_ptr<PngScratch> takePngScratch(PngScratchShelf* shelf);
// Puts a scratch back on the shelf, or frees it when the shelf is full, the
// scratch too large or the shelf null.
void returnPngScratch(PngScratchShelf* shelf, std::unique_ptr<PngScratch> scratch);
// Frees the scratches waiting on the shelf (nothing for a null shelf).
void freeIdlePngScratch(PngScratchShelf* shelf);
// Bytes of the scratches waiting on the shelf (0 for a null shelf).
int64_t idleScratchBytes(PngScratchShelf* shelf);

// What a writer of a picture trimmed on the main thread works on.
struct PlainPngWrite {
    PngJob* job = nullptr;
    PngScratch* scratch = nullptr;  // taken from the shelf with the trim; returned by the writer
    PngScratchShelf* shelf = nullptr;
};

// One running writer: its picture, owned here until the join, and its thread.
// The thread reads and writes only the job; the job's address never changes
// while the thread runs, since the pool moves only the owning pointer.
struct PngWriter {
    std::unique_ptr<PngJob> job;
    // A figure the writer draws on its own canvas before trimming and
    // encoding it (queueFigureRender); null when the main thread drew it.
    std::unique_ptr<struct FigureRender> render;
    // The writer of a picture queuePngWrite trimmed; null for a drawing writer.
    std::unique_ptr<PlainPngWrite> plain;
    int64_t figureBytes = 0;  // the figure's data, counted against the pool's budget until the trim
    int64_t canvasBytes = 0;  // what the pool counts for the canvas lent to this writer while it holds it
    int64_t scratchReserve = 0;  // the encoder buffers its trim will take, counted while it draws
    ThreadHandle thread;
};

// A figure drawn by a routine of its own (not drawFigure).
using FigureDrawer = void (*)(Canvas& canvas, const Figure& figure);

// Where the canvas of a drawing writer is: being drawn on and trimmed,
// offered for the next figure (the writer encodes meanwhile), taken by the
// main thread, or freed by the writer when nobody took it within 400 ms of
// its picture being written (so a finished drawing holds no canvas through
// the stages that draw nothing). Only the main thread moves Offered to Taken
// and only the writer Offered to Freed, each by one compare-and-swap; a join
// that finds the writer still drawing takes the canvas at its offer and frees
// it, so no join waits out the offer time.
enum CanvasState : int32_t { kCanvasDrawing = 0, kCanvasOffered = 1, kCanvasTaken = 2, kCanvasFreed = 3 };

// What a drawing writer owns while it runs: the figure, where its title goes,
// the canvas the pool lent it and the job it trims the canvas into. Once the
// drawing is trimmed the writer frees the figure's data, stores the picture's
// size and the canvas's size, and offers the canvas; from then on it touches
// the figure no more and the canvas only to free it after winning the swap.
struct FigureRender {
    Figure figure;
    TitlePlacement placement = TitlePlacement::AboveBox;
    FigureDrawer drawer = nullptr;  // null: drawFigure with placement
    std::unique_ptr<Canvas> canvas;
    PngJob* job = nullptr;
    PngScratchShelf* shelf = nullptr;  // where the trim's and the encoder's buffers come from and go back
    int64_t pictureBytes = 0;                      // written before the offer
    int32_t canvasWidth = 0, canvasHeight = 0;     // likewise
    int64_t canvasHeldBytes = 0;                   // likewise: canvasHeldBytes of the whitened canvas
    int64_t scratchBytes = 0;                      // likewise: the picture and the encoder's buffers
    int64_t encodedScratchBytes = 0;  // written before encoded is set: the scratch's bytes once written
    std::atomic<int32_t> canvasState{kCanvasDrawing};
    std::atomic<bool> encoded{false};  // set once the picture is written and its scratch back on the shelf
    bool offerCanvas = true;  // false when drawn on the main thread: nobody could take it
    // Set by joinAllPngWriters: nobody will take the canvas, so the writer
    // frees it at once instead of keeping it offered.
    std::atomic<bool> closing{false};
};

// Most bytes the drawing writers and their canvases hold at once (300 MiB):
// every canvas of the pool, spare, offered or lent, by the pages it holds
// (canvasHeldBytes; a canvas lent for a new figure by the figure's box and a
// band round it until its trim), the data of the figures not yet trimmed,
// the encoder buffers of the pictures being written and of the drawings that
// will be (those waiting idle on the shelf serve the drawings first). A day's
// figure of 1920 x 1440 counts about 65 MB of canvas and 23 MB of buffers, so
// three or four figures are drawn at once and more written. A figure
// larger than this alone is drawn when no other writer runs.
constexpr int64_t kFigureBytesInFlight = int64_t(300) << 20;
// A larger budget (450 MiB) for a program that holds little data of its own
// and draws long runs of figures of one size: each canvas offered is taken
// again as it is, so more figures are drawn at once with few new canvases
// (the data analysis plotter, the galactic longitude explorer). Where
// figures of many sizes are in flight, a larger budget only maps more
// canvases anew.
constexpr int64_t kSameSizeFigureBytesInFlight = int64_t(450) << 20;

// The writers of one program, owned by its driver (inside its PlotContext).
//
// Failure reporting: a job whose open, write or close failed is reported to
// onFailure with its file name, exactly once, when the main thread takes the
// job back: at a join of the oldest writer when the limit is reached, at
// joinOldestPngWriter and joinAllPngWriters, and right after a picture had to
// be written on the main thread. A program stops there with "Can not write "
// + fileName. joinAllPngWritersQuietly, meant for a fatal exit, and the
// pool's destructor never call onFailure, so a fatal exit prints nothing more.
// The failed job is already removed from the pool when onFailure runs, so a
// handler that ends the program finds the pool consistent. With no handler
// set a failure passes silently.
struct PngWriterPool {
    std::vector<PngWriter> running;  // oldest first
    int32_t limit = 0;               // most writers at once; 0 = decided from the processors on the next picture
    std::function<void(const String& fileName)> onFailure;
    // Canvases taken from writers being joined, for the next figure (a new
    // figure takes an offered canvas first, so it is seldom drawn on freshly
    // mapped memory); freed by joinAllPngWriters.
    std::vector<std::unique_ptr<Canvas>> spareCanvases;
    int64_t canvasBytes = 0;  // the spare canvases
    int64_t scratchEstimate = 0;  // the largest scratch (picture and encoder buffers) counted or held for a picture seen
    int64_t byteBudget = kFigureBytesInFlight;  // most bytes counted by pngPoolBytesHeld before a join
    // The writers' encoder buffers; made on the first picture (a pool moved
    // from has none until then).
    std::unique_ptr<PngScratchShelf> scratchShelf;

    PngWriterPool() = default;
    PngWriterPool(PngWriterPool&& other) noexcept = default;
    // Joins this pool's own writers quietly before taking over the other's.
    PngWriterPool& operator=(PngWriterPool&& other) noexcept;
    PngWriterPool(const PngWriterPool&) = delete;
    PngWriterPool& operator=(const PngWriterPool&) = delete;
    // Joins every writer still running, quietly, and leaves the fatal exit's
    // registrations.
    ~PngWriterPool();
};

// Trims the canvas to its drawn content, removes an old file of the same name
// and starts a writer for the picture. When the limit of writers is reached it
// first joins the oldest; when no thread can be started the picture is written
// here on the main thread.
void queuePngWrite(PngWriterPool& pool, const Canvas& canvas, const String& fileName);

// Like drawFigure + queuePngWrite, with the drawing too done by the writer
// thread on a canvas lent by the pool (a spare one, else one a running writer
// offers, one of the same size first; new only within the budget),
// so the main thread goes on building the next figure: the file and its
// bytes, the joins and the failure reports are those of the main thread
// drawing it. While the pool would hold more than its byteBudget it waits for
// a writer to offer or free a canvas or finish a picture, or joins the oldest
// writer. Figures
// that borrow data (a background picture or a drawing hook) are not taken:
// false, and the caller draws them.
bool queueFigureRender(PngWriterPool& pool, Figure& figure, TitlePlacement placement,
                       FigureDrawer drawer = nullptr);

// The picture queuePngWrite hands to a writer: the ink box of the canvas as
// 8-bit pixels, cut to the rows and columns that are not white, with a white
// border of kPngBorder pixels. With nothing drawn it is 71 x 71 white.
void trimCanvasToJob(const Canvas& canvas, PngJob& job);
// trimCanvasToJob for a canvas that is drawn on again: the painted tiles are
// set back to white as the trim reads them and the ink box and tile marks are
// emptied, so resizeCanvas to the same size has nothing left to whiten. The
// pixels, the boxes and the picture are those of trimCanvasToJob followed by
// resizeCanvas.
void trimAndWhitenCanvas(Canvas& canvas, PngJob& job);

// Waits for the oldest writer and frees its job; nothing when none runs. A
// failed job goes to pool.onFailure.
void joinOldestPngWriter(PngWriterPool& pool);
// Joins every writer, oldest first, reporting failed jobs, and frees the
// spare canvases.
void joinAllPngWriters(PngWriterPool& pool);
// For a fatal exit: joins every writer and reports nothing.
void joinAllPngWritersQuietly(PngWriterPool& pool);
// Registers the pool with the fatal exit (registerFatalCleanup), which then
// joins its writers quietly before it abandons the open outputs, so every
// picture handed to a writer is complete on disk. Called on the thread that
// queues the pictures, once the pool is where it stays for the run; the
// pool's destructor takes the registration back.
void joinPngWritersOnFatalExit(PngWriterPool& pool);

// Applies a program's threads option: 1 or more sets the writer limit (above
// kPngMaxThreadOption counts as that); 0 or less leaves it to be decided from
// the processor count on the next picture.
void setPngThreadLimit(PngWriterPool& pool, int64_t option);
// The limit chosen for a processor count: max(min(n, 32), 2) - 1.
int32_t pngThreadLimitForProcessors(int64_t processors);
// Bytes the pool counts against its byteBudget now.
int64_t pngPoolBytesHeld(const PngWriterPool& pool);
// Writers started and not yet joined.
inline int64_t listedPngWriters(const PngWriterPool& pool) { return int64_t(pool.running.size()); }

}  // namespace qv
