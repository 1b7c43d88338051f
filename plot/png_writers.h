// The pool of PNG writer threads. The main thread renders a picture on the
// canvas, queuePngWrite trims it to its drawn content with a white border and
// hands it to a writer thread of its own; at most pngThreadLimit writers run
// at once, and they are joined strictly oldest first. Only the main thread
// calls these routines; a writer touches only its own job.
#pragma once

#include <cstdint>

#include "plot/canvas.h"
#include "plot/png.h"
#include "runtime/containers.h"

namespace qv {

// Blank border round the drawn content of every picture, in pixels.
constexpr int32_t kPngBorder = 30;
// Largest writer count a threads option can ask for (R0.16).
constexpr int64_t kPngMaxThreadOption = 1024;

// Trims the canvas to its drawn content, removes an old file of the same name
// and starts a writer for the picture. When the limit of writers is reached it
// first joins the oldest; when no thread can be started the picture is written
// here on the main thread.
void queuePngWrite(Canvas& canvas, const String& fileName);

// The picture queuePngWrite hands to a writer: the ink box of the canvas as
// 8-bit pixels, cut to the rows and columns that are not white, with a white
// border of kPngBorder pixels. With nothing drawn it is 71 x 71 white.
void trimCanvasToJob(const Canvas& canvas, PngJob& job);

// Waits for the oldest listed writer and frees its job; nothing when none is
// listed. A failed job is reported to the failure handler.
void joinOldestPngWriter();
// Joins every listed writer, oldest first, reporting failed jobs.
void joinAllPngWriters();
// For a fatal exit: joins every writer and reports nothing (R0.18).
void joinAllPngWritersQuietly();

// The routine told the name of a picture that could not be written (R0.18):
// each program registers its fatal routine, which builds "Can not write " +
// fileName. With none registered a failure passes silently.
void setPngFailureHandler(void (*handler)(const String& fileName));

// Applies a program's threads option: 1 or more sets the writer limit (above
// 1024 counts as 1024, R0.16); 0 or less leaves it to be decided from the
// processor count on the next picture.
void setPngThreadLimit(int64_t option);
// The limit chosen for a processor count: max(min(n, 32), 2) - 1.
int32_t pngThreadLimitForProcessors(int64_t processors);
// The limit in force; 0 while not yet decided.
int32_t currentPngThreadLimit();
// Writers started and not yet joined.
int64_t listedPngWriters();

}  // namespace qv
