// Plots that repeat an earlier plot's picture. With the default settings
// several plots show exactly the figure of an earlier one: 087 that of 086
// (when no bin clip ran between them), 097 that of 096, 387 and 397 those of
// 386 and 396, and the per-sample plots 110, 111, 115, 117 and 119 those of
// 207, 217, 257, 277 and 297. Drawing and encoding such a picture again costs
// a writer as much as the first time, so the earlier figure is kept until the
// later one is built; when the two records hold the same items field for
// field, the later picture is written as a copy of the earlier file, whose
// bytes are those a drawing would give.
#pragma once

#include <cstdint>

#include "condenser/core/state.h"
#include "plot/figure.h"
#include "plot/plot_context.h"
#include "runtime/containers.h"

namespace qvmerk {

// True when the two figures draw the same picture because every field that
// drawing reads is the same (numbers bit for bit); the file name is not
// compared. False when either holds items this does not compare (scatter
// series, contour sets, a background picture, a drawing hook, a record of a
// figure drawn by a routine of its own).
bool sameFigure(const qv::Figure& a, const qv::Figure& b);

// Waits until no writer of the pool is writing fileName (joining the oldest
// writers, whose failures go to the pool's handler as at any join).
void waitForPicture(qv::PngWriterPool& pool, const String& fileName);

// Writes the picture file `from` again under the name `to`, as a writer would
// have: an old file `to` is removed first, the bytes go through a temporary
// file, and a failed write goes to the pool's failure handler. False (nothing
// written) when `from` can not be read.
bool copyPictureFile(qv::PngWriterPool& pool, const String& from, const String& to);

// qv::saveFigure for the condenser's plots that may repeat an earlier one or
// be repeated: the figure of an earlier plot of a pair whose later plot is
// requested is kept in the state, the figure of a later one that is the same
// is written as a copy of the earlier picture instead of being drawn; every
// other figure is only saved.
void saveCondenserFigure(CondenserState& state, qv::PlotContext& plots, qv::Figure figure);

}  // namespace qvmerk
