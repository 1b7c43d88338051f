// What a program's plots are drawn with: one record its driver owns and hands
// to every routine that makes a figure. Nothing of it is program-wide; two
// contexts never share a canvas or a writer.
#pragma once

#include <string_view>

#include "plot/canvas.h"
#include "plot/figure.h"
#include "plot/png_writers.h"
#include "plot/render.h"
#include "runtime/containers.h"

namespace qv {

struct PlotContext {
    Canvas canvas;          // every figure is drawn here in turn, then handed to a writer
    PngWriterPool writers;  // the pictures still being written; see png_writers.h for failures
    String titleText;       // the title every new figure starts with (the condenser's caption)
    bool grid = false;      // new figures draw a grid (the condenser's display option; explorers false)
    // Where titles go: the galaxy explorer, the data analysis plotter and the
    // galactic longitude explorer keep them clear of the y offset text.
    TitlePlacement titlePlacement = TitlePlacement::AboveBox;
    // saveFigure hands each figure to a writer thread that draws it on a
    // canvas of its own (same picture bytes, same joins and failure reports);
    // the main thread meanwhile builds the next figure. `canvas` then stays
    // untouched by saveFigure.
    bool drawOnWriters = false;
};

// The title text of every program's figures: two blanks, the base name of
// the last data file read, 11 blanks, the observatory name, 10 blanks and the
// program's identification in parentheses.
String plotTitleText(std::string_view dataFileName, const String& observatoryName, std::string_view identification);

// A new figure with the record defaults, the file name and the context's title
// text and grid flag.
Figure newFigure(const PlotContext& context, const String& fileName);

// Draws the figure on the context's canvas (drawFigure) and queues the picture
// with the context's writers under figure.fileName; with drawOnWriters a
// writer thread draws it instead (see queueFigureRender). The figure is consumed:
// pass it with std::move (a large heat map is never copied).
void saveFigure(PlotContext& context, Figure figure);

// saveFigure for a figure drawn by a routine of its own instead of
// drawFigure (which must read nothing but the canvas and the figure).
void saveFigureDrawnBy(PlotContext& context, Figure figure, FigureDrawer drawer);

}  // namespace qv
